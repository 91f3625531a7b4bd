/*
 * Checks colours at two levels: the roles a `Palette` hands out per rendering mode, and how a
 * `WeatherGlyph` spreads two given colours over its symbol. Palette colours are compared directly,
 * while glyphs are rendered first and read from the symbol node's attributes.
 */
#include <gtest/gtest.h>

#include "design/glyph.hpp"
#include "view_support.hpp"
#include "views/palette.hpp"

namespace brisel {
namespace {

using namespace viewtest;
using ui::RenderingMode;

TEST(Palette, RolesPerRenderingMode) {
  struct Case {
    RenderingMode mode;
    bool full;
    const char *foreground, *muted, *highlight;
  } cases[] = {
      {RenderingMode::fullColor, true, "#FFFFFFFF", "#FFFFFF9E", "#F5CC1AFF"},  // signal, dark variant
      {RenderingMode::accented, false, "#FFFFFFFF", "#FFFFFF8C", "#FFFFFFFF"},
      {RenderingMode::vibrant, false, "#FFFFFFFF", "#FFFFFF8C", "#FFFFFFFF"},
  };
  for (const auto& c : cases) {
    Palette p{c.mode};
    // A colour can differ between light and dark, so one appearance is fixed before comparing hex
    // values.
    auto dark = gfx::Appearance::dark;
    EXPECT_EQ(p.isFullColor(), c.full);
    EXPECT_EQ(p.foreground().resolved(dark).hexString(), c.foreground);
    EXPECT_EQ(p.muted().resolved(dark).hexString(), c.muted);
    EXPECT_EQ(p.highlight().resolved(dark).hexString(), c.highlight);
  }
  // Compared unresolved, so the highlight has to be the signal colour itself and not just match it
  // in dark.
  EXPECT_EQ(Palette{RenderingMode::fullColor}.highlight(), V3::signal());
}

// The reference points into the tree of `w`, so `w` has to outlive it.
const ui::LaidOutNode& symbolOf(const ui::RenderedWidget& w) { return *ofType(w.root, "symbol").at(0); }

TEST(WeatherGlyph, ColouringPerKind) {
  // Pure red and pure blue make the source readable from the hex value: FF0000 came from the ink,
  // 0000FF from the accent. The last two digits are the opacity, 8C about 55 % and 73 about 45 %.
  const auto ink = gfx::Color::rgb(1, 0, 0), accent = gfx::Color::rgb(0, 0, 1);
  struct Case {
    WeatherKind kind;
    bool isDay;
    const char* symbol;
    const char* primary;
    const char* secondary;  // nullptr: one colour
  } cases[] = {
      {WeatherKind::clear, true, "sun.max.fill", "#0000FFFF", nullptr},
      {WeatherKind::clear, false, "moon.stars.fill", "#FF0000FF", nullptr},
      {WeatherKind::mostlyClear, true, "sun.min.fill", "#0000FFFF", nullptr},
      {WeatherKind::partlyCloudy, true, "cloud.sun.fill", "#FF0000FF", "#0000FFFF"},
      {WeatherKind::partlyCloudy, false, "cloud.moon.fill", "#FF0000FF", "#FF00008C"},
      {WeatherKind::thunderstorm, true, "cloud.bolt.rain.fill", "#FF0000FF", "#0000FFFF"},
      {WeatherKind::thunderstorm, false, "cloud.bolt.rain.fill", "#FF0000FF", "#0000FFFF"},
      {WeatherKind::rain, false, "cloud.moon.rain.fill", "#FF0000FF", "#FF000073"},
      {WeatherKind::snow, true, "cloud.snow.fill", "#FF0000FF", "#FF000073"},
      {WeatherKind::windy, true, "wind", "#FF0000FF", "#FF000073"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind.rawValue() + (c.isDay ? " day" : " night"));
    auto w = render(WeatherGlyph{c.kind, c.isDay, 12, ink, accent}, ui::WidgetFamily::systemSmall);
    const auto& s = symbolOf(w);
    EXPECT_EQ(s.attributes["symbol"], c.symbol);
    EXPECT_EQ(s.attributes["color"], c.primary);
    // A second colour goes with palette rendering; without one the symbol has to be monochrome.
    if (c.secondary) {
      EXPECT_EQ(s.attributes["rendering"], "palette");
      EXPECT_EQ(s.attributes["secondaryColor"], c.secondary);
    } else {
      EXPECT_EQ(s.attributes["rendering"], "monochrome");
    }
  }
}

TEST(WeatherGlyph, DefaultsToSixteenPointsInkAndSignal) {
  WeatherGlyph g{WeatherKind::partlyCloudy, true};
  EXPECT_EQ(g.size, 16);
  EXPECT_EQ(g.ink, V3::ink());
  EXPECT_EQ(g.accent, V3::signal());
  auto w = render(g, ui::WidgetFamily::systemSmall);
  EXPECT_EQ(symbolOf(w).attributes["font"], "System-Regular 16");
  // The symbol's line box is 1.2 times its size, here 19.2 points.
  EXPECT_DOUBLE_EQ(symbolOf(w).frame.height, 16 * 1.2);
}

}  // namespace
}  // namespace brisel
