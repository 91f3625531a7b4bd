// Number texts that never depend on the C locale: the decimal point is
// always "." and there are no grouping separators.
#pragma once

#include <cstdint>
#include <string>

namespace brisel::platform {

// Like printf("%.Nf"): fixed notation with `decimals` digits, the sign kept
// for negative values that round to zero ("-0.000").
std::string formatFixed(double value, int decimals);
// The shortest text that reads back as the same double, in fixed notation.
// With `wholeWithFraction`, a whole number gets ".0" (1700000000.0).
std::string shortestRoundTrip(double value, bool wholeWithFraction = false);
std::string decimalText(std::int64_t value);
// Rounds to the nearest integer, halves away from zero; not-a-number gives 0
// and infinities clamp to the integer range.
std::int64_t roundHalfAwayFromZero(double value);

}  // namespace brisel::platform
