/*
 * Checks the symbol set at three depths: by name and size, by the pixels a drawn symbol leaves,
 * and by the operations a recording context collects. The local draw helper rasterises a symbol
 * and sorts its opaque pixels by colour, so it needs pure red for the primary layer and pure blue
 * for the secondary. The recording test looks at what a bitmap cannot show, such as layer opacity
 * and blend modes. The last test goes through the view and its layout instead of calling the
 * symbol functions directly.
 */
#include <gtest/gtest.h>

#include "model/weather_kind.hpp"
#include "platform/graphics/recording.hpp"
#include "platform/graphics/render.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/symbols/symbols.hpp"
#include "platform/ui/view.hpp"

namespace brisel::ui {
namespace {

TEST(Symbols, EveryNameTheWidgetsUseExists) {
  std::vector<std::string> names{"wifi.slash", "location.fill", "cloud.fill"};
  // And the host application's controls.
  for (const char* n :
       {"plus", "xmark", "magnifyingglass", "arrow.clockwise", "chevron.up", "chevron.down", "checkmark"})
    names.push_back(n);
  // Both day and night variants are asked for, since a kind may map to a different symbol for
  // each.
  for (auto kind : WeatherKind::allCases())
    for (bool day : {true, false}) names.push_back(kind.symbol(day));
  for (const auto& n : names) EXPECT_TRUE(symbols::exists(n)) << n;
  EXPECT_EQ(symbols::names().size(), 27u);
  EXPECT_FALSE(symbols::exists("cloud.sun.bolt"));
}

TEST(Symbols, SizedByTheFontSize) {
  // Height is 1.2 times the font size, so 12 gives 14.4, and doubling the font size doubles the
  // width.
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
  // A 20-point square at scale 4 gives 80 by 80 pixels, which the minimum counts in the tests
  // below are set against.
  auto image = gfx::renderImage({20, 20}, 4, [&](gfx::GraphicsContext& ctx, gfx::Size) {
    symbols::draw(ctx, name, {0, 0, 20, 20}, primary, secondary);
  });
  Counts c;
  auto bytes = image.rgbaBytes();
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    if (bytes[i + 3] != 0xFF) continue;  // opaque pixels only: skip antialiased edges
    if (bytes[i] == 0xFF && bytes[i + 1] == 0 && bytes[i + 2] == 0)
      ++c.primary;
    else if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 0xFF)
      ++c.secondary;
    else
      ++c.other;
  }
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
    // No opaque pixel may blend the two colours. An overlap without a clean edge would show up
    // here as purple.
    EXPECT_EQ(c.other, 0);
  }
  auto mono = draw("cloud.fill", red, blue);
  EXPECT_GT(mono.primary, 100);
  EXPECT_EQ(mono.secondary, 0);
  // An unknown name draws nothing and must not fail.
  EXPECT_EQ(draw("no.such.symbol", red, blue).primary, 0);
}

TEST(Symbols, EachLayerIsOnePictureWithTheLayersOpacityAndAGapCutForThePrimary) {
  gfx::Recording rec;
  // The two alphas differ so that each layer's opacity can be told apart in the recording.
  symbols::draw(rec.context, "cloud.rain.fill", {0, 0, 24, 24}, {1, 1, 1, 0.8}, {0, 0, 1, 0.5});
  const auto& ops = rec.operations();
  ASSERT_EQ(ops.size(), 2u);
  const auto& secondary = ops[0];
  ASSERT_EQ(secondary.kind, gfx::DrawOperation::Kind::layer);
  // The alpha sits on the layer while its shapes are drawn opaque. Two overlapping shapes drawn at
  // 0.5 each would reach 0.75 where they cross.
  EXPECT_EQ(secondary.state.opacity, 0.5);
  // Drops drawn opaque in the layer, then the cloud (grown by the gap) erased.
  ASSERT_FALSE(secondary.operations.empty());
  EXPECT_EQ(secondary.operations.front().shading.color.resolved(gfx::Appearance::light), (gfx::RGBA{0, 0, 1, 1}));
  // This blend mode erases what lies beneath it, and inside a layer that is only the layer's own
  // drops, not the background.
  EXPECT_EQ(secondary.operations.back().state.blendMode, gfx::BlendMode::destinationOut);
  EXPECT_EQ(ops[1].state.opacity, 0.8);
  for (const auto& op : ops[1].operations) EXPECT_EQ(op.state.blendMode, gfx::BlendMode::normal);
  // The shapes are the symbol's own paths, drawn in its design grid.
  const symbols::Symbol* cloud = symbols::find("cloud.rain.fill");
  ASSERT_NE(cloud, nullptr);
  EXPECT_EQ(ops[1].operations.front().path, cloud->shapes.front().path);
  EXPECT_EQ(symbols::find("no.such.symbol"), nullptr);

  gfx::Recording mono;
  symbols::draw(mono.context, "cloud.fill", {0, 0, 24, 24}, {1, 1, 1, 1}, {1, 1, 1, 1});
  EXPECT_EQ(mono.operations().size(), 1u);  // no secondary shapes, no secondary layer
}

TEST(Symbols, AHeavierWeightDrawsAHeavierSymbol) {
  // Through the view, as the city header asks for its semibold arrow.
  auto ink = [](gfx::FontWeight weight) {
    auto root =
        layout(Image::systemName("location.fill").font(10, weight).monochrome(gfx::Color::black()), {0, 0, 20, 20});
    auto image =
        gfx::renderImage({20, 20}, 4, [&](gfx::GraphicsContext& ctx, gfx::Size) { brisel::ui::draw(root, ctx); });
    long sum = 0;
    auto bytes = image.rgbaBytes();
    // Summing alpha from byte 3 of each pixel weighs edges by their coverage: a half-covered pixel
    // adds about 128, so slightly thicker strokes still register.
    for (std::size_t i = 3; i < bytes.size(); i += 4) sum += bytes[i];
    return double(sum);
  };
  const double light = ink(gfx::FontWeight::light), regular = ink(gfx::FontWeight::regular),
               semibold = ink(gfx::FontWeight::semibold), black = ink(gfx::FontWeight::black);
  EXPECT_LT(light, regular);
  // Semibold needs a clear margin: if regular sums to 100000, semibold must exceed 108000. The
  // other weights need only be in order.
  EXPECT_GT(semibold, regular * 1.08);
  EXPECT_GT(black, semibold);
}

}  // namespace
}  // namespace brisel::ui
