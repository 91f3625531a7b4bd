#include "model/weather_kind.hpp"

#include "platform/foundation/localization.hpp"

namespace brisel {
namespace {

struct KindInfo {
  const char* raw;
  const char* title;
  const char* daySymbol;
  const char* nightSymbol;
};

constexpr KindInfo kInfo[15] = {
    {"clear", N_("Clear"), "sun.max.fill", "moon.stars.fill"},
    {"mostlyClear", N_("Mostly Clear"), "sun.min.fill", "moon.fill"},
    {"partlyCloudy", N_("Partly Cloudy"), "cloud.sun.fill", "cloud.moon.fill"},
    {"overcast", N_("Overcast"), "cloud.fill", "cloud.fill"},
    {"fog", N_("Fog"), "cloud.fog.fill", "cloud.fog.fill"},
    {"windy", N_("Windy"), "wind", "wind"},
    {"drizzle", N_("Drizzle"), "cloud.drizzle.fill", "cloud.drizzle.fill"},
    {"rain", N_("Rain"), "cloud.rain.fill", "cloud.moon.rain.fill"},
    {"heavyRain", N_("Heavy Rain"), "cloud.heavyrain.fill", "cloud.heavyrain.fill"},
    {"freezingRain", N_("Freezing Rain"), "cloud.sleet.fill", "cloud.sleet.fill"},
    {"sleet", N_("Sleet"), "cloud.sleet.fill", "cloud.sleet.fill"},
    {"snow", N_("Snow"), "cloud.snow.fill", "cloud.snow.fill"},
    {"blizzard", N_("Blizzard"), "wind.snow", "wind.snow"},
    {"thunderstorm", N_("Thunderstorm"), "cloud.bolt.rain.fill", "cloud.bolt.rain.fill"},
    {"hail", N_("Hail"), "cloud.hail.fill", "cloud.hail.fill"},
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
std::string WeatherKind::title() const { return platform::localized(kInfo[value].title); }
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
    case 0: return platform::localized("Clear sky");
    case 1: return platform::localized("Mainly clear");
    case 2: return platform::localized("Partly cloudy");
    case 3: return platform::localized("Overcast");
    case 45: return platform::localized("Fog");
    case 48: return platform::localized("Rime fog");
    case 51: return platform::localized("Light drizzle");
    case 53: return platform::localized("Drizzle");
    case 55: return platform::localized("Dense drizzle");
    case 56: return platform::localized("Light freezing drizzle");
    case 57: return platform::localized("Freezing drizzle");
    case 61: return platform::localized("Light rain");
    case 63: return platform::localized("Rain");
    case 65: return platform::localized("Heavy rain");
    case 66: return platform::localized("Light freezing rain");
    case 67: return platform::localized("Freezing rain");
    case 71: return platform::localized("Light snow");
    case 73: return platform::localized("Snow");
    case 75: return platform::localized("Heavy snow");
    case 77: return platform::localized("Snow grains");
    case 80: return platform::localized("Light showers");
    case 81: return platform::localized("Showers");
    case 82: return platform::localized("Violent showers");
    case 85: return platform::localized("Snow showers");
    case 86: return platform::localized("Heavy snow showers");
    case 95: return platform::localized("Thunderstorm");
    case 96: return platform::localized("Thunderstorm with hail");
    case 99: return platform::localized("Severe thunderstorm, hail");
    default: return platform::localized("Unsettled");
  }
}

}  // namespace brisel
