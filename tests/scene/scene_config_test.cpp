/*
 * Checks the configuration built for each kind of weather against two tables written out by hand,
 * one for sky and light and one for precipitation, wind and the rest. SceneConfig::make is run by
 * day and by night for each row, and the tests apply the few day and night differences themselves.
 * Further tests cover how a measured wind speed combines with the table's wind, what counts as
 * equal, and the tones and palettes that make draws on. Doubles are compared exactly, since table
 * values are expected to arrive unchanged.
 */
#include "scene/scene_config.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace brisel {
namespace {

using K = WeatherKind;

// One row serves both day and night: tone is the daytime tone, stars applies at night only and
// motes by day only. The other values hold for both.
struct SkyRow {
  WeatherKind kind;
  double cloudCover;
  CloudTone tone;
  double cloudSpeed, deck, stars;
  bool milkyWay;
  double celestial, motes;
};

// Rows are filled by position, so values must follow the field order of SkyRow. Two swapped
// doubles would still compile.
const SkyRow skyRows[] = {
    {K::clear, 0.06, CloudTone::bright, 1, 0, 1, true, 1, 1},
    {K::mostlyClear, 0.28, CloudTone::bright, 1, 0, 0.8, false, 1, 0.5},
    {K::partlyCloudy, 0.55, CloudTone::bright, 1, 0, 0.45, false, 0.85, 0},
    {K::overcast, 1, CloudTone::gray, 1, 0.75, 0, false, 0.08, 0},
    {K::fog, 0.35, CloudTone::gray, 0.5, 0, 0, false, 0.3, 0},
    {K::windy, 0.5, CloudTone::bright, 2.4, 0, 0.4, false, 0.7, 0},
    {K::drizzle, 0.9, CloudTone::gray, 1, 0.55, 0, false, 0, 0},
    {K::rain, 1, CloudTone::dark, 1, 0.8, 0, false, 0, 0},
    {K::heavyRain, 1, CloudTone::storm, 1, 1, 0, false, 0, 0},
    {K::freezingRain, 1, CloudTone::dark, 1, 0.8, 0, false, 0, 0},
    {K::sleet, 1, CloudTone::gray, 1, 0.7, 0, false, 0, 0},
    {K::snow, 0.9, CloudTone::gray, 1, 0.5, 0, false, 0, 0},
    {K::blizzard, 1, CloudTone::gray, 2, 0.8, 0, false, 0, 0},
    {K::thunderstorm, 1, CloudTone::storm, 1, 1, 0, false, 0, 0},
    {K::hail, 1, CloudTone::storm, 1, 1, 0, false, 0, 0},
};

// These values are the same by day and by night. The field wind is what a scene gets when no
// measured speed is given.
struct WeatherRow {
  WeatherKind kind;
  double rain;
  RainStyle style;
  double ice, snow;
  bool blizzard;
  double hail, lightning, fog, frost, wind, windStreaks, leaves;
};

const WeatherRow weatherRows[] = {
    {K::clear, 0, RainStyle::rain, 0, 0, false, 0, 0, 0, 0, 0.1, 0, 0},
    {K::mostlyClear, 0, RainStyle::rain, 0, 0, false, 0, 0, 0, 0, 0.1, 0, 0},
    {K::partlyCloudy, 0, RainStyle::rain, 0, 0, false, 0, 0, 0, 0, 0.1, 0, 0},
    {K::overcast, 0, RainStyle::rain, 0, 0, false, 0, 0, 0, 0, 0.1, 0, 0},
    {K::fog, 0, RainStyle::rain, 0, 0, false, 0, 0, 1, 0, 0.1, 0, 0},
    {K::windy, 0, RainStyle::rain, 0, 0, false, 0, 0, 0, 0, 0.9, 1, 1},
    {K::drizzle, 0.6, RainStyle::drizzle, 0, 0, false, 0, 0, 0.25, 0, 0.1, 0, 0},
    {K::rain, 0.75, RainStyle::rain, 0, 0, false, 0, 0, 0, 0, 0.2, 0, 0},
    {K::heavyRain, 1, RainStyle::heavy, 0, 0, false, 0, 0, 0.2, 0, 0.35, 0, 0},
    {K::freezingRain, 0.6, RainStyle::rain, 0.35, 0, false, 0, 0, 0, 1, 0.1, 0, 0},
    {K::sleet, 0.4, RainStyle::drizzle, 0.8, 0, false, 0, 0, 0, 0.5, 0.25, 0, 0},
    {K::snow, 0, RainStyle::rain, 0, 0.65, false, 0, 0, 0.12, 0, 0.1, 0, 0},
    {K::blizzard, 0, RainStyle::rain, 0, 1, true, 0, 0, 0.45, 0.7, 1, 0.45, 0},
    {K::thunderstorm, 0.9, RainStyle::heavy, 0, 0, false, 0, 1, 0, 0, 0.5, 0, 0},
    {K::hail, 0.45, RainStyle::rain, 0, 0, false, 1, 0.6, 0, 0, 0.3, 0, 0},
};

TEST(SceneConfig, SkyAndLightFieldsFollowTheTableByDayAndNight) {
  for (const auto& row : skyRows) {
    for (bool isDay : {true, false}) {
      // Names the kind and half of the day in a failure message, which the bare numbers in a row
      // would not reveal.
      SCOPED_TRACE(row.kind.rawValue() + (isDay ? " day" : " night"));
      const SceneConfig c = SceneConfig::make(row.kind, isDay);
      EXPECT_EQ(c.kind, row.kind);
      EXPECT_EQ(c.isDay, isDay);
      EXPECT_EQ(c.sky, SkyPalette::colors(row.kind, isDay));
      EXPECT_EQ(c.cloudCover, row.cloudCover);
      // Partly cloudy, for example, is bright by day and takes the night counterpart of bright
      // after dark.
      EXPECT_EQ(c.cloudTone, isDay ? row.tone : row.tone.atNight());
      EXPECT_EQ(c.cloudSpeed, row.cloudSpeed);
      EXPECT_EQ(c.deck, row.deck);
      // Stars are forced to 0 by day and motes to 0 at night. Partly cloudy has 0 stars by day and
      // 0.45 at night, while milkyWay and celestial keep the table's value in both.
      EXPECT_EQ(c.stars, isDay ? 0 : row.stars);
      EXPECT_EQ(c.milkyWay, row.milkyWay);
      EXPECT_EQ(c.celestial, row.celestial);
      EXPECT_EQ(c.motes, isDay ? row.motes : 0);
    }
  }
}

TEST(SceneConfig, WeatherFieldsFollowTheTable) {
  for (const auto& row : weatherRows) {
    for (bool isDay : {true, false}) {
      SCOPED_TRACE(row.kind.rawValue() + (isDay ? " day" : " night"));
      const SceneConfig c = SceneConfig::make(row.kind, isDay);
      EXPECT_EQ(c.rain, row.rain);
      EXPECT_EQ(c.rainStyle, row.style);
      EXPECT_EQ(c.ice, row.ice);
      EXPECT_EQ(c.snow, row.snow);
      EXPECT_EQ(c.blizzard, row.blizzard);
      EXPECT_EQ(c.hail, row.hail);
      EXPECT_EQ(c.lightning, row.lightning);
      EXPECT_EQ(c.fog, row.fog);
      EXPECT_EQ(c.frost, row.frost);
      // No speed is passed to make here, so the table's wind comes through as it stands.
      EXPECT_EQ(c.wind, row.wind);
      EXPECT_EQ(c.windStreaks, row.windStreaks);
      EXPECT_EQ(c.leaves, row.leaves);
    }
  }
}

TEST(SceneConfig, ClearDayAndNight) {
  const SceneConfig day = SceneConfig::make(K::clear, true);
  EXPECT_EQ(day.sky, (std::vector<std::uint32_t>{0x081B36, 0x154172, 0x3A6896, 0x8DA3B9}));
  EXPECT_TRUE(day.milkyWay);  // kept, but the star layer that draws it is off by day
  EXPECT_EQ(day.stars, 0);
  const SceneConfig night = SceneConfig::make(K::clear, false);
  EXPECT_EQ(night.sky, (std::vector<std::uint32_t>{0x020409, 0x070A0F, 0x0A1628, 0x16263E}));
  EXPECT_EQ(night.cloudTone, CloudTone::night);
  // Storm and gray tones have night counterparts of their own rather than all falling back to the
  // plain night tone.
  EXPECT_EQ(SceneConfig::make(K::thunderstorm, false).cloudTone, CloudTone::nightStorm);
  EXPECT_EQ(SceneConfig::make(K::fog, false).cloudTone, CloudTone::nightGray);
}

TEST(SceneConfig, WindSpeedRaisesButNeverLowersTheTableWind) {
  struct Case {
    WeatherKind kind;
    std::optional<double> kmh;
    double wind;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The expected values fit (speed - 5) / 55, held between 0 and 1, with the larger of that and
  // the table's wind winning. At 32.5 this gives 27.5 / 55 = 0.5, which lifts rain from 0.2 but
  // leaves windy at 0.9. Negative speeds count as none and infinity gives 1. NaN must leave the
  // table's value; as it compares false with everything, the order of arguments in a min or max
  // matters there.
  const Case cases[] = {
      {K::rain, std::nullopt, 0.2},
      {K::rain, 5, 0.2},
      {K::rain, 0, 0.2},
      {K::rain, -30, 0.2},
      {K::rain, 32.5, 0.5},
      {K::windy, 32.5, 0.9},
      {K::clear, 60, 1},
      {K::thunderstorm, 500, 1},
      {K::clear, nan, 0.1},
      {K::blizzard, 0, 1},
      {K::clear, std::numeric_limits<double>::infinity(), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind.rawValue() + " " + (c.kmh ? std::to_string(*c.kmh) : "none"));
    EXPECT_EQ(SceneConfig::make(c.kind, true, c.kmh).wind, c.wind);
  }
}

TEST(SceneConfig, IdentityAndEquality) {
  EXPECT_EQ(SceneConfig::make(K::clear, true).identity(), "clear-true");
  EXPECT_EQ(SceneConfig::make(K::heavyRain, false).identity(), "heavyRain-false");
  EXPECT_EQ(SceneConfig::make(K::rain, true, 20), SceneConfig::make(K::rain, true, 20));
  // Drizzle and rain share their night palette, yet day and night differ.
  EXPECT_NE(SceneConfig::make(K::drizzle, true), SceneConfig::make(K::drizzle, false));
  // Wind takes part in equality: a speed of 40 lifts rain above its table value of 0.2, so the two
  // differ though kind and daylight match.
  EXPECT_NE(SceneConfig::make(K::rain, true), SceneConfig::make(K::rain, true, 40));
  // Constructing directly does not consult the tables: the kind is snow, yet the tone is bright
  // where the table says gray, and there is no sky. The renderer tests rely on this to start from
  // an empty scene.
  SceneConfig built{K::snow, true};
  EXPECT_TRUE(built.sky.empty());
  EXPECT_EQ(built.wind, 0.1);
  EXPECT_EQ(built.cloudSpeed, 1);
  EXPECT_EQ(built.rainStyle, RainStyle::rain);
  EXPECT_EQ(built.cloudTone, CloudTone::bright);
}

TEST(CloudTone, ColoursNightTonesAndRawValues) {
  // Listed by raw value, the four day tones first and then their four night counterparts in the
  // same order. Each pair has its lighter colour first.
  const std::pair<std::uint32_t, std::uint32_t> colors[] = {
      {0xF2F5FA, 0xA4B0C2}, {0xA3AEBD, 0x5C6777}, {0x6A7483, 0x313946}, {0x434B58, 0x161A22},
      {0x4D5B76, 0x1A2437}, {0x343E50, 0x151C28}, {0x262E3B, 0x0F141C}, {0x1D232D, 0x090C11},
  };
  const auto& all = CloudTone::allCases();
  for (int raw = 0; raw < 8; ++raw) {
    EXPECT_EQ(all[raw].rawValue(), raw);
    EXPECT_EQ(CloudTone::fromRaw(raw), all[raw]);
    EXPECT_EQ(all[raw].colors(), colors[raw]);
    // Going to night adds 4 to a day tone, so 1 becomes 5. A night tone stays as it is, so
    // applying it twice does no harm.
    EXPECT_EQ(all[raw].atNight().rawValue(), raw < 4 ? raw + 4 : raw);
  }
  // Values just outside 0 to 7 must give no tone rather than index past the list.
  EXPECT_EQ(CloudTone::fromRaw(-1), std::nullopt);
  EXPECT_EQ(CloudTone::fromRaw(8), std::nullopt);
}

TEST(SkyPalette, EveryKindHasFourColoursAndSharedPalettesAreShared) {
  for (auto kind : WeatherKind::allCases())
    for (bool isDay : {true, false}) EXPECT_EQ(SkyPalette::colors(kind, isDay).size(), 4u);
  // Compares addresses, not contents: the two kinds must return a reference to the same stored
  // palette, not equal copies.
  EXPECT_EQ(&SkyPalette::colors(K::windy, true), &SkyPalette::colors(K::partlyCloudy, true));
  EXPECT_EQ(SkyPalette::colors(K::hail, true), (std::vector<std::uint32_t>{0x090C12, 0x161C27, 0x252D3A, 0x364050}));
  EXPECT_EQ(SkyPalette::colors(K::hail, false), (std::vector<std::uint32_t>{0x020305, 0x07090D, 0x0D1117, 0x151A22}));
  EXPECT_EQ(SkyPalette::colors(K::blizzard, true),
            (std::vector<std::uint32_t>{0x3A4555, 0x5B6878, 0x7E8A99, 0xA6AFBA}));
  EXPECT_EQ(SkyPalette::colors(K::fog, false), (std::vector<std::uint32_t>{0x0E1218, 0x1A2029, 0x272E38, 0x363D48}));
  // Day palettes are all distinct but for the pairs that share one.
  std::set<std::vector<std::uint32_t>> day;
  for (auto kind : WeatherKind::allCases()) day.insert(SkyPalette::colors(kind, true));
  // The set drops duplicates, so this counts distinct palettes. Giving a kind its own day palette,
  // or letting another pair share, changes the number.
  EXPECT_EQ(day.size(), 12u);
}

}  // namespace
}  // namespace brisel
