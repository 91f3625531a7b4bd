// What laid-out views draw, seen through a recording and in pixels.
#include <gtest/gtest.h>

#include "platform/graphics/recording.hpp"
#include "platform/graphics/render.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/view.hpp"
#include "support/pixels.hpp"

namespace brisel::ui {
namespace {

using Kind = gfx::DrawOperation::Kind;

LaidOutNode lay(const View& v, gfx::Rect bounds = {0, 0, 100, 60}, Environment env = {}) {
  return layout(v, bounds, env);
}

std::vector<gfx::DrawOperation> record(const LaidOutNode& root) {
  gfx::Recording rec;
  draw(root, rec.context);
  return rec.operations();
}

const gfx::Color ink(gfx::RGBA{0, 0, 0, 1}, gfx::RGBA{1, 1, 1, 1});

TEST(DrawViews, RoundedRectanglesFillTheirFrameAndStrokeInsideIt) {
  auto root = lay(RoundedRectangle(8, {.fill = ink, .stroke = gfx::Color::rgb(1, 0, 0), .lineWidth = 2}).frame(40, 30),
                  {10, 10, 60, 50}, {.appearance = gfx::Appearance::dark});
  const gfx::Rect frame{10, 10, 40, 30};
  ASSERT_EQ(root.children.at(0).frame, frame);
  auto ops = record(root);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].kind, Kind::fill);
  EXPECT_EQ(ops[0].path, gfx::Path::roundedRect(frame, {8, 8}));
  EXPECT_EQ(ops[0].shading.color.resolved(gfx::Appearance::light), (gfx::RGBA{1, 1, 1, 1}));  // resolved for dark
  EXPECT_EQ(ops[1].kind, Kind::stroke);
  EXPECT_EQ(ops[1].path, gfx::Path::roundedRect(frame.insetBy(1, 1), {7, 7}));
  EXPECT_EQ(ops[1].style.lineWidth, 2);

  // In pixels the view covers exactly what the path covers.
  auto filled = lay(RoundedRectangle(8, {.fill = ink}).frame(40, 30), {10, 10, 60, 50});
  auto view = gfx::renderImage({80, 70}, 2, [&](gfx::GraphicsContext& ctx, gfx::Size) { draw(filled, ctx); });
  auto path = gfx::renderImage({80, 70}, 2, [&](gfx::GraphicsContext& ctx, gfx::Size) {
    ctx.fill(gfx::Path::roundedRect(frame, {8, 8}), gfx::RGBA{0, 0, 0, 1});
  });
  EXPECT_EQ(testing::difference(view, path).largest, 0);
  EXPECT_EQ(testing::pixelAt(view, 20, 20)[3], 0);  // outside the corner, in pixels at scale 2
  EXPECT_EQ(testing::pixelAt(view, 60, 50)[3], 255);
}

TEST(DrawViews, TextIsDrawnFromItsLayoutAtItsFrame) {
  auto root = lay(Text::verbatim("Innsbruck").color(ink).lineLimit(1).view().frame(30, 20, Alignment::leading()),
                  {0, 0, 100, 60}, {.appearance = gfx::Appearance::dark});
  const LaidOutNode& text = *root.find([](const LaidOutNode& n) { return n.type == "text"; }).at(0);
  auto ops = record(root);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].kind, Kind::text);
  EXPECT_EQ(ops[0].text.text(), "Innsbruck");
  EXPECT_TRUE(ops[0].text.isTruncated());
  EXPECT_EQ(ops[0].rect, text.frame);
  EXPECT_EQ(ops[0].shading.color.resolved(gfx::Appearance::light), (gfx::RGBA{1, 1, 1, 1}));
}

TEST(DrawViews, OpacityDrawsItsSubtreeAsOneLayerAndZeroDrawsNothing) {
  auto pair = ZStack(Alignment::center(), {Rectangle({.fill = ink}), Text::verbatim("x")});
  auto ops = record(lay(VStack(HorizontalAlignment::center, 0, {pair.opacity(0.3), pair.opacity(0)})));
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].kind, Kind::layer);
  EXPECT_DOUBLE_EQ(ops[0].state.opacity, 0.3);
  ASSERT_EQ(ops[0].operations.size(), 2u);
  EXPECT_EQ(ops[0].operations[0].kind, Kind::fill);
  EXPECT_EQ(ops[0].operations[1].kind, Kind::text);
}

TEST(DrawViews, CanvasesDrawInTheirOwnCoordinatesClippedToTheirFrame) {
  auto canvas = Canvas("probe", {}, [](gfx::GraphicsContext& ctx, gfx::Size size) {
    ctx.fill(gfx::Path::rect({0, 0, size.width, size.height}), ink);
  });
  auto root = lay(canvas.frame(30, 20).padding(5), {0, 0, 100, 60}, {.appearance = gfx::Appearance::dark});
  const gfx::Rect frame = root.children.at(0).children.at(0).frame;
  auto ops = record(root);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].path, gfx::Path::rect({0, 0, 30, 20}));
  EXPECT_EQ(ops[0].state.transform, gfx::AffineTransform::translation(frame.x, frame.y));
  EXPECT_EQ(ops[0].state.appearance, gfx::Appearance::dark);
  ASSERT_TRUE(ops[0].state.clip);
  EXPECT_EQ(ops[0].state.clip->at(0).path, gfx::Path::rect(frame));
}

TEST(DrawViews, SymbolsDrawTheirLayersInTheirFrame) {
  auto root =
      lay(Image::systemName("cloud.sun.fill").font(20).palette(ink, gfx::Color::rgb(1, 0.8, 0)), {0, 0, 100, 60});
  auto ops = record(root);
  ASSERT_EQ(ops.size(), 2u);  // the secondary layer, then the primary one
  for (const auto& layer : ops) {
    EXPECT_EQ(layer.kind, Kind::layer);
    ASSERT_TRUE(layer.state.clip);
    EXPECT_FALSE(layer.operations.empty());
  }
  auto none = record(lay(Image::systemName("no.such.symbol")));
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace brisel::ui
