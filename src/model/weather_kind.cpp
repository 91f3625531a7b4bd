#include "model/weather_kind.hpp"

namespace brisel {
namespace {

struct KindInfo {
  const char* raw;
  const char* title;
  const char* daySymbol;
  const char* nightSymbol;
};

constexpr KindInfo kInfo[15] = {
    {"clear", "Clear", "sun.max.fill", "moon.stars.fill"},
    {"mostlyClear", "Mostly Clear", "sun.min.fill", "moon.fill"},
    {"partlyCloudy", "Partly Cloudy", "cloud.sun.fill", "cloud.moon.fill"},
    {"overcast", "Overcast", "cloud.fill", "cloud.fill"},
    {"fog", "Fog", "cloud.fog.fill", "cloud.fog.fill"},
    {"windy", "Windy", "wind", "wind"},
    {"drizzle", "Drizzle", "cloud.drizzle.fill", "cloud.drizzle.fill"},
    {"rain", "Rain", "cloud.rain.fill", "cloud.moon.rain.fill"},
    {"heavyRain", "Heavy Rain", "cloud.heavyrain.fill", "cloud.heavyrain.fill"},
    {"freezingRain", "Freezing Rain", "cloud.sleet.fill", "cloud.sleet.fill"},
    {"sleet", "Sleet", "cloud.sleet.fill", "cloud.sleet.fill"},
    {"snow", "Snow", "cloud.snow.fill", "cloud.snow.fill"},
    {"blizzard", "Blizzard", "wind.snow", "wind.snow"},
    {"thunderstorm", "Thunderstorm", "cloud.bolt.rain.fill", "cloud.bolt.rain.fill"},
    {"hail", "Hail", "cloud.hail.fill", "cloud.hail.fill"},
};

}  // namespace

const std::array<WeatherKind, 15>& WeatherKind::allCases() {
  static const std::array<WeatherKind, 15> all = [] {
    std::array<WeatherKind, 15> a{};
    for (int i = 0; i < 15; ++i) a[static_cast<std::size_t>(i)] = WeatherKind(static_cast<Value>(i));
    return a;
  }();
  return all;
}

std::optional<WeatherKind> WeatherKind::fromRaw(std::string_view raw) {
  for (int i = 0; i < 15; ++i)
    if (raw == kInfo[i].raw) return WeatherKind(static_cast<Value>(i));
  return std::nullopt;
}

std::string WeatherKind::rawValue() const { return kInfo[value].raw; }
std::string WeatherKind::title() const { return kInfo[value].title; }
std::string WeatherKind::symbol(bool isDay) const { return isDay ? kInfo[value].daySymbol : kInfo[value].nightSymbol; }
bool WeatherKind::isWet() const { return (0x67C0 >> value) & 1; }
bool WeatherKind::hasCelestialGlyph() const { return value <= partlyCloudy; }

WeatherKind WeatherKind::from(int code, std::optional<double> temperature, std::optional<double> windKmh) {
  // Comparisons with NaN are false, so a NaN input keeps the base kind.
  auto windRule = [&](WeatherKind base) { return windKmh && *windKmh >= 38.0 ? WeatherKind(windy) : base; };
  auto coldRule = [&](WeatherKind base) { return temperature && *temperature <= 1.5 ? WeatherKind(sleet) : base; };
  switch (code) {
    case 0: return windRule(clear);
    case 1: return windRule(mostlyClear);
    case 3: return windRule(overcast);
    case 45:
    case 48: return fog;
    case 51:
    case 53:
    case 55: return coldRule(drizzle);
    case 61:
    case 63:
    case 80:
    case 81: return coldRule(rain);
    case 65:
    case 82: return coldRule(heavyRain);
    case 56:
    case 57:
    case 66:
    case 67: return freezingRain;
    case 71:
    case 73:
    case 77:
    case 85: return snow;
    case 75:
    case 86: return blizzard;
    case 95: return thunderstorm;
    case 96:
    case 99: return hail;
    default: return windRule(partlyCloudy);
  }
}

std::string WeatherKind::describe(int code) {
  switch (code) {
    case 0: return "Clear sky";
    case 1: return "Mainly clear";
    case 2: return "Partly cloudy";
    case 3: return "Overcast";
    case 45: return "Fog";
    case 48: return "Rime fog";
    case 51: return "Light drizzle";
    case 53: return "Drizzle";
    case 55: return "Dense drizzle";
    case 56: return "Light freezing drizzle";
    case 57: return "Freezing drizzle";
    case 61: return "Light rain";
    case 63: return "Rain";
    case 65: return "Heavy rain";
    case 66: return "Light freezing rain";
    case 67: return "Freezing rain";
    case 71: return "Light snow";
    case 73: return "Snow";
    case 75: return "Heavy snow";
    case 77: return "Snow grains";
    case 80: return "Light showers";
    case 81: return "Showers";
    case 82: return "Violent showers";
    case 85: return "Snow showers";
    case 86: return "Heavy snow showers";
    case 95: return "Thunderstorm";
    case 96: return "Thunderstorm with hail";
    case 99: return "Severe thunderstorm, hail";
    default: return "Unsettled";
  }
}

}  // namespace brisel
