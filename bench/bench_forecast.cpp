// Decoding and converting one full forecast response (current conditions,
// 240 hours, 10 days), the work done per place on every timeline request.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/foundation/json.hpp"
#include "platform/foundation/time.hpp"
#include "service/fixtures.hpp"
#include "service/forecast_dto.hpp"

namespace {

// The same response the client tests use: current, 240 hours, 10 days.
std::string fullResponse() { return brisel::testing::forecastBody(240, 10).dump(); }

void BM_DecodeForecast(benchmark::State& state) {
  const std::string body = fullResponse();
  for (auto _ : state) benchmark::DoNotOptimize(brisel::ForecastDTO::decode(body));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_DecodeForecast)->Unit(benchmark::kMicrosecond);

void BM_ConvertForecast(benchmark::State& state) {
  const auto dto = brisel::ForecastDTO::decode(fullResponse());
  for (auto _ : state) benchmark::DoNotOptimize(dto.domain());
}
BENCHMARK(BM_ConvertForecast)->Unit(benchmark::kMicrosecond);

void BM_DecodeAndConvertForecast(benchmark::State& state) {
  const std::string body = fullResponse();
  for (auto _ : state) {
    auto forecast = brisel::ForecastDTO::decode(body).domain();
    if (forecast.hours.size() != 240 || forecast.days.size() != 10) state.SkipWithError("lost hours or days");
    benchmark::DoNotOptimize(forecast);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_DecodeAndConvertForecast)->Unit(benchmark::kMicrosecond);

}  // namespace
