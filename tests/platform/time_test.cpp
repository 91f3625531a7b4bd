/*
 * Checks time zones, calendar arithmetic, date formatting and ISO 8601 text, mostly around one
 * instant half an hour before midnight UTC. That instant falls on different days in different
 * zones, which exposes code that decides days or hours in the wrong one. Formatting and parsing
 * are tested separately against fixed seconds, then chained to show that a written date reads back
 * unchanged.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/foundation/time.hpp"
#include "support/support.hpp"

namespace brisel::platform {
namespace {

// 2026-03-03 23:30:00 UTC
constexpr Date kLateOnThe3rd = Date::since1970(1772580600);

TEST(TimeZoneTest, NamedFixedAndCurrent) {
  EXPECT_TRUE(TimeZone::named("Europe/Vienna"));
  EXPECT_FALSE(TimeZone::named("Mars/Olympus_Mons"));
  EXPECT_FALSE(TimeZone::named(""));
  auto tokyo = TimeZone::named("Asia/Tokyo");
  ASSERT_TRUE(tokyo);
  // Tokyo is nine hours ahead: 32400 seconds.
  EXPECT_EQ(tokyo->secondsFromGMT(kLateOnThe3rd), 9 * 3600);

  auto plus2 = TimeZone::fixedOffset(7200);
  ASSERT_TRUE(plus2);
  EXPECT_EQ(plus2->secondsFromGMT(kLateOnThe3rd), 7200);
  // Offsets have a limit: 19 hours is refused, so callers get an optional.
  EXPECT_FALSE(TimeZone::fixedOffset(19 * 3600));

  // The variable is set before current() is called, which has to pick it up at that moment.
  testing::ScopedEnv tz("TZ", "America/New_York");
  EXPECT_EQ(TimeZone::current().identifier(), "America/New_York");
}

TEST(CalendarTest, SameDayIsDecidedInTheZone) {
  Calendar utc(TimeZone::gmt());
  Calendar plus2(*TimeZone::fixedOffset(7200));
  Date noonOn4th = Date::since1970(1772625600);  // 2026-03-04 12:00 UTC
  EXPECT_FALSE(utc.isDate(kLateOnThe3rd, noonOn4th));
  // Two hours ahead, 23:30 on the 3rd is already 01:30 on the 4th, the same day as noon UTC.
  EXPECT_TRUE(plus2.isDate(kLateOnThe3rd, noonOn4th));
}

TEST(CalendarTest, StartOfHourAndNextTopOfHour) {
  Calendar utc(TimeZone::gmt());
  Date t = Date::since1970(1772580600 + 20 * 60 + 5.5);  // 23:50:05.5
  // 23:50:05.5 goes back to 23:00, which is 1800 seconds before 23:30, and forward to midnight,
  // 1800 seconds after it. Minutes, seconds and the fraction are all dropped.
  EXPECT_EQ(utc.startOfHour(t).timeIntervalSince1970, 1772580600 - 1800);
  EXPECT_EQ(utc.nextTopOfHour(t).timeIntervalSince1970, 1772580600 + 1800);
  // Adelaide is UTC+10:30 in March: its tops of hours are at half past in UTC.
  Calendar adelaide(*TimeZone::named("Australia/Adelaide"));
  // 23:30 UTC is exactly 10:00 in Adelaide. Starting on a top of the hour must give the following
  // one, 11:00, a full 3600 seconds later; returning the same moment would fail the strict
  // comparison below.
  Date next = adelaide.nextTopOfHour(kLateOnThe3rd);
  EXPECT_EQ(adelaide.fields(next).minute, 0);
  EXPECT_GT(next, kLateOnThe3rd);
  EXPECT_LE(next - kLateOnThe3rd, 3600);
}

TEST(DateFormatterTest, LocalizedTimeFollowsTheLocale) {
  auto zone = *TimeZone::named("Europe/Berlin");
  Date t = Date::since1970(1772632800);  // 2026-03-04 14:00 UTC = 15:00 in Berlin
  struct Case {
    const char* lang;
    const char* text;
  } cases[] = {{"de_DE.UTF-8", "15:00"}, {"en_US.UTF-8", "3:00\u202FPM"}};
  for (const auto& c : cases) {
    // LC_ALL and LC_TIME take precedence over LANG, so values inherited from the machine would
    // hide the language under test.
    testing::ScopedEnv lcAll("LC_ALL", std::nullopt);
    testing::ScopedEnv lcTime("LC_TIME", std::nullopt);
    testing::ScopedEnv lang("LANG", c.lang);
    // The "jj" leaves the choice between a 12-hour and a 24-hour clock to the locale. English puts
    // a narrow no-break space, U+202F, before PM.
    auto f = DateFormatter::localizedTemplate("jjmm", zone, Locale::current());
    EXPECT_EQ(f->string(t), c.text) << c.lang;
  }
}

TEST(DateFormatterTest, FixedPatternsParseStrictlyInTheirZone) {
  auto tokyo = *TimeZone::named("Asia/Tokyo");
  auto f = DateFormatter::fixedPattern("yyyy-MM-dd'T'HH:mm", tokyo, Locale::posix());
  auto d = f->date("2026-03-04T09:00");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->timeIntervalSince1970, 1772582400);  // 00:00 UTC
  // The whole text must match the pattern: a missing time, month 13 and a trailing "Z" are each
  // refused.
  EXPECT_FALSE(f->date("2026-03-04"));
  EXPECT_FALSE(f->date("2026-13-04T09:00"));
  EXPECT_FALSE(f->date("2026-03-04T09:00Z"));
  auto day = DateFormatter::fixedPattern("yyyy-MM-dd", tokyo, Locale::posix());
  // Midnight in Tokyo is nine hours before midnight UTC: 1772582400 - 32400 = 1772550000.
  EXPECT_EQ(day->date("2026-03-04")->timeIntervalSince1970, 1772550000);
}

TEST(ISO8601, WritesUTCWithMillisecondsRounded) {
  // Times before 1970 must round down to the earlier second: -0.001 is 23:59:59 plus 999
  // milliseconds, not a negative fraction.
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {
      {1772580600.25, "2026-03-03T23:30:00.250Z"},
      {0, "1970-01-01T00:00:00.000Z"},
      {-0.001, "1969-12-31T23:59:59.999Z"},
      {1709164799.9996, "2024-02-29T00:00:00.000Z"},  // rounds up across midnight
      {951782400, "2000-02-29T00:00:00.000Z"},
      {4102444799, "2099-12-31T23:59:59.000Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(iso8601(Date::since1970(c.seconds)), c.text) << c.seconds;
}

TEST(ISO8601, ReadsEveryFormItWritesAndNothingElse) {
  // Seconds, fraction and zone may be left out, but the date, the "T", hours and minutes may not.
  // Offsets are subtracted to reach UTC: 01:30 at +02:00 is 23:30 the day before. Fields need
  // their full width, offsets need the colon, and days are checked against the calendar, so 29
  // February passes in 2024 but not in 2025.
  struct Case {
    const char* text;
    std::optional<double> seconds;
  } cases[] = {
      {"2026-03-03T23:30:00.250Z", 1772580600.25},
      {"2026-03-03T23:30:00.123Z", 1772580600123 / 1000.0},
      {"2026-03-03T23:30:00.5Z", 1772580600.5},
      {"2026-03-03T23:30:00.2509Z", 1772580600.25},  // beyond milliseconds is cut off
      {"2026-03-04T01:30:00+02:00", 1772580600},
      {"2026-03-03T20:00-03:30", 1772580600},
      {"2026-03-03T23:30:00.250", 1772580600.25},  // no designator: UTC
      {"2026-03-03T23:30:00", 1772580600},
      {"2026-03-03T23:30", 1772580600},
      {"2024-02-29T12:00Z", 1709208000},
      {"1969-12-31T23:59:59Z", -1},
      {"yesterday", std::nullopt},
      {"", std::nullopt},
      {"2026-03-03", std::nullopt},
      {"2026-03-03 23:30", std::nullopt},
      {"2026-3-03T23:30", std::nullopt},
      {"2026-13-03T23:30", std::nullopt},
      {"2025-02-29T23:30", std::nullopt},
      {"2026-04-31T23:30", std::nullopt},
      {"2026-03-03T24:00", std::nullopt},
      {"2026-03-03T23:60", std::nullopt},
      {"2026-03-03T23:30:60", std::nullopt},
      {"2026-03-03T23:30:00.Z", std::nullopt},
      {"2026-03-03T23:30:00+0200", std::nullopt},
      {"2026-03-03T23:30:00+24:00", std::nullopt},
      {"2026-03-03T23:30:00Zjunk", std::nullopt},
      {"2026-03-03T23:30:00 ", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parseISO8601(c.text);
    // Stops before the comparison below if only one side has a value, since both are dereferenced
    // there.
    ASSERT_EQ(parsed.has_value(), c.seconds.has_value());
    if (parsed) {
      EXPECT_EQ(parsed->timeIntervalSince1970, *c.seconds);
    }
  }
  // These values have no more than three decimals, so writing milliseconds loses nothing and the
  // same double must come back, also before 1970.
  for (double seconds : {1772580600.25, -86400.5, 1709164799.999})
    EXPECT_EQ(parseISO8601(iso8601(Date::since1970(seconds)))->timeIntervalSince1970, seconds);
}

}  // namespace
}  // namespace brisel::platform
