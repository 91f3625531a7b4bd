// The flat record the sky scene is drawn from: intensities, flags, cloud tone,
// rain style and sky colours, made from a weather kind, day flag and wind.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/weather_kind.hpp"

namespace brisel {

struct CloudTone {
  enum Value : int {
    bright = 0,
    gray = 1,
    dark = 2,
    storm = 3,
    night = 4,
    nightGray = 5,
    nightDark = 6,
    nightStorm = 7
  };
  Value value = bright;

  constexpr CloudTone() = default;
  constexpr CloudTone(Value v) : value(v) {}  // NOLINT: cases convert implicitly
  constexpr operator Value() const { return value; }

  static const std::array<CloudTone, 8>& allCases();
  static std::optional<CloudTone> fromRaw(int raw);
  int rawValue() const { return static_cast<int>(value); }
  // (top, bottom) as 0xRRGGBB: the sunlit crown and the shaded base of a cloud.
  std::pair<std::uint32_t, std::uint32_t> colors() const;
  // The night tone of a day tone; night tones stay as they are.
  CloudTone atNight() const;
};

enum class RainStyle { drizzle, rain, heavy };

namespace SkyPalette {
// Four 0xRRGGBB colours, top edge first.
const std::vector<std::uint32_t>& colors(WeatherKind kind, bool isDay);
}  // namespace SkyPalette

struct SceneConfig {
  WeatherKind kind;
  bool isDay;
  std::vector<std::uint32_t> sky{};
  double cloudCover = 0;
  CloudTone cloudTone = CloudTone::bright;
  double cloudSpeed = 1;
  double deck = 0;
  double stars = 0;
  bool milkyWay = false;
  double celestial = 0;
  double motes = 0;
  double rain = 0;
  RainStyle rainStyle = RainStyle::rain;
  double ice = 0;
  double snow = 0;
  bool blizzard = false;
  double hail = 0;
  double lightning = 0;
  double fog = 0;
  double frost = 0;
  double wind = 0.1;
  double windStreaks = 0;
  double leaves = 0;

  // The kind's raw value, "-", then "true" or "false" for the day flag.
  std::string identity() const;
  bool operator==(const SceneConfig&) const = default;

  static SceneConfig make(WeatherKind kind, bool isDay, std::optional<double> windKmh = std::nullopt);
};

}  // namespace brisel

template <>
struct std::hash<brisel::CloudTone> {
  std::size_t operator()(brisel::CloudTone t) const noexcept { return static_cast<std::size_t>(t.value); }
};
