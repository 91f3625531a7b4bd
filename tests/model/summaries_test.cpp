/*
 * These tests check the two summaries drawn from a Forecast: the strip of upcoming hours merged
 * with sun events, and the one-sentence headline. Two builders make forecasts around a fixed
 * midnight, one with two full days for the strip and one with a chosen run of hours after 10:00
 * for the headline. The moment taken as now is passed in, so results do not depend on the real
 * clock. Headline tests also set LC_TIME, since the sentences contain formatted times.
 */
#include <gtest/gtest.h>

#include "model/forecast.hpp"
#include "support/support.hpp"

namespace brisel {
namespace {

using platform::TimeZone;

constexpr double kMidnight = 1772582400;  // 2026-03-04 00:00 UTC

// 48 hours from midnight UTC, dry and clear, with sunrise 06:30 and sunset
// 18:00 on both days.
Forecast twoDays(double currentTemperature = 10) {
  Forecast f;
  f.timeZone = TimeZone::gmt();
  f.current.time = Date::since1970(kMidnight);
  f.current.temperature = currentTemperature;
  f.current.code = 0;
  for (int i = 0; i < 48; ++i)
    f.hours.push_back(Forecast::Hour{Date::since1970(kMidnight + i * 3600), currentTemperature, 0, 0, true});
  for (int d = 0; d < 2; ++d) {
    double base = kMidnight + d * 86400;
    f.days.push_back(Forecast::Day{Date::since1970(base),
                                   0,
                                   12,
                                   4,
                                   Date::since1970(base + 6.5 * 3600),
                                   Date::since1970(base + 18 * 3600),
                                   {},
                                   {}});
  }
  return f;
}

TEST(Upcoming, EmptyHoursGiveNothing) {
  // The days still carry sunrises and sunsets, yet without hours there is no span to place them
  // in.
  auto f = twoDays();
  f.hours.clear();
  EXPECT_TRUE(f.upcoming(Date::since1970(kMidnight)).empty());
}

TEST(Upcoming, AnchorsAtTheHourInProgressAndMergesSunEvents) {
  auto f = twoDays();
  // At 05:30 the hour in progress is 05:00, so the list starts there and not at 06:00. Tomorrow's
  // sunrise at 06:30 falls after the last hour and is left out.
  auto items = f.upcoming(Date::since1970(kMidnight + 5.5 * 3600));
  // 25 hours (05:00 today to 05:00 tomorrow) plus sunrise 06:30, sunset 18:00.
  ASSERT_EQ(items.size(), 27u);
  EXPECT_EQ(items[0].id(), "h" + std::to_string(static_cast<long long>(kMidnight + 5 * 3600)) + ".0");
  EXPECT_TRUE(std::get<Forecast::HourItem::HourCase>(items[0].value).isNow);
  // The order is 05:00, 06:00, then sunrise at 06:30, which puts the sunrise at index 2.
  EXPECT_EQ(items[2].id(), "strue" + std::to_string(static_cast<long long>(kMidnight + 6.5 * 3600)) + ".0");
  EXPECT_FALSE(std::get<Forecast::HourItem::HourCase>(items[1].value).isNow);
  for (std::size_t i = 1; i < items.size(); ++i) EXPECT_LE(items[i - 1].date(), items[i].date());
}

TEST(Upcoming, EdgesOfTheSlice) {
  auto f = twoDays();
  // Sunrise exactly at the first hour is left out; a sunset exactly at the
  // last hour is kept and sorts after that hour.
  f.days[0].sunrise = Date::since1970(kMidnight + 6 * 3600);
  // With a count of 2 the hours are 06:00, 07:00 and 08:00, and the sunset makes four items.
  f.days[0].sunset = Date::since1970(kMidnight + 8 * 3600);
  auto items = f.upcoming(Date::since1970(kMidnight + 6 * 3600), 2);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[3].id(), "sfalse" + std::to_string(static_cast<long long>(kMidnight + 8 * 3600)) + ".0");
  EXPECT_TRUE(std::holds_alternative<Forecast::HourItem::HourCase>(items[2].value));

