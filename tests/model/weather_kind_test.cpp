/*
 * Checks how a numeric weather code, refined by optional temperature and wind, becomes a
 * WeatherKind, and what each kind then reports. One table walks the wind and cold rules at their
 * thresholds, including absent and not-a-number readings. The remaining tests cover the text for
 * raw codes and the order, names, wet flags and symbols of the kinds.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/weather_kind.hpp"

namespace brisel {
namespace {

using K = WeatherKind;
constexpr auto none = std::nullopt;

TEST(WeatherKindTest, FromCodeWithWindAndColdRules) {
  // Wind of 38 or more turns codes 0 to 3 and unknown codes into windy, but leaves fog, snow and
  // storms alone. A temperature of 1.5 or less turns drizzle and rain into sleet: 61 at 1.5 is
  // sleet, at 1.51 rain. A missing or not-a-number reading triggers neither rule. Unknown codes
  // without strong wind become partlyCloudy.
  struct Case {
    int code;
    std::optional<double> temperature, wind;
    K expected;
  } cases[] = {
      {0, 20, 38, K::windy},
      {0, 20, 37.99, K::clear},
      {0, 20, none, K::clear},
      {1, none, 50, K::windy},
      {3, 10, 40, K::windy},
      {3, 10, none, K::overcast},
      {2, none, none, K::partlyCloudy},
      {4, none, none, K::partlyCloudy},
      {1000, none, none, K::partlyCloudy},
      {-1, none, none, K::partlyCloudy},
      {-1, none, 38, K::windy},
      {61, 1.5, none, K::sleet},
      {61, 1.51, none, K::rain},
      {61, none, none, K::rain},
      {80, 5, none, K::rain},
      {81, 5, none, K::rain},
      {82, 5, none, K::heavyRain},
      {65, -3, none, K::sleet},
      {51, 0, none, K::sleet},
      {55, 5, none, K::drizzle},
      {45, -10, 80, K::fog},
      {48, 0, none, K::fog},
      {56, 10, none, K::freezingRain},
      {67, -5, 80, K::freezingRain},
      {71, -5, none, K::snow},
      {77, 0, 80, K::snow},
      {85, 0, none, K::snow},
      {75, 0, none, K::blizzard},
      {86, 0, none, K::blizzard},
      {95, 0, 90, K::thunderstorm},
      {96, 0, none, K::hail},
      {99, 30, none, K::hail},
      {0, none, std::nan(""), K::clear},
      {61, std::nan(""), none, K::rain},
  };
  for (const auto& c : cases) EXPECT_EQ(K::from(c.code, c.temperature, c.wind), c.expected) << "code " << c.code;
}

TEST(WeatherKindTest, Describe) {
  // A code with no text of its own, negative ones included, gets this fallback.
  EXPECT_EQ(K::describe(4), "Unsettled");
  EXPECT_EQ(K::describe(99), "Severe thunderstorm, hail");
  EXPECT_EQ(K::describe(0), "Clear sky");
  EXPECT_EQ(K::describe(82), "Violent showers");
  EXPECT_EQ(K::describe(-7), "Unsettled");
}

TEST(WeatherKindTest, PerKindPropertiesAndRawValues) {
  int wet = 0;
  for (std::size_t i = 0; i < K::allCases().size(); ++i) {
    K k = K::allCases()[i];
    // Each kind's number must equal its position in allCases(), because the bit mask and the glyph
    // check below use the position as the kind.
    EXPECT_EQ(static_cast<std::size_t>(k.value), i);
    EXPECT_EQ(K::fromRaw(k.rawValue()), k);
    EXPECT_EQ(k.id(), k.rawValue());
    if (k.isWet()) wet |= 1 << i;
    EXPECT_EQ(k.hasCelestialGlyph(), i <= 2);
  }
  // Bit i stands for the kind at position i. 0x67C0 has bits 6 to 10, 13 and 14 set, so exactly
  // those seven kinds are wet; inserting or reordering kinds changes this number.
  EXPECT_EQ(wet, 0x67C0);
  EXPECT_EQ(K::fromRaw("partlyCloudy"), K::partlyCloudy);
  EXPECT_FALSE(K::fromRaw("PartlyCloudy"));
  EXPECT_EQ(K(K::mostlyClear).title(), "Mostly Clear");
  // The flag selects the day symbol when true. Rain has a separate night symbol with a moon.
  EXPECT_EQ(K(K::rain).symbol(false), "cloud.moon.rain.fill");
  EXPECT_EQ(K(K::rain).symbol(true), "cloud.rain.fill");
  EXPECT_EQ(K(K::clear).symbol(false), "moon.stars.fill");
  EXPECT_EQ(K(K::heavyRain).symbol(false), "cloud.heavyrain.fill");
  EXPECT_EQ(K(K::blizzard).symbol(true), "wind.snow");
}

}  // namespace
}  // namespace brisel
