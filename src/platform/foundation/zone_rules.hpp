// The rules of one time zone as the system's compiled zone files hold them
// (TZif, RFC 8536), and the POSIX TZ strings that carry those rules past a
// file's last transition. Parsing only: no files are read and no ICU is used.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::platform::tz {

// A POSIX TZ string such as "CET-1CEST,M3.5.0,M10.5.0/3": standard time and,
// optionally, daylight saving time with its two yearly changes.
struct PosixRule {
  // One yearly change of the clocks, at a local time of a rule day.
  struct Change {
    enum class Day { julian, zeroBased, monthWeekDay };  // "Jn", "n", "Mm.w.d"
    Day day = Day::monthWeekDay;
    int number = 0;            // Jn: 1…365, never counting 29 February; n: 0…365
    int month = 0;             // Mm.w.d: 1…12
    int week = 0;              // 1…5, where 5 is the last such weekday of the month
    int weekday = 0;           // 0 is Sunday
    std::int32_t time = 7200;  // seconds after local midnight, ±167 hours

    // The moment (seconds since 1970) of this change in `year` for clocks
    // that showed `offsetBefore` seconds east of UTC until then.
    std::int64_t at(int year, std::int32_t offsetBefore) const;
  };
  struct Daylight {
    std::string abbreviation;
    std::int32_t offset = 0;  // seconds east of UTC
    Change start, end;
  };

  std::string abbreviation;
  std::int32_t offset = 0;  // seconds east of UTC (the string counts westwards)
  std::optional<Daylight> daylight;

  // Daylight saving time all year: it starts on 1 January at 00:00 and ends
  // when the next year's starts, the form zone files use for it.
  bool daylightAllYear() const;
};

// None when the text is not a whole, valid TZ string.
std::optional<PosixRule> parsePosixRule(std::string_view text);

struct ZoneRules {
  struct Type {
    std::int32_t offset = 0;  // seconds east of UTC
    bool isDaylight = false;
    std::string abbreviation;
  };
  struct Transition {
    std::int64_t at = 0;   // seconds since 1970
    std::size_t type = 0;  // index into `types`
  };

  std::vector<Type> types;              // types[0] holds before the first transition
  std::vector<Transition> transitions;  // strictly ascending
  std::optional<PosixRule> footer;      // holds after the last transition
};

// The rules of a TZif file of any version (the 64-bit data of version 2 and
// later). None for anything malformed, and for files that count leap
// seconds ("right/" zones), whose clock is not the one a Date counts.
std::optional<ZoneRules> parseTzif(std::string_view bytes);

// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t year, int month, int day);
// The proleptic Gregorian date `days` after 1970-01-01 (the inverse).
struct CivilDate {
  std::int64_t year;
  int month, day;
};
CivilDate civilFromDays(std::int64_t days);
// Days in `month` (1-12) of `year`.
int daysInMonth(std::int64_t year, int month);
// The Gregorian year in UTC of a moment (seconds since 1970).
int yearOf(std::int64_t seconds);

}  // namespace brisel::platform::tz
