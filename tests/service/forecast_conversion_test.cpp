// Turning a decoded forecast response into a Forecast: zones, skipped hours
// and days, and the defaults for values the service leaves out.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "model/units.hpp"
#include "platform/foundation/clock.hpp"
#include "service/forecast_dto.hpp"
#include "support/clock_pin.hpp"
#include "support/support.hpp"

namespace brisel {
namespace {

using platform::json::Value;
using testing::at;
using testing::forecastBody;

// The tests build a response body, change the fields they are about and check what convert makes
// of it. The clock is pinned because a current time that can't be read is replaced by the present
// moment.
class ForecastConversion : public ::testing::Test {
 protected:
  static Forecast convert(const Value& body) { return ForecastDTO::fromJSON(body).domain(); }

  // Has to stay above pin_: members are initialised in the order they are declared, and pin_ takes
  // this value.
  const platform::Date fetchTime = at("2026-12-16T08:10:00Z");
  testing::ClockPin pin_{fetchTime};
};

TEST_F(ForecastConversion, CurrentConditionsFillInWhatTheServiceLeftOut) {
  Value body = forecastBody(1, 1);
  body["current"]["precipitation"] = nullptr;
  body["current"]["is_day"] = 0;
  // These six end as optionals, where nullopt keeps "not reported" apart from a real 0.
  // Precipitation has no such state and falls back to 0.
  for (auto key : {"dew_point_2m", "cloud_cover", "pressure_msl", "wind_gusts_10m", "visibility", "uv_index"})
    body["current"].erase(key);
  Forecast f = convert(body);
  EXPECT_EQ(f.current.precipitation, 0);
  EXPECT_FALSE(f.current.isDay);
  EXPECT_EQ(f.current.dewPoint, std::nullopt);
  EXPECT_EQ(f.current.cloudCover, std::nullopt);
  EXPECT_EQ(f.current.pressure, std::nullopt);
  EXPECT_EQ(f.current.windGusts, std::nullopt);
  EXPECT_EQ(f.current.visibility, std::nullopt);
  EXPECT_EQ(f.current.uvIndex, std::nullopt);

  body["current"].erase("precipitation");
  f = convert(body);
  EXPECT_EQ(f.current.precipitation, 0);
}

TEST_F(ForecastConversion, AnUnreadableCurrentTimeBecomesTheFetchTime) {
  // Each string misses the shape the body normally has, "2026-12-16T09:00": a space for the T,
  // added seconds, a Z, another order of the date.
  for (const char* time : {"2026-12-16 09:00", "2026-12-16T09:00:00", "2026-12-16T09:00Z", "16.12.2026 09:00", ""}) {
    SCOPED_TRACE(time);
    Value body = forecastBody(1, 1);
    body["current"]["time"] = time;
    EXPECT_EQ(convert(body).current.time, fetchTime);
  }
}

TEST_F(ForecastConversion, HoursWithoutTimeTemperatureOrCodeAreLeftOut) {
  Value body = forecastBody(240, 1);
  auto& hourly = body["hourly"];
  for (int i : {5, 100, 239}) hourly["temperature_2m"][i] = nullptr;
  Forecast f = convert(body);
  ASSERT_EQ(f.hours.size(), 237u);
  // The body's zone is an hour ahead of UTC, so index 4, 04:00 local, is 03:00Z, and index 5 then
  // holds 06:00 local. The last one is hour 238, nine days and 22 hours in: 22:00 on the 25th, or
  // 21:00Z.
  EXPECT_EQ(f.hours[4].date, at("2026-12-16T03:00:00Z"));
  EXPECT_EQ(f.hours[5].date, at("2026-12-16T05:00:00Z"));  // hour 5 left no gap marker
  EXPECT_EQ(f.hours.back().date, at("2026-12-25T21:00:00Z"));

  body = forecastBody(10, 1);
  body["hourly"]["weather_code"][2] = nullptr;
  body["hourly"]["time"][3] = "2026-12-16T03";
  // Well formed, but no such day exists. It has to be dropped, not rolled over into March.
  body["hourly"]["time"][4] = "2026-02-30T04:00";
  body["hourly"]["temperature_2m"].erase(9);  // shorter than "time"
  f = convert(body);
  std::vector<platform::Date> dates;
  for (const auto& h : f.hours) dates.push_back(h.date);
  // Of the ten hours, 2, 3, 4 and 9 are gone, each for a reason of its own; 0, 1, 5, 6, 7 and 8
  // stay in order.
  EXPECT_EQ(dates, (std::vector<platform::Date>{at("2026-12-15T23:00:00Z"), at("2026-12-16T00:00:00Z"),
                                                at("2026-12-16T04:00:00Z"), at("2026-12-16T05:00:00Z"),
                                                at("2026-12-16T06:00:00Z"), at("2026-12-16T07:00:00Z")}));
}

TEST_F(ForecastConversion, DayFlagsAndProbabilitiesOfHours) {
  Value body = forecastBody(12, 1);
  auto& hourly = body["hourly"];
  // Of the values given, only 1 means day: null, 0 and 7 give false. Hours past the end of the
  // list give true, so a null and a short list don't share a default.
  hourly["is_day"] = {1, nullptr, 0, 1, 7};  // shorter than "time"
  hourly["precipitation_probability"] = {40, nullptr};
  Forecast f = convert(body);
  ASSERT_EQ(f.hours.size(), 12u);
  std::vector<bool> flags;
  for (const auto& h : f.hours) flags.push_back(h.isDay);
  EXPECT_EQ(flags, (std::vector<bool>{true, false, false, true, false, true, true, true, true, true, true, true}));
  EXPECT_EQ(f.hours[0].precipProbability, 40);
  EXPECT_EQ(f.hours[1].precipProbability, std::nullopt);
  EXPECT_EQ(f.hours[2].precipProbability, std::nullopt);

  hourly.erase("precipitation_probability");
  f = convert(body);
  ASSERT_EQ(f.hours.size(), 12u);
  for (const auto& h : f.hours) EXPECT_EQ(h.precipProbability, std::nullopt);
}

TEST_F(ForecastConversion, DaysWithoutTimeHighOrLowAreLeftOutAndTheRestDefaults) {
  Value body = forecastBody(1, 6);
  auto& daily = body["daily"];
  daily["temperature_2m_max"][1] = nullptr;  // dropped
  daily["time"][2] = "2026-12-18T00:00";     // dropped: not a date
  daily["temperature_2m_min"].erase(5);      // dropped: too short
  daily["weather_code"] = {nullptr};         // null, then too short: code 2
  daily["sunrise"][0] = nullptr;
  // A time without its date is no moment, so day 3 loses its sunrise but is kept.
  daily["sunrise"][3] = "07:43";
  daily["sunset"] = Value::array();
  daily["uv_index_max"][3] = nullptr;
  daily.erase("precipitation_probability_max");
  Forecast f = convert(body);

  ASSERT_EQ(f.days.size(), 3u);
  // Days 1, 2 and 5 are dropped, so 0, 3 and 4 remain. A day's date is its local midnight, here
  // 23:00Z of the day before.
  EXPECT_EQ(f.days[0],
            (Forecast::Day{at("2026-12-15T23:00:00Z"), 2, 1.5, -6.5, std::nullopt, std::nullopt, 0.9, std::nullopt}));
  EXPECT_EQ(f.days[1], (Forecast::Day{at("2026-12-18T23:00:00Z"), 2, 4.5, -3.5, std::nullopt, std::nullopt,
                                      std::nullopt, std::nullopt}));
  EXPECT_EQ(f.days[2].date, at("2026-12-19T23:00:00Z"));
  EXPECT_EQ(f.days[2].sunrise, at("2026-12-20T06:43:00Z"));
  ASSERT_TRUE(f.days[2].uvMax);
  EXPECT_DOUBLE_EQ(*f.days[2].uvMax, 1.3);
}

TEST_F(ForecastConversion, TheZoneFallsBackToTheOffsetThenToTheSystemZone) {
  struct Case {
    const char* timezone;
    // Needs 64 bits for 1LL << 40. Cut down to 32 bits that would be 0 and would pass for a valid
    // GMT offset.
    std::int64_t offset;
    const char* identifier;
    const char* currentTime;  // "2026-12-16T09:00" local
  } cases[] = {
      {"Asia/Kolkata", 19800, "Asia/Kolkata", "2026-12-16T03:30:00Z"},
      {"GMT", 0, "GMT", "2026-12-16T09:00:00Z"},
      {"Mars/Olympus_Mons", 3600, "GMT+0100", "2026-12-16T08:00:00Z"},
      {"", -34200, "GMT-0930", "2026-12-16T18:30:00Z"},
      {"Mars/Olympus_Mons", 100000, "America/New_York", "2026-12-16T14:00:00Z"},
      {"Mars/Olympus_Mons", 1LL << 40, "America/New_York", "2026-12-16T14:00:00Z"},
  };
  // The last two cases rest on this. 100000 s is over 27 hours, which no zone has, so the system
  // zone decides. New York is five hours behind UTC in December, which makes 09:00 there 14:00Z.
  testing::ScopedEnv tz("TZ", "America/New_York");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timezone + std::string(" ") + std::to_string(c.offset));
    Value body = forecastBody(1, 1);
    body["timezone"] = c.timezone;
    body["utc_offset_seconds"] = c.offset;
    Forecast f = convert(body);
    // The identifier shows which step chose the zone, the time that its offset is applied: -34200
    // s is nine and a half hours behind, so 09:00 local is 18:30Z.
    EXPECT_EQ(f.timeZone.identifier(), c.identifier);
    EXPECT_EQ(f.current.time, at(c.currentTime));
  }
}

