// Timeline latency against a local server that delays each request. The six
// places of a timeline go in one request, so a timeline's fetching should
// take about as long as that one delay: the "ratio" counter is its time over
// the delay. The provider fetches as a timeline does (without the cache),
// from the server's ephemeral port.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "model/place.hpp"
#include "service/fixtures.hpp"
#include "service/open_meteo.hpp"
#include "support/local_server.hpp"
#include "widgets/provider.hpp"

namespace {

using namespace brisel;

void BM_TimelineSixPlaces(benchmark::State& state) {
  const int slowestMs = static_cast<int>(state.range(0));
  std::vector<Place> places;
  for (int i = 1; i <= 6; ++i)
    places.push_back(Place{"P" + std::to_string(i), std::nullopt, std::nullopt, 10.0 + i, 20.0, false});

  testing::LocalServer server;
  const std::string body = testing::forecastBody().dump();
  const std::string array = "[" + body + "," + body + "," + body + "," + body + "," + body + "," + body + "]";
  server.on("/v1/forecast", [&](const testing::RecordedRequest&) {
    testing::Reply reply{200, array};
    reply.delay = std::chrono::milliseconds(slowestMs);
    return reply;
  });
  const std::string endpoint = server.url("/v1/forecast");

  double total = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    OpenMeteo::FetchOptions options;
    options.endpoint = endpoint;
    auto cities = BriselProvider{true}
                      .fetchAll(places, [&](const std::vector<Place>& p) { return OpenMeteo::forecasts(p, options); })
                      .cities;
    benchmark::DoNotOptimize(cities.size());
    if (cities.size() != places.size() || !cities.back().forecast) state.SkipWithError("a fetch failed");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ratio"] = total / state.iterations() / (slowestMs / 1000.0);
}
BENCHMARK(BM_TimelineSixPlaces)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
