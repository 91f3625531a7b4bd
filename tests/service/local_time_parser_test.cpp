// The fast reading of local times must agree with the strict date formatter
// on every text, including times around changes of a zone's offset.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "service/local_time_parser.hpp"

namespace brisel {
namespace {

using platform::DateFormatter;
using platform::Locale;
using platform::TimeZone;
using Pattern = LocalTimeParser::Pattern;

const char* patternText(Pattern p) { return p == Pattern::dateTime ? "yyyy-MM-dd'T'HH:mm" : "yyyy-MM-dd"; }

TEST(LocalTimeParser, AgreesWithTheStrictFormatterAcrossOffsetChanges) {
  // A few days around each change of offset, as UTC starts, read every
  // `step` minutes.
  struct Range {
    const char* zone;
    const char* from;
    double days;
    double step;
  } ranges[] = {
      {"Europe/Vienna", "2026-03-28T00:00:00Z", 2, 60},
      {"Europe/Vienna", "2026-10-24T00:00:00Z", 2, 60},
      {"America/Santiago", "2026-04-04T00:00:00Z", 2, 60},     // a repeated hour before midnight
      {"America/Santiago", "2026-09-05T00:00:00Z", 2, 60},     // a skipped midnight
      {"Australia/Lord_Howe", "2026-04-04T00:00:00Z", 2, 30},  // half-hour changes
      {"Australia/Lord_Howe", "2026-10-03T00:00:00Z", 2, 30},
      {"America/St_Johns", "2026-03-07T00:00:00Z", 2, 30},
      {"Asia/Kolkata", "2026-12-15T00:00:00Z", 1, 30},
      {"Pacific/Apia", "2011-12-28T00:00:00Z", 4, 60},  // 2011-12-30 never happened there
  };
  auto gmtStamp = DateFormatter::fixedPattern("yyyy-MM-dd'T'HH:mm", TimeZone::gmt(), Locale::posix());
  for (const auto& r : ranges) {
    SCOPED_TRACE(r.zone);
    auto zone = *TimeZone::named(r.zone);
    LocalTimeParser fast(Pattern::dateTime, zone), fastDay(Pattern::date, zone);
    auto reference = DateFormatter::fixedPattern(patternText(Pattern::dateTime), zone, Locale::posix());
    auto referenceDay = DateFormatter::fixedPattern(patternText(Pattern::date), zone, Locale::posix());
    int mismatches = 0;
    // Every local reading in the window, written as the service would.
    for (double s = 0; s < r.days * 86400 && mismatches < 5; s += r.step * 60) {
      std::string text = gmtStamp->string(testing::at(r.from) + s);
      if (fast.date(text) != reference->date(text)) {
        ++mismatches;
        ADD_FAILURE() << text;
      }
      std::string day = text.substr(0, 10);
      if (text.substr(11) == "00:00" && fastDay.date(day) != referenceDay->date(day)) {
        ++mismatches;
        ADD_FAILURE() << day;
      }
    }
  }
}

TEST(LocalTimeParser, RefusesWhatTheStrictFormatterRefuses) {
  auto zone = *TimeZone::named("Europe/Vienna");
  const char* texts[] = {
      "2026-12-16T09:00",    "2028-02-29T10:00",     "2026-02-29T10:00",
      "2026-13-01T00:00",    "2026-00-10T00:00",     "2026-12-00T00:00",
      "2026-04-31T00:00",    "2026-12-16T24:00",     "2026-12-16T09:60",
      "2026-12-16 09:00",    "2026-12-16T09:00Z",    "2026-12-16T9:00",
      "2026-12-16T09:00:00", "+2026-12-16T09:00",    "1899-12-31T23:30",
      "0001-01-01T00:00",    "2026-12-16",           "",
      "2026-12-16T09:0x",    "２０２６-12-16T09:00",
  };
  for (Pattern p : {Pattern::dateTime, Pattern::date}) {
    LocalTimeParser fast(p, zone);
    auto reference = DateFormatter::fixedPattern(patternText(p), zone, Locale::posix());
    for (const char* text : texts) EXPECT_EQ(fast.date(text), reference->date(text)) << text;
  }
  EXPECT_EQ(LocalTimeParser(Pattern::dateTime, zone).date("2026-12-16T09:00"), testing::at("2026-12-16T08:00:00Z"));
}

}  // namespace
}  // namespace brisel
