/*
 * Turns a weather kind, a day flag and an optional wind speed into the plain numbers and colours
 * the sky is drawn from. SceneConfig::make picks a row of constants by the kind's enum value,
 * takes the sky colours from SkyPalette, then adjusts the tone, stars and motes for day or night
 * and lets a measured wind raise the row's own. The tables here are positional: they depend on the
 * order of the enum cases and of Row's fields, so a reordering on one side must be repeated on the
 * other.
 */
#include "scene/scene_config.hpp"

#include <algorithm>
#include <cmath>

namespace brisel {

// Listed in raw value order, the four day tones first and their night partners after them.
const std::array<CloudTone, 8>& CloudTone::allCases() {
  static const std::array<CloudTone, 8> all{bright, gray, dark, storm, night, nightGray, nightDark, nightStorm};
  return all;
}

// Accepts 0 to 7 and gives nullopt for other numbers. The range check must come before the cast,
// since colors() indexes its table with the value unchecked.
std::optional<CloudTone> CloudTone::fromRaw(int raw) {
  if (raw < 0 || raw > 7) return std::nullopt;
  return CloudTone(static_cast<Value>(raw));
}

// Entries follow the enum's raw values, day tones in the first two rows and night tones in the
// last two. A new tone needs an entry at its own index.
std::pair<std::uint32_t, std::uint32_t> CloudTone::colors() const {
  static constexpr std::pair<std::uint32_t, std::uint32_t> table[] = {
      {0xF2F5FA, 0xA4B0C2}, {0xA3AEBD, 0x5C6777}, {0x6A7483, 0x313946}, {0x434B58, 0x161A22},
      {0x4D5B76, 0x1A2437}, {0x343E50, 0x151C28}, {0x262E3B, 0x0F141C}, {0x1D232D, 0x090C11},
  };
  return table[rawValue()];
}

// Relies on each night tone lying four above its day tone: dark is 2 and becomes nightDark, 6. A
// night tone is returned as it is, so applying this twice does no harm.
CloudTone CloudTone::atNight() const { return rawValue() < 4 ? CloudTone(static_cast<Value>(rawValue() + 4)) : *this; }

namespace SkyPalette {
// The reference is to a function-local static, so it stays valid after the call. Several kinds
// share a palette, at night above all: overcast, drizzle and rain all get wetNight.
const std::vector<std::uint32_t>& colors(WeatherKind kind, bool isDay) {
  using V = std::vector<std::uint32_t>;
  static const V clearDay{0x081B36, 0x154172, 0x3A6896, 0x8DA3B9}, clearNight{0x020409, 0x070A0F, 0x0A1628, 0x16263E};
  static const V partlyDay{0x0C1F3C, 0x1D426C, 0x47698C, 0x8094A8}, partlyNight{0x04060B, 0x0A0F18, 0x0F1B2E, 0x1B2940};
  static const V overcastDay{0x19212C, 0x2B3543, 0x46505E, 0x606976}, wetNight{0x05070B, 0x0D1117, 0x151C26, 0x1E2633};
  static const V fogDay{0x2A323C, 0x4A5360, 0x6B7480, 0x8C949D}, fogNight{0x0E1218, 0x1A2029, 0x272E38, 0x363D48};
  static const V drizzleDay{0x17212D, 0x2A3747, 0x44515E, 0x5C6672};
  static const V rainDay{0x111923, 0x212E3E, 0x35424E, 0x4A5560};
  static const V heavyDay{0x0A1018, 0x17212D, 0x26313E, 0x36404B}, stormNight{0x020305, 0x07090D, 0x0D1117, 0x151A22};
  static const V icyDay{0x1B2735, 0x324558, 0x54677B, 0x7B8C9F}, wintryNight{0x0A111D, 0x15202F, 0x222D3F, 0x323E52};
  static const V snowDay{0x2A394E, 0x4A5C74, 0x74869F, 0xA3B1C2};
  static const V blizzardDay{0x3A4555, 0x5B6878, 0x7E8A99, 0xA6AFBA};
  static const V thunderDay{0x06080D, 0x111621, 0x1D2430, 0x2A313F};
  static const V hailDay{0x090C12, 0x161C27, 0x252D3A, 0x364050};
  // There is no default case; a value outside the listed kinds falls through to the clear sky
  // below.
  switch (kind.value) {
    case WeatherKind::clear:
    case WeatherKind::mostlyClear: return isDay ? clearDay : clearNight;
    case WeatherKind::partlyCloudy:
    case WeatherKind::windy: return isDay ? partlyDay : partlyNight;
    case WeatherKind::overcast: return isDay ? overcastDay : wetNight;
    case WeatherKind::fog: return isDay ? fogDay : fogNight;
    case WeatherKind::drizzle: return isDay ? drizzleDay : wetNight;
    case WeatherKind::rain: return isDay ? rainDay : wetNight;
    case WeatherKind::heavyRain: return isDay ? heavyDay : stormNight;
    case WeatherKind::freezingRain:
    case WeatherKind::sleet: return isDay ? icyDay : wintryNight;
    case WeatherKind::snow: return isDay ? snowDay : wintryNight;
    case WeatherKind::blizzard: return isDay ? blizzardDay : wintryNight;
    case WeatherKind::thunderstorm: return isDay ? thunderDay : stormNight;
    case WeatherKind::hail: return isDay ? hailDay : stormNight;
  }
  return isDay ? clearDay : clearNight;
}
}  // namespace SkyPalette

// Wind is left out, so two configs that differ by wind alone have the same identity although
// operator== tells them apart.
std::string SceneConfig::identity() const { return kind.rawValue() + "-" + (isDay ? "true" : "false"); }

namespace {
// The fields are filled by position from the table below, so a field added or moved here must be
// added or moved in each row.
struct Row {
  double cloudCover;
  CloudTone cloudTone;
  double cloudSpeed, deck, stars;
  bool milkyWay;
  double celestial, motes, rain;
  RainStyle rainStyle;
  double ice, snow;
  bool blizzard;
  double hail, lightning, fog, frost, wind, windStreaks, leaves;
};

// One row per kind, in the order of WeatherKind's cases.
constexpr Row rows[] = {
    // cover tone               speed deck  stars  milky  cel   motes rain  style              ice   snow  bliz   hail
    // light fog   frost wind  streak leaves
    {0.06, CloudTone::bright, 1, 0, 1, true, 1, 1, 0, RainStyle::rain, 0, 0, false, 0, 0, 0, 0, 0.1, 0, 0},  // clear
    {0.28, CloudTone::bright, 1, 0, 0.8, false, 1, 0.5, 0, RainStyle::rain, 0, 0, false, 0, 0, 0, 0, 0.1, 0,
     0},  // mostlyClear
    {0.55, CloudTone::bright, 1, 0, 0.45, false, 0.85, 0, 0, RainStyle::rain, 0, 0, false, 0, 0, 0, 0, 0.1, 0,
     0},  // partlyCloudy
    {1, CloudTone::gray, 1, 0.75, 0, false, 0.08, 0, 0, RainStyle::rain, 0,
     0, false,           0, 0,    0, 0,     0.1,  0, 0},  // overcast
    {0.35, CloudTone::gray, 0.5, 0, 0, false, 0.3, 0, 0, RainStyle::rain, 0, 0, false, 0, 0, 1, 0, 0.1, 0, 0},  // fog
    {0.5, CloudTone::bright, 2.4, 0, 0.4, false, 0.7, 0, 0, RainStyle::rain, 0, 0, false, 0, 0, 0, 0, 0.9, 1,
     1},  // windy
    {0.9, CloudTone::gray, 1, 0.55, 0,    false, 0,   0, 0.6, RainStyle::drizzle, 0,
     0,   false,           0, 0,    0.25, 0,     0.1, 0, 0},                                                  // drizzle
    {1, CloudTone::dark, 1, 0.8, 0, false, 0, 0, 0.75, RainStyle::rain, 0, 0, false, 0, 0, 0, 0, 0.2, 0, 0},  // rain
    {1, CloudTone::storm, 1, 1, 0, false, 0, 0, 1, RainStyle::heavy, 0, 0, false, 0, 0, 0.2, 0, 0.35, 0,
     0},  // heavyRain
    {1, CloudTone::dark, 1, 0.8, 0, false, 0,   0, 0.6, RainStyle::rain, 0.35,
     0, false,           0, 0,   0, 1,     0.1, 0, 0},  // freezingRain
    {1, CloudTone::gray, 1, 0.7, 0, false, 0,    0, 0.4, RainStyle::drizzle, 0.8,
     0, false,           0, 0,   0, 0.5,   0.25, 0, 0},  // sleet
    {0.9,  CloudTone::gray, 1, 0.5, 0,    false, 0,   0, 0, RainStyle::rain, 0,
     0.65, false,           0, 0,   0.12, 0,     0.1, 0, 0},  // snow
    {1, CloudTone::gray, 2, 0.8, 0, false, 0, 0, 0, RainStyle::rain, 0, 1, true, 0, 0, 0.45, 0.7, 1, 0.45,
     0},  // blizzard
    {1, CloudTone::storm, 1, 1, 0, false, 0, 0, 0.9, RainStyle::heavy, 0, 0, false, 0, 1, 0, 0, 0.5, 0,
     0},  // thunderstorm
    {1, CloudTone::storm, 1, 1, 0, false, 0, 0, 0.45, RainStyle::rain, 0, 0, false, 1, 0.6, 0, 0, 0.3, 0, 0},  // hail
};
// This catches a missing or surplus row, but not two rows in the wrong order.
static_assert(std::size(rows) == 15);
}  // namespace

// The kind's value is used as an index without a check, so it must lie in 0 to 14.
SceneConfig SceneConfig::make(WeatherKind kind, bool isDay, std::optional<double> windKmh) {
  const Row& r = rows[static_cast<int>(kind.value)];
  SceneConfig c{kind, isDay};
  c.sky = SkyPalette::colors(kind, isDay);
  c.cloudCover = r.cloudCover;
  // The rows hold day tones; at night overcast's gray becomes nightGray, which darkens both the
  // clouds and the deck coloured from it.
  c.cloudTone = isDay ? r.cloudTone : r.cloudTone.atNight();
  c.cloudSpeed = r.cloudSpeed;
  c.deck = r.deck;
  // Stars are zeroed by day while milkyWay is copied as it stands, so the flag means something
  // only together with stars above 0.
  c.stars = isDay ? 0 : r.stars;
  c.milkyWay = r.milkyWay;
  c.celestial = r.celestial;
  // Motes are the reverse of stars: they appear by day.
  c.motes = isDay ? r.motes : 0;
  c.rain = r.rain;
  c.rainStyle = r.rainStyle;
  c.ice = r.ice;
  c.snow = r.snow;
  c.blizzard = r.blizzard;
  c.hail = r.hail;
  c.lightning = r.lightning;
  c.fog = r.fog;
  c.frost = r.frost;
  c.wind = r.wind;
  // Maps 5 km/h to 0 and 60 km/h to 1, clamped at both ends: 32.5 gives 27.5 / 55 = 0.5. Without a
  // wind speed the row's value stands.
  if (windKmh) {
    double w = (*windKmh - 5) / 55;
    // Not-a-number fails every comparison, so it is caught first.
    if (std::isnan(w) || w < 0) w = 0;
    if (w > 1) w = 1;
    // The row's wind is a floor, so a blizzard keeps its 1 in a reported calm, while clear weather
    // rises from 0.1 to 0.5 at 32.5 km/h.
    c.wind = std::max(w, r.wind);
  }
  c.windStreaks = r.windStreaks;
  c.leaves = r.leaves;
  return c;
}

}  // namespace brisel
