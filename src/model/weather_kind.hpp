// The fifteen condition classes that pick the sky scene, the glyph and the
// headline's words, and the mappings from WMO weather codes.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brisel {

struct WeatherKind {
  enum Value : int {
    clear,
    mostlyClear,
    partlyCloudy,
    overcast,
    fog,
    windy,
    drizzle,
    rain,
    heavyRain,
    freezingRain,
    sleet,
    snow,
    blizzard,
    thunderstorm,
    hail,
  };
  Value value = clear;

  constexpr WeatherKind() = default;
  constexpr WeatherKind(Value v) : value(v) {}  // NOLINT: cases convert implicitly
  constexpr operator Value() const { return value; }

  static const std::array<WeatherKind, 15>& allCases();
  // Exact, case-sensitive case name; none for any other text.
  static std::optional<WeatherKind> fromRaw(std::string_view raw);
  std::string rawValue() const;
  std::string id() const { return rawValue(); }

  std::string title() const;
  // The symbol's name in the system symbol set.
  std::string symbol(bool isDay) const;
  bool isWet() const;
  bool hasCelestialGlyph() const;

  // Total: every code yields a kind. Wind of 38 km/h or more makes the clear
  // and cloudy kinds windy; 1.5 °C or less makes drizzle and rain sleet.
  static WeatherKind from(int code, std::optional<double> temperature, std::optional<double> windKmh);
  // The condition in words, from the code alone.
  static std::string describe(int code);
};

}  // namespace brisel

template <>
struct std::hash<brisel::WeatherKind> {
  std::size_t operator()(brisel::WeatherKind k) const noexcept { return static_cast<std::size_t>(k.value); }
};
