// Time zones from the system's database: a zone's first load (read, parse,
// build its ICU rules), the cached look-up with an offset query that every
// forecast and view makes, and the calendar and formatter questions on top.
#include <benchmark/benchmark.h>
#include <unicode/timezone.h>

#include <memory>

#include "platform/foundation/time.hpp"
#include "platform/foundation/zoneinfo.hpp"

namespace {

using namespace brisel::platform;

// 2026-12-16 09:00 UTC
constexpr Date kMoment = Date::since1970(1797411600);

// New York lists over two hundred transitions; Almaty few and no yearly rule.
const char* const kZones[] = {"America/New_York", "Asia/Almaty"};

void BM_ZoneFirstLoad(benchmark::State& state) {
  const char* name = kZones[state.range(0)];
  state.SetLabel(name);
  for (auto _ : state) {
    auto rules = zoneinfo::rules(name);
    auto zone = zoneinfo::icuZone(name, *rules);
    benchmark::DoNotOptimize(zone.get());
  }
}
BENCHMARK(BM_ZoneFirstLoad)->Arg(0)->Arg(1);

void BM_ZoneLookupAndOffset(benchmark::State& state) {
  const char* name = kZones[state.range(0)];
  state.SetLabel(name);
  for (auto _ : state) {
    auto zone = TimeZone::named(name);
    benchmark::DoNotOptimize(zone->secondsFromGMT(kMoment));
  }
}
BENCHMARK(BM_ZoneLookupAndOffset)->Arg(0)->Arg(1);

// ICU's own copy of the rules, for comparison.
void BM_BuiltInZoneOffset(benchmark::State& state) {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone("America/New_York"));
  for (auto _ : state) {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(kMoment.timeIntervalSince1970 * 1000.0, false, raw, dst, status);
    benchmark::DoNotOptimize(raw + dst);
  }
}
BENCHMARK(BM_BuiltInZoneOffset);

void BM_CalendarStartOfDay(benchmark::State& state) {
  Calendar calendar(*TimeZone::named("America/New_York"));
  for (auto _ : state) benchmark::DoNotOptimize(calendar.startOfDay(kMoment));
}
BENCHMARK(BM_CalendarStartOfDay);

// Making a formatter copies the zone into its calendar.
void BM_MakeFormatter(benchmark::State& state) {
  auto zone = *TimeZone::named("America/New_York");
  for (auto _ : state) benchmark::DoNotOptimize(DateFormatter::fixedPattern("HH", zone, Locale::posix()));
}
BENCHMARK(BM_MakeFormatter);

}  // namespace
