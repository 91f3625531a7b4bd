#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/recording.hpp"
#include "platform/graphics/render.hpp"
#include "platform/ui/contrast.hpp"
#include "platform/ui/render.hpp"
#include "platform/ui/view.hpp"

namespace brisel::ui {
namespace {

TEST(Contrast, RatioOfTwoColours) {
  struct Case {
    gfx::RGBA a, b;
    double ratio;
  } cases[] = {
      {{1, 1, 1, 1}, {0, 0, 0, 1}, 21},
      {{0, 0, 0, 1}, {1, 1, 1, 1}, 21},
      {{0.5, 0.2, 0.9, 1}, {0.5, 0.2, 0.9, 1}, 1},
      {{1, 1, 1, 1}, {0x76 / 255.0, 0x76 / 255.0, 0x76 / 255.0, 1}, 4.54},
  };
  for (const auto& c : cases) EXPECT_NEAR(contrast::ratio(c.a, c.b), c.ratio, 0.01);
}

gfx::Font font(double size) {
  gfx::Font f;
  f.family = "Noto Sans";
  f.size = size;
  return f;
}

// A muted line and a large number over a flat sky of `sky`.
RenderedWidget over(gfx::RGBA sky) {
  auto content = VStack(HorizontalAlignment::leading, 4,
                        {Text::verbatim("H 17°  L 8°").font(font(9)).color(gfx::Color::white(0.62)),
                         Text::verbatim("17").font(font(50)).color(gfx::Color::white()), Spacer()});
  return renderWidget(content.containerBackground(Rectangle({.fill = sky})),
                      {WidgetFamily::systemSmall, RenderingMode::fullColor, gfx::Appearance::light});
}

const contrast::Measurement* find(const std::vector<contrast::Measurement>& all, const std::string& what) {
  for (const auto& m : all)
    if (m.what == what) return &m;
  return nullptr;
}

TEST(Contrast, APaleSkyGetsAShadeUnderEachTextThatNeedsOne) {
  auto pale = over({0.86, 0.89, 0.93, 1});
  auto all = contrast::measure(pale);
  auto* label = find(all, "H 17°  L 8°");
  auto* number = find(all, "17");
  ASSERT_TRUE(label && number);
  EXPECT_LT(label->before, 2);
  EXPECT_EQ(label->target, 4.5);
  EXPECT_EQ(number->target, 3);  // a large number
  for (const auto* m : {label, number}) {
    SCOPED_TRACE(m->what);
    EXPECT_GT(m->shade, 0);
    EXPECT_LE(m->shade, 0.75);
    EXPECT_GE(m->after, m->target);
  }
  // The shades are in the tree dump, and drawn before the content.
  ASSERT_EQ(pale.shades.size(), 2u);
  EXPECT_EQ(pale.tree()["shades"][0]["for"], "H 17°  L 8°");
  EXPECT_TRUE(pale.shades[0].rect.x <= label->frame.x && pale.shades[0].rect.maxX() >= label->frame.maxX());
}

// A dark sky with light columns over the first `lightShare` of the width
// of `frame`: stars and sparkles up to a tenth of the pixels behind a text
// do not count, more than that do.
TEST(Contrast, TheLightestTenthOfThePixelsBehindATextDoesNotCount) {
  const auto label = [] { return View(Text::verbatim("Partly cloudy").font(font(12)).color(gfx::Color::white())); };
  const Environment small{WidgetFamily::systemSmall, RenderingMode::fullColor, gfx::Appearance::light};
  const gfx::RGBA dark{0.08, 0.1, 0.16, 1}, light{0.95, 0.95, 0.9, 1};
  const gfx::Rect frame =
      contrast::measure(renderWidget(label().containerBackground(Rectangle({.fill = dark})), small)).front().frame;
  struct Case {
    double lightShare;
    bool counted;
  } cases[] = {{0, false}, {0.05, false}, {0.3, true}, {1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lightShare);
    // Columns one point wide, spread over the frame, each on whole pixels.
    const auto sky = ui::Canvas("sky", {}, [&](gfx::GraphicsContext& g, gfx::Size size) {
      g.fill(gfx::Path::rect({0, 0, size.width, size.height}), dark);
      const int columns = int(std::floor(frame.width)), lit = int(std::round(columns * c.lightShare));
      for (int i = 0; i < lit; ++i) {
        const double x = std::floor(frame.x) + std::floor(double(i) * columns / std::max(lit, 1));
        g.fill(gfx::Path::rect({x, 0, 1, size.height}), light);
      }
    });
    const auto all = contrast::measure(renderWidget(label().containerBackground(sky), small));
    ASSERT_EQ(all.size(), 1u);
    if (c.counted)
      EXPECT_LT(all[0].before, 1.2);
    else
      EXPECT_GT(all[0].before, 10);
  }
}

TEST(Contrast, ADarkSkyGetsNoShade) {
  auto dark = over({0.05, 0.07, 0.16, 1});
  EXPECT_TRUE(dark.shades.empty());
  EXPECT_TRUE(dark.tree()["shades"].empty());
  for (const auto& m : contrast::measure(dark)) EXPECT_GE(m.before, m.target) << m.what;
}

TEST(Contrast, TheShadeIsOneSoftPictureOfBlack) {
  ContrastShade shade{"x", {10, 10, 40, 12}, 6, 0.5};
  gfx::Recording rec;
  shade.draw(rec.context);
  auto ops = rec.operations();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].kind, gfx::DrawOperation::Kind::image);
  // Its full strength covers the rectangle, and it fades out beyond it.
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    auto image = gfx::renderImage({60, 40}, scale, [&](gfx::GraphicsContext& g, gfx::Size) { shade.draw(g); });
    auto bytes = image.rgbaBytes();
    auto alpha = [&](double x, double y) {
      const auto px = std::size_t(x * scale), py = std::size_t(y * scale);
      return bytes[(py * std::size_t(image.pixelWidth()) + px) * 4 + 3] / 255.0;
    };
    EXPECT_NEAR(alpha(30, 16), 0.5, 0.01);
    EXPECT_NEAR(alpha(11, 11), 0.5, 0.01);
    EXPECT_LT(alpha(6, 16), 0.5);
    EXPECT_GT(alpha(6, 16), 0);
    EXPECT_EQ(alpha(2, 2), 0);
  }
}

// Shades of neighbouring lines overlap in their fades and may overlap in
// full: where they do the sky takes the strongest, never the two together.
TEST(Contrast, OverlappingShadesDarkenOnce) {
  const std::vector<ContrastShade> shades{{"a", {10, 10, 40, 12}, 6, 0.5}, {"b", {10, 16, 40, 12}, 6, 0.3}};
  auto image = gfx::renderImage({60, 50}, 2, [&](gfx::GraphicsContext& g, gfx::Size) {
    g.fill(gfx::Path::rect({0, 0, 60, 50}), gfx::RGBA{1, 1, 1, 1});
    drawShades(g, shades);
  });
  auto bytes = image.rgbaBytes();
  auto grey = [&](int x, int y) { return bytes[(std::size_t(y) * 2 * 120 + std::size_t(x) * 2) * 4] / 255.0; };
  EXPECT_NEAR(grey(30, 19), 0.5, 0.01);  // in both: the stronger alone
  EXPECT_NEAR(grey(30, 12), 0.5, 0.01);  // in the first only
  EXPECT_NEAR(grey(30, 26), 0.7, 0.01);  // in the second only
  EXPECT_EQ(grey(2, 2), 1);
  EXPECT_EQ(bytes[3], 255);  // the sky stays opaque
}

}  // namespace
}  // namespace brisel::ui