TEST_F(ForecastConversion, ADayWhoseMidnightIsSkippedStartsAtItsFirstMoment) {
  // Chile moves its clocks from 24:00 to 01:00 on 2026-09-06.
  Value body = forecastBody(1, 1);
  body["timezone"] = "America/Santiago";
  // Right only for the first of the three days. The -03:00 expected for the others has to come
  // from the named zone's own rules.
  body["utc_offset_seconds"] = -14400;
  body["daily"]["time"] = {"2026-09-05", "2026-09-06", "2026-09-07"};
  body["daily"]["temperature_2m_max"] = {10, 11, 12};
  body["daily"]["temperature_2m_min"] = {1, 2, 3};
  Forecast f = convert(body);
  ASSERT_EQ(f.days.size(), 3u);
  EXPECT_EQ(f.days[0].date, at("2026-09-05T00:00:00-04:00"));
  // 00:00 doesn't exist on this day. 01:00-03:00 is 04:00Z, the very instant at which the day
  // before ends.
  EXPECT_EQ(f.days[1].date, at("2026-09-06T01:00:00-03:00"));
  EXPECT_EQ(f.days[2].date, at("2026-09-07T00:00:00-03:00"));
}

TEST_F(ForecastConversion, ThePlacesZoneFollowsTheSystemsDatabase) {
  // Kazakhstan moved Almaty from UTC+6 to UTC+5 on 2024-03-01; a zone
  // database older than that reads every local time an hour early.
  Value body = forecastBody(48, 2);
  body["timezone"] = "Asia/Almaty";
  body["utc_offset_seconds"] = 18000;
  Forecast f = convert(body);
  EXPECT_EQ(f.timeZone.identifier(), "Asia/Almaty");
  EXPECT_EQ(f.current.time, at("2026-12-16T09:00:00+05:00"));
  ASSERT_EQ(f.hours.size(), 48u);
  EXPECT_EQ(f.hours[10].date, at("2026-12-16T10:00:00+05:00"));
  ASSERT_EQ(f.days.size(), 2u);
  EXPECT_EQ(f.days[1].date, at("2026-12-17T00:00:00+05:00"));

  // Half an hour after the current block, the reading is still that block.
  Reading now = f.reading(at("2026-12-16T09:30:00+05:00"));
  EXPECT_EQ(now.temperature, f.current.temperature);
  EXPECT_EQ(now.code, f.current.code);
  // Late in the evening is still the same day there.
  auto day = f.day(at("2026-12-16T23:30:00+05:00"));
  // 23:30 at +05:00 is 18:30Z, which a zone still at UTC+6 would read as 00:30 on the 17th, the
  // next day in the list.
  ASSERT_TRUE(day);
  EXPECT_EQ(day->date, f.days[0].date);
  EXPECT_EQ(Fmt::hour(f.timeZone)->string(f.current.time), "09");
}

}  // namespace
}  // namespace brisel
