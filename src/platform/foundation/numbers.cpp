#include "platform/foundation/numbers.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace brisel::platform {

std::string formatFixed(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

std::string shortestRoundTrip(double value, bool wholeWithFraction) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string text(buffer, result.ptr);
  if (wholeWithFraction && text.find('.') == std::string::npos) text += ".0";
  return text;
}

std::string decimalText(std::int64_t value) { return std::to_string(value); }

std::int64_t roundHalfAwayFromZero(double value) {
  if (std::isnan(value)) return 0;
  double r = std::round(value);  // std::round rounds halves away from zero
  constexpr double kMax = 9.2233720368547748e18;
  if (r >= kMax) return std::numeric_limits<std::int64_t>::max();
  if (r <= -kMax) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

}  // namespace brisel::platform
