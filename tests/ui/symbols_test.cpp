#include <gtest/gtest.h>

#include <cairo.h>

#include "model/weather_kind.hpp"
#include "platform/ui/symbols/symbols.hpp"

namespace brisel::ui {
namespace {

TEST(Symbols, EveryNameTheWidgetsUseExists) {
  std::vector<std::string> names{"wifi.slash", "location.fill", "cloud.fill"};
  for (auto kind : WeatherKind::allCases())
    for (bool day : {true, false}) names.push_back(kind.symbol(day));
  for (const auto& n : names) EXPECT_TRUE(symbols::exists(n)) << n;
  EXPECT_EQ(symbols::names().size(), 20u);
  EXPECT_FALSE(symbols::exists("cloud.sun.bolt"));
}

TEST(Symbols, SizedByTheFontSize) {
  auto s12 = symbols::size("cloud.fill", 12), s24 = symbols::size("cloud.fill", 24);
  EXPECT_DOUBLE_EQ(s12.height, 14.4);
  EXPECT_DOUBLE_EQ(s24.width, 2 * s12.width);
  EXPECT_GT(symbols::size("cloud.sun.fill", 12).width, s12.width);  // wider artwork
}

// Counts the pixels of each of two colours in a symbol drawn at 4× 16 points.
struct Counts {
  int primary = 0, secondary = 0, other = 0;
};
Counts draw(const std::string& name, gfx::RGBA primary, gfx::RGBA secondary) {
  auto* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 80);
  auto* cr = cairo_create(s);
  cairo_scale(cr, 4, 4);
  symbols::draw(cr, name, {0, 0, 20, 20}, primary, secondary);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  Counts c;
  auto* data = cairo_image_surface_get_data(s);
  for (int i = 0; i < 80 * 80; ++i) {
    std::uint32_t v = reinterpret_cast<std::uint32_t*>(data)[i];
    if ((v >> 24) != 0xFF) continue;  // opaque pixels only: skip antialiased edges
    if (v == 0xFFFF0000) ++c.primary;
    else if (v == 0xFF0000FF) ++c.secondary;
    else ++c.other;
  }
  cairo_surface_destroy(s);
  return c;
}

TEST(Symbols, TwoLayersTakeTheirOwnColours) {
  const gfx::RGBA red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  for (const char* name : {"cloud.sun.fill", "cloud.rain.fill", "cloud.bolt.rain.fill", "cloud.moon.fill",
                           "moon.stars.fill", "wind", "wifi.slash"}) {
    SCOPED_TRACE(name);
    auto c = draw(name, red, blue);
    EXPECT_GT(c.primary, 40);
    EXPECT_GT(c.secondary, 10);
    EXPECT_EQ(c.other, 0);
  }
  auto mono = draw("cloud.fill", red, blue);
  EXPECT_GT(mono.primary, 100);
  EXPECT_EQ(mono.secondary, 0);
  EXPECT_EQ(draw("no.such.symbol", red, blue).primary, 0);
}

}  // namespace
}  // namespace brisel::ui
