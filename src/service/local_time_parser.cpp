#include "service/local_time_parser.hpp"

#include <cstdint>

#include "platform/foundation/zone_rules.hpp"

namespace brisel {

namespace {

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// The number in text[at, at + count) when every character there is a digit.
std::optional<int> digits(const std::string& text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Seconds since 1970 of the wall-clock reading in the canonical form of the
// pattern, as if it were UTC; none for any other text.
std::optional<std::int64_t> wallClock(const std::string& text, LocalTimeParser::Pattern pattern) {
  const bool withTime = pattern == LocalTimeParser::Pattern::dateTime;
  if (text.size() != (withTime ? 16u : 10u) || text[4] != '-' || text[7] != '-') return std::nullopt;
  if (withTime && (text[10] != 'T' || text[13] != ':')) return std::nullopt;
  auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
  // Before 1900 the calendar of the reference parser is not proleptic
  // Gregorian everywhere; leave such texts to it.
  if (!year || !month || !day || *year < 1900 || *month < 1 || *month > 12 || *day < 1 ||
      *day > daysInMonth(*year, *month))
    return std::nullopt;
  std::int64_t seconds = platform::tz::daysFromCivil(*year, *month, *day) * 86400;
  if (withTime) {
    auto hour = digits(text, 11, 2), minute = digits(text, 14, 2);
    if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
    seconds += *hour * 3600 + *minute * 60;
  }
  return seconds;
}

}  // namespace

LocalTimeParser::LocalTimeParser(Pattern pattern, platform::TimeZone zone)
    : pattern_(pattern), zone_(std::move(zone)) {}

std::optional<platform::Date> LocalTimeParser::date(const std::string& text) const {
  if (auto wall = wallClock(text, pattern_)) {
    // With one offset all around the reading (offsets stay within a day),
    // the local time names exactly one instant. Near a change of offset it
    // may name none or two, and the reference parser decides.
    auto w = platform::Date::since1970(static_cast<double>(*wall));
    int before = zone_.secondsFromGMT(w - 86400), at = zone_.secondsFromGMT(w), after = zone_.secondsFromGMT(w + 86400);
    if (before == at && at == after) return w - at;
  }
  if (!formatter_)
    formatter_ = platform::DateFormatter::fixedPattern(
        pattern_ == Pattern::dateTime ? "yyyy-MM-dd'T'HH:mm" : "yyyy-MM-dd", zone_, platform::Locale::posix());
  return formatter_->date(text);
}

}  // namespace brisel
