#include <gtest/gtest.h>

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
  EXPECT_EQ(tokyo->secondsFromGMT(kLateOnThe3rd), 9 * 3600);

  auto plus2 = TimeZone::fixedOffset(7200);
  ASSERT_TRUE(plus2);
  EXPECT_EQ(plus2->secondsFromGMT(kLateOnThe3rd), 7200);
  EXPECT_FALSE(TimeZone::fixedOffset(19 * 3600));

  testing::ScopedEnv tz("TZ", "America/New_York");
  EXPECT_EQ(TimeZone::current().identifier(), "America/New_York");
}

TEST(CalendarTest, SameDayIsDecidedInTheZone) {
  Calendar utc(TimeZone::gmt());
  Calendar plus2(*TimeZone::fixedOffset(7200));
  Date noonOn4th = Date::since1970(1772625600);  // 2026-03-04 12:00 UTC
  EXPECT_FALSE(utc.isDate(kLateOnThe3rd, noonOn4th));
  EXPECT_TRUE(plus2.isDate(kLateOnThe3rd, noonOn4th));
}

TEST(CalendarTest, StartOfHourAndNextTopOfHour) {
  Calendar utc(TimeZone::gmt());
  Date t = Date::since1970(1772580600 + 20 * 60 + 5.5);  // 23:50:05.5
  EXPECT_EQ(utc.startOfHour(t).timeIntervalSince1970, 1772580600 - 1800);
  EXPECT_EQ(utc.nextTopOfHour(t).timeIntervalSince1970, 1772580600 + 1800);
  // Adelaide is UTC+10:30 in March: its tops of hours are at half past in UTC.
  Calendar adelaide(*TimeZone::named("Australia/Adelaide"));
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
    testing::ScopedEnv lcAll("LC_ALL", std::nullopt);
    testing::ScopedEnv lcTime("LC_TIME", std::nullopt);
    testing::ScopedEnv lang("LANG", c.lang);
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
  EXPECT_FALSE(f->date("2026-03-04"));
  EXPECT_FALSE(f->date("2026-13-04T09:00"));
  EXPECT_FALSE(f->date("2026-03-04T09:00Z"));
  auto day = DateFormatter::fixedPattern("yyyy-MM-dd", tokyo, Locale::posix());
  EXPECT_EQ(day->date("2026-03-04")->timeIntervalSince1970, 1772550000);
}

TEST(ISO8601, RoundTripsWithMilliseconds) {
  EXPECT_EQ(iso8601(Date::since1970(1772580600.25)), "2026-03-03T23:30:00.250Z");
  EXPECT_EQ(parseISO8601("2026-03-03T23:30:00.250Z")->timeIntervalSince1970, 1772580600.25);
  EXPECT_EQ(parseISO8601("2026-03-04T01:30:00+02:00")->timeIntervalSince1970, 1772580600);
  EXPECT_EQ(parseISO8601("2026-03-03T23:30")->timeIntervalSince1970, 1772580600);
  EXPECT_FALSE(parseISO8601("yesterday"));
}

}  // namespace
}  // namespace brisel::platform
