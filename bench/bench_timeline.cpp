// Timeline latency against a local server that delays each of six places by
// a different amount. Fetches run in parallel, so a timeline should take
// about as long as the slowest fetch: the "ratio" counter is the timeline's
// time over that slowest delay.
#include <benchmark/benchmark.h>

#include <chrono>
#include <future>

#include "brisel/config.hpp"
#include "model/place.hpp"
#include "service/fixtures.hpp"
#include "support/local_server.hpp"
#include "support/support.hpp"
#include "widgets/provider.hpp"

namespace {

using namespace brisel;

void BM_TimelineSixPlaces(benchmark::State& state) {
  const int slowestMs = static_cast<int>(state.range(0));
  testing::TempDir dir;
  testing::ScopedEnv data("XDG_DATA_HOME", dir.path().string());
  platform::json::Value snapshot = {{"places", platform::json::Value::array()}, {"unit", "celsius"}};
  for (int i = 1; i <= 6; ++i)
    snapshot["places"].push_back(platform::json::Value::parse(
        toJSON(Place{"P" + std::to_string(i), std::nullopt, std::nullopt, 10.0 + i, 20.0, false}).dump()));
  testing::writeText(dir.path() / config::appGroup / "shared.json", snapshot.dump());

  testing::LocalServer server(BRISEL_BENCH_PORT);
  const std::string body = testing::forecastBody().dump();
  server.on("/v1/forecast", [&](const testing::RecordedRequest& r) {
    int index = std::stoi(r.query.substr(std::string("latitude=").size())) - 10;  // 1 … 6
    testing::Reply reply{200, body};
    reply.delay = std::chrono::milliseconds(slowestMs * index / 6);
    return reply;
  });

  double total = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::promise<std::size_t> done;
    BriselProvider{true}.getTimeline({false, wk::WidgetFamily::systemMedium}, [&](wk::Timeline<BriselEntry> t) {
      done.set_value(t.entries.front().cities.size());
    });
    benchmark::DoNotOptimize(done.get_future().get());
    wk::hostTasks().waitAll();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ratio"] = total / state.iterations() / (slowestMs / 1000.0);
}
BENCHMARK(BM_TimelineSixPlaces)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