  // The count is of hours after the one in progress, so 0 still gives one item.
  EXPECT_EQ(f.upcoming(Date::since1970(kMidnight + 7 * 3600), 0).size(), 1u);
  // When now lies before all the data, the list starts at the first hour there is, and that hour
  // is marked as now.
  auto early = f.upcoming(Date::since1970(kMidnight - 86400), 1);
  EXPECT_TRUE(std::get<Forecast::HourItem::HourCase>(early[0].value).isNow);
  EXPECT_EQ(early[0].date().timeIntervalSince1970, kMidnight);
}

TEST(Upcoming, IdsKeepFractionalSeconds) {
  auto item = Forecast::HourItem::sun(Date::since1970(1772600000.5), true);
  EXPECT_EQ(item.id(), "strue1772600000.5");
}

// Hours after `now` (10:00 UTC) with the given codes and probabilities.
Forecast withNextHours(int currentCode, std::vector<std::pair<int, std::optional<int>>> next) {
  Forecast f;
  f.timeZone = TimeZone::gmt();
  double now = kMidnight + 10 * 3600;
  f.current.time = Date::since1970(now);
  f.current.code = currentCode;
  f.current.temperature = 10;
  // The hour at now itself has probability 100 on purpose. The headline must look only at later
  // hours, or the dry case with no further hours would announce rain.
  f.hours.push_back(Forecast::Hour{Date::since1970(now), 10, currentCode, 100, true});
  // Entry 0 lands one hour after now, so next[0] is 11:00, next[1] is 12:00 and so on.
  for (std::size_t i = 0; i < next.size(); ++i)
    f.hours.push_back(Forecast::Hour{Date::since1970(now + (i + 1) * 3600.0), 10, next[i].first, next[i].second, true});
  return f;
}

TEST(Headline, Sentences) {
  testing::ScopedEnv clock("LC_TIME", "de_DE.UTF-8");  // 24-hour clock keeps the texts plain
  Date now = Date::since1970(kMidnight + 10 * 3600);
  // If the current code is wet, its word opens the sentence and the first later hour with a low
  // enough chance gives the easing time: 80, 60, 20 eases at 13:00, the third hour. If it is dry,
  // the first later hour at 50 or more is announced with that hour's own word, or with Rain when
  // its code is dry.
  struct Case {
    const char* what;
    Forecast forecast;
    const char* sentence;
  } cases[] = {
      {"rain easing", withNextHours(63, {{63, 80}, {63, 60}, {63, 20}}), "Rain easing around 13:00."},
      {"rain settling", withNextHours(63, {{63, 30}, {63, 90}}), "Rain settling in for the day."},
      {"rain, no future hours", withNextHours(63, {}), "Rain settling in for the day."},
      {"absent probability eases", withNextHours(63, {{63, std::nullopt}}), "Rain easing around 11:00."},
      {"snow counts as wet", withNextHours(73, {{73, 10}}), "Snow easing around 11:00."},
      {"sleet word", withNextHours(66, {}), "Sleet settling in for the day."},
      {"storm word", withNextHours(96, {}), "Storms settling in for the day."},
      {"drizzle word", withNextHours(53, {}), "Drizzle settling in for the day."},
      {"49 does not trigger", withNextHours(0, {{0, 49}}), "Dry for the next 24 hours."},
      {"50 triggers with the hour's word", withNextHours(0, {{0, 20}, {71, 50}}), "Snow likely from 12:00."},
      {"dry code still says rain", withNextHours(0, {{0, 60}}), "Rain likely from 11:00."},
      {"no hours at all", withNextHours(0, {}), "Dry for the next 24 hours."},
  };
  for (const auto& c : cases) EXPECT_EQ(c.forecast.headline(TempUnit::celsius, now), c.sentence) << c.what;
}

TEST(Headline, DryPeakNeedsMoreThanOneDegreeWithinFourteenHours) {
  testing::ScopedEnv clock("LC_TIME", "de_DE.UTF-8");
  Date now = Date::since1970(kMidnight + 10 * 3600);
  // hours[0] is 10:00, so hours[3] is 13:00 and hours[5] is 15:00. All chances are 0, which keeps
  // rain out of the sentence.
  auto f = withNextHours(0, std::vector<std::pair<int, std::optional<int>>>(24, {0, 0}));
  // Exactly one degree above the current 10 is not yet a peak.
  f.hours[3].temperature = 11;
  EXPECT_EQ(f.headline(TempUnit::celsius, now), "Dry for the next 24 hours.");
  f.hours[3].temperature = 11.1;
  f.hours[5].temperature = 11.1;  // a tie keeps the earlier hour
  EXPECT_EQ(f.headline(TempUnit::celsius, now), "Dry skies, peaking at 11° around 13:00.");
  // 11.1 °C is 51.98 °F, shown as 52. Converting the already rounded 11 would also give 52, so
  // this line does not tell the two orders apart.
  EXPECT_EQ(f.headline(TempUnit::fahrenheit, now), "Dry skies, peaking at 52° around 13:00.");
  // Both earlier peaks are levelled so that the late hour is the only warm one left.
  f.hours[3].temperature = f.hours[5].temperature = 10;
  f.hours[15].temperature = 30;  // the 15th future hour is never the peak
  EXPECT_EQ(f.headline(TempUnit::celsius, now), "Dry for the next 24 hours.");
}

TEST(Headline, TomorrowIsDecidedInThePlacesZone) {
  testing::ScopedEnv clock("LC_TIME", "de_DE.UTF-8");
  Forecast f;
  f.timeZone = *TimeZone::fixedOffset(9 * 3600);
  double now = kMidnight + 14 * 3600;  // 23:00 local
  f.current.time = Date::since1970(now);
  f.current.code = 0;
  f.current.temperature = 10;
  // In UTC both moments fall on 4 March, so comparing UTC days would lose the word tomorrow. At
  // nine hours ahead, now is still the 4th and the rain comes on the 5th.
  f.hours = {Forecast::Hour{Date::since1970(now + 7200), 10, 61, 80, true}};  // 16:00 UTC, 01:00 local
  EXPECT_EQ(f.headline(TempUnit::celsius, Date::since1970(now)), "Rain likely from tomorrow 01:00.");
}

}  // namespace
}  // namespace brisel
