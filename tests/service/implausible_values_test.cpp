// Values no weather can have, as a broken or hostile service might send
// them: each counts as missing where it is decoded, so it never reaches a
// widget, the bar or a saved place.
#include <gtest/gtest.h>

#include <functional>

#include "fixtures.hpp"
#include "service/forecast_dto.hpp"
#include "service/geocode_dto.hpp"
#include "support/clock_pin.hpp"
#include "support/support.hpp"

namespace brisel {
namespace {

using platform::json::Value;
using testing::forecastBody;

// A row of the table below. `spoil` edits a sound body in place; `holds` runs only when `refused`
// is false, so refused rows leave it empty. An empty `holds` on a row that is not refused would
// throw std::bad_function_call when called.
struct ForecastCase {
  const char* name;
  std::function<void(Value&)> spoil;
  // Either the whole answer is refused, or `holds` sees what stands in.
  bool refused;
  std::function<void(const Forecast&)> holds;
};

// GoogleTest finds this by argument-dependent lookup and names the row in its messages; without it
// the struct would be printed as raw bytes.
void PrintTo(const ForecastCase& c, std::ostream* out) { *out << c.name; }

class ImplausibleValues : public ::testing::TestWithParam<ForecastCase> {
 protected:
  // GoogleTest builds a new fixture for each row, so the clock is pinned afresh and restored
  // between rows, and no result hangs on the day the tests run.
  testing::ClockPin pin_{testing::at("2026-12-16T08:10:00Z")};
};

TEST_P(ImplausibleValues, CountAsMissing) {
  const ForecastCase& c = GetParam();
  // The counts in the table start from this body: 24 hours and 3 days, so two dropped hours leave
  // 22 and one dropped day leaves 2.
  Value body = forecastBody(24, 3);
  c.spoil(body);
  if (c.refused) {
    // The refusal has to come from fromJSON itself; domain() is not reached for these rows.
    EXPECT_THROW(ForecastDTO::fromJSON(body), platform::json::DecodingError);
    return;
  }
  Forecast f = ForecastDTO::fromJSON(body).domain();
  c.holds(f);
}

// A bad temperature, apparent temperature, day flag or humidity in the current block refuses the
// whole answer. Bad optional values only go absent, and a bad temperature in an hour or day costs
// just that entry.
const ForecastCase forecastCases[] = {
    {"CurrentTemperatureHuge", [](Value& b) { b["current"]["temperature_2m"] = 1e308; }, true, {}},
    {"CurrentTemperatureBelowAbsoluteCold", [](Value& b) { b["current"]["temperature_2m"] = -1e308; }, true, {}},
    {"CurrentApparentTooHot", [](Value& b) { b["current"]["apparent_temperature"] = 70.5; }, true, {}},
    {"CurrentIsDayTwo", [](Value& b) { b["current"]["is_day"] = 2; }, true, {}},
    {"CurrentIsDayNegative", [](Value& b) { b["current"]["is_day"] = -1; }, true, {}},
    {"CurrentHumidityAboveHundred", [](Value& b) { b["current"]["relative_humidity_2m"] = 101; }, true, {}},
    {"CurrentEdgesStillRead",
     [](Value& b) {
       // The limits themselves are still valid: -100 and 70 are read here, while 70.5 is refused
       // above. The day flag takes 0 but neither 2 nor -1.
       b["current"]["temperature_2m"] = -100;
       b["current"]["apparent_temperature"] = 70;
       b["current"]["is_day"] = 0;
     },
     false,
     [](const Forecast& f) {
       EXPECT_EQ(f.current.temperature, -100);
       EXPECT_EQ(f.current.apparent, 70);
       EXPECT_FALSE(f.current.isDay);
     }},
    {"CurrentOptionalOutOfRangeIsAbsent",
     [](Value& b) {
       b["current"]["dew_point_2m"] = 1e308;
       b["current"]["cloud_cover"] = -3;
       b["current"]["uv_index"] = -1;
       // Precipitation differs from its three neighbours: out of range it reads as 0, not as an
       // absent value.
       b["current"]["precipitation"] = -5;
     },
     false,
     [](const Forecast& f) {
       EXPECT_EQ(f.current.dewPoint, std::nullopt);
       EXPECT_EQ(f.current.cloudCover, std::nullopt);
       EXPECT_EQ(f.current.uvIndex, std::nullopt);
       EXPECT_EQ(f.current.precipitation, 0);
     }},
    {"HourTemperatureHugeDropsTheHour",
     [](Value& b) {
       // Two hours are spoiled, one in each direction, so 24 - 2 = 22 remain and the rest of the
       // answer survives.
       b["hourly"]["temperature_2m"][3] = 1e308;
       b["hourly"]["temperature_2m"][4] = -1e308;
     },
     false, [](const Forecast& f) { EXPECT_EQ(f.hours.size(), 22u); }},
    {"HourProbabilityNegativeIsAbsent",
     [](Value& b) {
       b["hourly"]["precipitation_probability"][0] = -50;
       b["hourly"]["precipitation_probability"][1] = 150;
       // 100 is the top of the range and must still be read, unlike 150 just before it.
       b["hourly"]["precipitation_probability"][2] = 100;
     },
     false,
     [](const Forecast& f) {
       // A bad probability must not drop its hour. The fatal assertion also keeps the indexing
       // below within bounds.
       ASSERT_EQ(f.hours.size(), 24u);
       EXPECT_EQ(f.hours[0].precipProbability, std::nullopt);
       EXPECT_EQ(f.hours[1].precipProbability, std::nullopt);
       EXPECT_EQ(f.hours[2].precipProbability, 100);
     }},
    {"DayHighHugeDropsTheDay", [](Value& b) { b["daily"]["temperature_2m_max"][1] = 1e308; }, false,
     [](const Forecast& f) { EXPECT_EQ(f.days.size(), 2u); }},
    {"DayLowHugeDropsTheDay", [](Value& b) { b["daily"]["temperature_2m_min"][0] = -500; }, false,
     [](const Forecast& f) { EXPECT_EQ(f.days.size(), 2u); }},
    {"DayProbabilityOutOfRangeIsAbsent", [](Value& b) { b["daily"]["precipitation_probability_max"][0] = -50; }, false,
     [](const Forecast& f) {
       ASSERT_FALSE(f.days.empty());
       EXPECT_EQ(f.days[0].precipProbability, std::nullopt);
     }},
};

// The generator turns each row's name into the end of the test name, as in
// Decoding/ImplausibleValues.CountAsMissing/CurrentIsDayTwo. Names must therefore be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Decoding, ImplausibleValues, ::testing::ValuesIn(forecastCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Six results go in and two come out, in their original order. Latitude 90 and longitude -180 lie
// on the edge and stay, while -90.5 and 180.01 are just past it and go; a bad result does not
// refuse its neighbours.
TEST(ImplausibleSearchResults, PlacesOffTheGlobeAreLeftOut) {
  auto result = [](double latitude, double longitude) {
    return Value{{"name", "X"}, {"latitude", latitude}, {"longitude", longitude}};
  };
  Value body = {{"results",
                 {result(1e308, 11), result(47.3, 11.4), result(-90.5, 0), result(0, 180.01), result(90, -180),
                  result(0, -1e308)}}};
  auto places = GeocodeDTO::fromJSON(body).places();
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0].latitude, 47.3);
  EXPECT_EQ(places[1].latitude, 90);
  EXPECT_EQ(places[1].longitude, -180);
}

// The parsed tree of a body takes several times its size, so a body with
// far more values than any answer is refused while it is read.
TEST(ImplausibleBodies, FarMoreValuesThanAnyAnswerAreRefused) {
  // A body of 240 hours and 10 days has to pass first, so the refusal further down can only come
  // from the padding.
  Value body = forecastBody(240, 10);
  EXPECT_NO_THROW(ForecastDTO::decode(body.dump()));
  body["padding"] = Value::array();
  // The padding alone holds maxValues numbers, so together with the forecast's own values the body
  // is over the limit whatever its size was.
  for (std::size_t i = 0; i < ForecastDTO::maxValues; ++i) body["padding"].push_back(0);
  EXPECT_THROW(ForecastDTO::decode(body.dump()), platform::json::DecodingError);

  Value results = {{"results", Value::array()}};
  // Each result brings at least three values of its own, so this many results exceed the limit
  // about three times over.
  for (std::size_t i = 0; i < GeocodeDTO::maxValues; ++i)
    results["results"].push_back(Value{{"name", "X"}, {"latitude", 1}, {"longitude", 2}});
  EXPECT_THROW(GeocodeDTO::decode(results.dump()), platform::json::DecodingError);
}

}  // namespace
}  // namespace brisel
