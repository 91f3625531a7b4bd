// A moment: an absolute instant, independent of any time zone, counted in
// seconds (with fractions) since 1970-01-01 00:00 UTC.
#pragma once

#include <compare>

namespace brisel::platform {

struct Date {
  double timeIntervalSince1970 = 0;

  static constexpr Date since1970(double seconds) { return Date{seconds}; }

  constexpr Date operator+(double seconds) const { return Date{timeIntervalSince1970 + seconds}; }
  constexpr Date operator-(double seconds) const { return Date{timeIntervalSince1970 - seconds}; }
  // Seconds from `other` to this moment.
  constexpr double operator-(Date other) const { return timeIntervalSince1970 - other.timeIntervalSince1970; }
  constexpr auto operator<=>(const Date&) const = default;
};

}  // namespace brisel::platform
