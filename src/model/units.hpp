// Display units and formatting: whole-degree temperatures in the user's unit,
// wind and distance with their unit words, cached date formatters, the compass.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/time.hpp"

namespace brisel {

struct TempUnit {
  enum Value : int { celsius, fahrenheit };
  Value value = celsius;

  constexpr TempUnit() = default;
  constexpr TempUnit(Value v) : value(v) {}  // NOLINT
  constexpr operator Value() const { return value; }

  static const std::vector<TempUnit>& allCases();
  std::string rawValue() const;
  static std::optional<TempUnit> fromRaw(std::string_view raw);

  std::string symbol() const;
  // Degrees Celsius to a whole number in this unit, halves away from zero.
  std::int64_t temp(double celsius) const;
  struct Measure {
    std::string value;
    std::string unit;
    bool operator==(const Measure&) const = default;
  };
  Measure wind(double kmh) const;
  Measure distance(double metres) const;
};

namespace Fmt {
// Shared, cached formatters for a zone, in the user's current locale: the
// same object for the same zone every time.
std::shared_ptr<const platform::DateFormatter> time(const platform::TimeZone& zone);
std::shared_ptr<const platform::DateFormatter> hour(const platform::TimeZone& zone);
std::shared_ptr<const platform::DateFormatter> weekday(const platform::TimeZone& zone);
// One of the eight compass points for a direction in degrees.
std::string compass(double degrees);
}  // namespace Fmt

// The element at `index`, or none outside 0 ≤ index < size.
template <class T>
std::optional<T> safe(const std::vector<T>& list, std::int64_t index) {
  if (index < 0 || static_cast<std::uint64_t>(index) >= list.size()) return std::nullopt;
  return list[static_cast<std::size_t>(index)];
}

}  // namespace brisel
