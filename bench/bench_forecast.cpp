// Decoding and converting one full forecast response (current conditions,
// 240 hours, 10 days), the work done per place on every timeline request.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/foundation/json.hpp"
#include "platform/foundation/time.hpp"
#include "service/forecast_dto.hpp"

namespace {

using brisel::platform::json::Value;

std::string fullResponse() {
  using namespace brisel::platform;
  auto stamp = DateFormatter::fixedPattern("yyyy-MM-dd'T'HH:mm", TimeZone::gmt(), Locale::posix());
  auto dayStamp = DateFormatter::fixedPattern("yyyy-MM-dd", TimeZone::gmt(), Locale::posix());
  const Date start = *parseISO8601("2026-12-16T00:00:00Z");
  Value body = {{"latitude", 47.26},
                {"longitude", 11.4},
                {"generationtime_ms", 0.2},
                {"utc_offset_seconds", 3600},
                {"timezone", "Europe/Vienna"},
                {"timezone_abbreviation", "GMT+1"},
                {"elevation", 574.0},
                {"current",
                 {{"time", "2026-12-16T09:00"},  {"interval", 900},           {"temperature_2m", -2.4},
                  {"apparent_temperature", -6.1}, {"relative_humidity_2m", 81}, {"dew_point_2m", -5.2},
                  {"is_day", 1},                  {"precipitation", 0.3},      {"weather_code", 71},
                  {"cloud_cover", 100},           {"pressure_msl", 1021.4},    {"wind_speed_10m", 7.9},
                  {"wind_direction_10m", 254},    {"wind_gusts_10m", 19.8},    {"visibility", 8400.0},
                  {"uv_index", 0.45}}}};
  Value time = Value::array(), temperature = Value::array(), code = Value::array(), probability = Value::array(),
        isDay = Value::array();
  for (int i = 0; i < 240; ++i) {
    time.push_back(stamp->string(start + i * 3600.0));
    temperature.push_back(-10.0 + i * 0.1);
    code.push_back(i % 4 ? 3 : 61);
    probability.push_back(i % 100);
    isDay.push_back(i % 24 >= 7 && i % 24 < 17 ? 1 : 0);
  }
  body["hourly"] = {{"time", time},
                    {"temperature_2m", temperature},
                    {"weather_code", code},
                    {"precipitation_probability", probability},
                    {"is_day", isDay}};
  Value dTime = Value::array(), dCode = Value::array(), high = Value::array(), low = Value::array(),
        sunrise = Value::array(), sunset = Value::array(), uv = Value::array(), dProb = Value::array();
  for (int j = 0; j < 10; ++j) {
    Date midnight = start + j * 86400.0;
    dTime.push_back(dayStamp->string(midnight));
    dCode.push_back(j % 2 ? 61 : 3);
    high.push_back(1.5 + j);
    low.push_back(-6.5 + j);
    sunrise.push_back(stamp->string(midnight + 7 * 3600 + 43 * 60));
    sunset.push_back(stamp->string(midnight + 16 * 3600 + 22 * 60));
    uv.push_back(0.9 + j * 0.1);
    dProb.push_back(10 * j);
  }
  body["daily"] = {{"time", dTime},     {"weather_code", dCode}, {"temperature_2m_max", high},
                   {"temperature_2m_min", low}, {"sunrise", sunrise}, {"sunset", sunset},
                   {"uv_index_max", uv}, {"precipitation_probability_max", dProb}};
  return body.dump();
}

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
