/*
 * Checks which weather a forecast reports for a given moment and which of its days it picks for a
 * date. One helper builds a forecast with 5 degrees now and hours of 10, 11 and 12 degrees, so the
 * temperature that comes back tells which entry was read. The later tests fill in their own
 * forecasts to bring in wind, weather codes and a time zone.
 */
#include <gtest/gtest.h>

#include "model/forecast.hpp"

namespace brisel {
namespace {

using platform::TimeZone;

constexpr double kTen = 1772618400;  // 2026-03-04 10:00 UTC

Forecast::Hour hourAt(double t, double temperature, int code = 0, std::optional<int> probability = std::nullopt) {
  return Forecast::Hour{Date::since1970(t), temperature, code, probability, true};
}

Forecast forecastWithCurrentAt(double t) {
  Forecast f;
  f.current.time = Date::since1970(t);
  f.current.temperature = 5;
  f.current.code = 3;
  f.hours = {hourAt(kTen, 10), hourAt(kTen + 3600, 11), hourAt(kTen + 7200, 12)};
  return f;
}

TEST(ForecastReading, ChoosesCurrentOrTheHourInProgress) {
  // Current weather holds for less than an hour after its time, and for moments before it. After
  // that the latest hour already begun answers, so 11:30 reads 11:00; the first and last hours
  // stand in beyond the ends.
  struct Case {
    const char* what;
    double currentTime, at, temperature;
  } cases[] = {
      {"59:59 after current", kTen - 7200, kTen - 7200 + 3599, 5},
      {"exactly an hour after current", kTen - 3600, kTen, 10},
      {"long before current", kTen, kTen - 86400 * 30, 5},
      {"11:30, two hours after current", kTen - 1800, kTen + 5400, 11},
      {"after the last hour", kTen - 7200, kTen + 86400, 12},
      {"before every hour, inconsistent", kTen - 86400, kTen - 3600, 10},
  };
  for (const auto& c : cases) {
    auto f = forecastWithCurrentAt(c.currentTime);
    EXPECT_EQ(f.reading(Date::since1970(c.at)).temperature, c.temperature) << c.what;
  }
  // With no hours to turn to, even day-old current weather is used.
  auto empty = forecastWithCurrentAt(kTen - 86400);
  empty.hours.clear();
  EXPECT_EQ(empty.reading(Date::since1970(kTen)).temperature, 5);
}

TEST(ForecastReading, OnlyTheCurrentBlockIsWindy) {
  Forecast f;
  f.current.time = Date::since1970(kTen);
  f.current.code = 3;
  f.current.temperature = 10;
  f.current.windSpeed = 40;
  // Same code 3, but an hour carries no wind speed, so the reading turns overcast once this hour
  // takes over.
  f.hours = {hourAt(kTen + 3600, 10, 3)};
  EXPECT_EQ(f.kind(), WeatherKind::windy);
  EXPECT_EQ(f.reading(Date::since1970(kTen)).kind, WeatherKind::windy);
  EXPECT_EQ(f.reading(Date::since1970(kTen + 7200)).kind, WeatherKind::overcast);
}

TEST(ForecastDay, KindUsesTheMeanOfItsExtremes) {
  // Code 61 with extremes 2 and 0 has a mean of 1, hence sleet; a high of 4 lifts the mean to 2,
  // hence rain.
  Forecast::Day day{Date::since1970(kTen), 61, 2, 0, {}, {}, {}, {}};
  EXPECT_EQ(day.kind(), WeatherKind::sleet);
  day.high = 4;
  EXPECT_EQ(day.kind(), WeatherKind::rain);
}

TEST(ForecastDay, SameDayInTheForecastZoneWithFallbackToTheFirst) {
  Forecast f;
  f.timeZone = *TimeZone::fixedOffset(7200);
  // Local midnights of the 3rd and 4th of March at UTC+2.
  Date third = Date::since1970(1772488800), fourth = third + 86400;
  f.days = {Forecast::Day{third, 0, 1, 0, {}, {}, {}, {}}, Forecast::Day{fourth, 3, 1, 0, {}, {}, {}, {}}};
  Date lateOn3rdUTC = Date::since1970(1772580600);  // 23:30 UTC on the 3rd
  // At UTC+2 this is already 01:30 on the 4th, so comparing UTC days would pick the wrong entry.
  EXPECT_EQ(f.day(lateOn3rdUTC)->date, fourth);
  EXPECT_EQ(f.day(fourth + 86400 * 14)->date, third);
  EXPECT_EQ(f.today()->date, third);
  f.days.clear();
  EXPECT_FALSE(f.day(lateOn3rdUTC));
  EXPECT_FALSE(f.today());
}

}  // namespace
}  // namespace brisel
