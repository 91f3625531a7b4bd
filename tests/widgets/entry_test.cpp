/*
 * Checks the entry model: its primary city, the identity of a place, the fallback place, and the
 * sample entry that stands in for real weather. The sample is built from the clock, so its tests
 * share a fixture that pins the time and can compare dates exactly. They go from the list of
 * places to the current conditions, then to the hours and days, and last move the clock to see the
 * sample follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "model/entry.hpp"
#include "platform/foundation/clock.hpp"
#include "support/clock_pin.hpp"

namespace brisel {
namespace {

// `now` must stay declared before `pin_`: members are initialised in declaration order, and the
// pin is built from it.
class SampleEntry : public ::testing::Test {
 protected:
  // The time is 08:33:20 UTC, so a sample that rounded its first hour to 08:00 would fail
  // `HoursAndDays`.
  const Date now = Date::since1970(1'797'410'000);  // 2026-12-16, not on a whole hour
  testing::ClockPin pin_{now};
};

TEST(BriselEntry, PrimaryIsTheFirstCityOrNone) {
  BriselEntry empty{Date::since1970(0), {}, TempUnit::celsius, false};
  EXPECT_FALSE(empty.primary());
  Place a{"A", std::nullopt, std::nullopt, 1, 2, false}, b{"B", std::nullopt, std::nullopt, 3, 4, false};
  BriselEntry two{Date::since1970(0), {{a, std::nullopt}, {b, std::nullopt}}, TempUnit::fahrenheit, false};
  ASSERT_TRUE(two.primary());
  EXPECT_EQ(two.primary()->place, a);
}

TEST(PlaceWeather, IdentityIsThePlaceID) {
  // Name and region differ, and the coordinates differ by 0.00001°, about a metre, yet both count
  // as one place.
  Place a{"Here", std::nullopt, std::nullopt, 47.26921, 11.40409, false};
  Place b{"Renamed", "Tyrol", std::nullopt, 47.2692, 11.4041, false};
  EXPECT_EQ(PlaceWeather{a}.id(), PlaceWeather{b}.id());
  // The device's own location has a fixed id, so it stays the same city while its coordinates
  // change.
  Place current{"Anywhere", std::nullopt, std::nullopt, 1, 1, true};
  EXPECT_EQ(PlaceWeather{current}.id(), "current");
}

TEST(WidgetDefaults, FallbackPlaceIsInnsbruck) {
  const Place& p = WidgetDefaults::fallbackPlace();
  EXPECT_EQ(p, (Place{"Innsbruck", "Tyrol", "Austria", 47.2692, 11.4041, false}));
  // Comparing addresses shows that both calls return one shared object, not equal copies.
  EXPECT_EQ(&p, &WidgetDefaults::fallbackPlace());
}

TEST_F(SampleEntry, OnePlaceOrFourInOrder) {
  auto one = BriselEntry::sample(false);
  ASSERT_EQ(one.cities.size(), 1u);
  EXPECT_EQ(one.cities[0].place, WidgetDefaults::fallbackPlace());

  auto all = BriselEntry::sample(true);
  std::vector<std::string> names;
  for (const auto& c : all.cities) names.push_back(c.place.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Innsbruck", "Vienna", "London", "Tokyo"}));
  for (const auto& c : all.cities) EXPECT_FALSE(c.place.isCurrentLocation);
  // London lies west of Greenwich, so the sign matters here.
  EXPECT_EQ(all.cities[2].place.longitude, -0.12);
  EXPECT_FALSE(all.cities[1].place.region);

  for (const auto& e : {one, all}) {
    EXPECT_TRUE(e.isSample);
    EXPECT_EQ(e.unit, TempUnit::celsius);
    EXPECT_EQ(e.date, now);
  }
}

TEST_F(SampleEntry, CurrentConditionsPerPlace) {
  struct Row {
    const char* name;
    int code;
    double base;
  } rows[] = {{"Innsbruck", 2, 14}, {"Vienna", 0, 16}, {"London", 61, 12}, {"Tokyo", 3, 21}};
  auto entry = BriselEntry::sample(true);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(rows[i].name);
    const Forecast& f = *entry.cities[i].forecast;
    EXPECT_EQ(f.current.time, now);
    EXPECT_EQ(f.fetchedAt, now);
    EXPECT_EQ(f.current.code, rows[i].code);
    EXPECT_EQ(f.current.temperature, rows[i].base);
    EXPECT_EQ(f.current.apparent, rows[i].base - 1);
    EXPECT_TRUE(f.current.isDay);
    EXPECT_EQ(f.current.visibility, 24000);
    // Every sample place uses the host's time zone, Tokyo included.
    EXPECT_EQ(f.timeZone, platform::TimeZone::current());
    auto reading = f.reading(entry.date);
    EXPECT_EQ(reading.code, rows[i].code);
    EXPECT_EQ(reading.temperature, rows[i].base);
  }
}

TEST_F(SampleEntry, HoursAndDays) {
  auto entry = BriselEntry::sample(true);
  for (const auto& city : entry.cities) {
    SCOPED_TRACE(city.place.name);
    const Forecast& f = *city.forecast;
    ASSERT_EQ(f.hours.size(), 30u);
    ASSERT_EQ(f.days.size(), 10u);
    EXPECT_EQ(f.hours[0].date, now);
    EXPECT_EQ(f.hours[0].code, f.current.code);
    EXPECT_EQ(f.hours[0].precipProbability, 0);
    EXPECT_EQ(f.hours[4].code, 61);
    EXPECT_EQ(f.hours[4].precipProbability, 20);
    EXPECT_EQ(f.hours[29].date, now + 29 * 3600.0);
    // For Innsbruck this is 14 + 3 · sin(1.75), about 16.95. `EXPECT_DOUBLE_EQ` allows the last
    // bits to differ, as the order of the operations may.
    EXPECT_DOUBLE_EQ(f.hours[7].temperature, f.current.temperature + 3 * std::sin(7 * 0.25));
    // Thirty hours span a night, yet the sample marks them all as day.
    for (const auto& h : f.hours) EXPECT_TRUE(h.isDay);
    EXPECT_EQ(f.days[6].code, 95);
    // Days are counted in steps of 24 hours from `now`, not from midnight.
    EXPECT_EQ(f.days[9].date, now + 9 * 86400.0);
    EXPECT_FALSE(f.days[0].sunrise);
    EXPECT_EQ(f.days[2].precipProbability, 70);
  }
  const Forecast& innsbruck = *entry.cities[0].forecast;
  std::vector<double> highs, lows;
  for (const auto& d : innsbruck.days) {
    highs.push_back(d.high);
    lows.push_back(d.low);
  }
  // With a base of 14, highs are 14 + 3 + d % 3 and lows 14 - 6 - d % 2, so day 5 has 19 and 7.
  EXPECT_EQ(highs, (std::vector<double>{17, 18, 19, 17, 18, 19, 17, 18, 19, 17}));
  EXPECT_EQ(lows, (std::vector<double>{8, 7, 8, 7, 8, 7, 8, 7, 8, 7}));
}

TEST_F(SampleEntry, FollowsTheClock) {
  auto first = BriselEntry::sample(false);
  // The second sample must read the clock again; one kept from the first call would show a
  // difference of 0.
  pin_.moveTo(now + 3600);
  auto second = BriselEntry::sample(false);
  EXPECT_EQ(second.date - first.date, 3600);
  EXPECT_EQ(second.cities[0].forecast->hours[0].date, now + 3600);
}

}  // namespace
}  // namespace brisel
