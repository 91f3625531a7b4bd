#include "bar/glyphs.hpp"

namespace brisel::bar {
namespace {

struct Pair {
  const char* day;
  const char* night;
};

// By WeatherKind case order. Emoji without a variation selector: the bar's
// font picks the presentation, and terminals measure the width right.
constexpr Pair kEmoji[] = {
    {"☀", "🌙"},        // clear
    {"🌤", "🌙"},     // mostlyClear
    {"⛅", "☁"},        // partlyCloudy
    {"☁", "☁"},        // overcast
    {"🌫", "🌫"},  // fog
    {"🌬", "🌬"},  // windy
    {"🌦", "🌧"},  // drizzle
    {"🌧", "🌧"},  // rain
    {"☔", "☔"},        // heavyRain
    {"🌧", "🌧"},  // freezingRain
    {"🌨", "🌨"},  // sleet
    {"🌨", "🌨"},  // snow
    {"❄", "❄"},        // blizzard
    {"⛈", "⛈"},        // thunderstorm
    {"🧊", "🧊"},  // hail
};

// Nerd Fonts' weather set (nf-weather-*).
constexpr Pair kNerd[] = {
    {"\ue30d", "\ue32b"},  // day_sunny, night_clear
    {"\ue30c", "\ue379"},  // day_sunny_overcast, night_alt_partly_cloudy
    {"\ue302", "\ue37e"},  // day_cloudy, night_alt_cloudy
    {"\ue312", "\ue312"},  // cloudy
    {"\ue303", "\ue346"},  // day_fog, night_fog
    {"\ue34b", "\ue34b"},  // strong_wind
    {"\ue30b", "\ue328"},  // day_sprinkle, night_alt_sprinkle
    {"\ue318", "\ue318"},  // rain
    {"\ue317", "\ue317"},  // rain_wind
    {"\ue316", "\ue316"},  // rain_mix
    {"\ue3ad", "\ue3ad"},  // sleet
    {"\ue31a", "\ue31a"},  // snow
    {"\ue35e", "\ue35e"},  // snow_wind
    {"\ue31d", "\ue31d"},  // thunderstorm
    {"\ue314", "\ue314"},  // hail
};

static_assert(std::size(kEmoji) == 15 && std::size(kNerd) == 15, "one pair per weather kind");

}  // namespace

std::optional<Icons> iconsFromRaw(std::string_view raw) {
  if (raw == "emoji") return Icons::emoji;
  if (raw == "nerd") return Icons::nerd;
  if (raw == "none") return Icons::none;
  return std::nullopt;
}

std::string glyph(WeatherKind kind, bool isDay, Icons icons) {
  if (icons == Icons::none) return "";
  const Pair& pair = (icons == Icons::emoji ? kEmoji : kNerd)[static_cast<int>(kind.value)];
  return isDay ? pair.day : pair.night;
}

std::string unavailableGlyph(Icons icons) {
  switch (icons) {
    case Icons::emoji: return "☁";
    case Icons::nerd: return "\ue33d";  // nf-weather-cloud
    case Icons::none: break;
  }
  return "";
}

}  // namespace brisel::bar
