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
    EXPECT_GT(m->halo, 0);
    EXPECT_LE(m->halo, 0.6);
    EXPECT_GE(m->after, m->target);
  }
  // The muted line needs more than the large number.
  EXPECT_GT(label->halo, number->halo);
  // Each text's help is in the tree dump, and the layer is drawn before the content.
  ASSERT_EQ(pale.shades.size(), 2u);
  const auto shade = pale.tree()["shades"][0];
  EXPECT_EQ(shade["for"], "H 17°  L 8°");
  EXPECT_EQ(shade["halo"], std::round(label->halo * 1000) / 1000);
  EXPECT_EQ(shade["band"], label->band > 0);
  EXPECT_EQ(pale.shades[0].frame, label->frame);
}

// The opacity of black under the text, found outright, against the least
// one found by trying every step: exact for opaque ink, and within a step
// or two for ink that lets the sky through.
TEST(Contrast, TheDarkeningAgreesWithASearchOverEveryOpacity) {
  auto search = [](double sky, const gfx::RGBA& ink, double target) {
    const double grey = sky <= 0.0031308 ? 12.92 * sky : 1.055 * std::pow(sky, 1 / 2.4) - 0.055;
    for (int i = 0; i <= 10000; ++i) {
      const double s = grey * (1 - i / 10000.0), a = ink.alpha;
      const gfx::RGBA text{ink.red * a + s * (1 - a), ink.green * a + s * (1 - a), ink.blue * a + s * (1 - a), 1};
      if (contrast::ratio(text, {s, s, s, 1}) >= target) return i / 10000.0;
    }
    return 1.0;
  };
  struct Case {
    double sky;
    gfx::RGBA ink;
    double target, tolerance;
  } cases[] = {
      {0.8, {1, 1, 1, 1}, 4.5, 0.001},
      {0.5, {1, 1, 1, 1}, 4.5, 0.001},
      {0.3, {1, 1, 1, 1}, 3, 0.001},
      {0.9, {0.95, 0.95, 0.94, 1}, 4.95, 0.001},
      {0.6, {1, 0.8, 0, 1}, 3.3, 0.001},
      {0.8, {1, 1, 1, 0.62}, 4.5, 0.005},
      {0.4, {1, 1, 1, 0.5}, 4.95, 0.005},
      {0.95, {0.95, 0.95, 0.94, 0.48}, 3.3, 0.005},
      {0.02, {1, 1, 1, 1}, 4.5, 0.001},           // dark already: none
      {0.2, {0.6, 0.6, 0.6, 1}, 21, 0.001},       // beyond what black reaches: all of it
      {0.7, {0.04, 0.04, 0.045, 1}, 4.5, 0.001},  // dark ink: black cannot help
      {0.9, {0.7, 0.7, 0.7, 1}, 3, 0.001},        // darker ink, lifted by a sky darker still
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sky << " " << c.ink.alpha << " " << c.target);
    const double found = contrast::darkening(c.sky, c.ink, c.target);
    if (c.ink.red < 0.1)
      EXPECT_EQ(found, 0);
    else
      EXPECT_NEAR(found, search(c.sky, c.ink, c.target), c.tolerance);
  }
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
  EXPECT_TRUE(dark.legibility.empty());
  EXPECT_TRUE(dark.tree()["shades"].empty());
  for (const auto& m : contrast::measure(dark)) EXPECT_GE(m.before, m.target) << m.what;
}

// The alpha of the layer at a point, in the picture at one pixel a point.
double layerAt(const RenderedWidget& w, double x, double y) {
  const auto& layer = w.legibility;
  if (layer.empty()) return 0;
  return layer.at(int(x), int(y)) / 255.0;
}

// The layer is drawn as pictures of black: strongest behind the ink, soft
// around it, and gone a few points away.
TEST(Contrast, TheHaloFollowsTheInk) {
  auto pale = over({0.86, 0.89, 0.93, 1});
  gfx::Recording rec;
  pale.legibility.draw(rec.context);
  auto ops = rec.operations();
  ASSERT_FALSE(ops.empty());
  for (const auto& op : ops) EXPECT_EQ(op.kind, gfx::DrawOperation::Kind::image);
  const auto all = contrast::measure(pale);
  const auto* number = find(all, "17");
  ASSERT_TRUE(number);
  const gfx::Rect f = number->frame;
  // The large number's strokes: somewhere in its frame the halo is at its full opacity.
  double strongest = 0;
  for (double x = f.x; x < f.maxX(); x += 1)
    for (double y = f.y; y < f.maxY(); y += 1) strongest = std::max(strongest, layerAt(pale, x, y));
  EXPECT_NEAR(strongest, number->halo, 0.01);
  // Nothing far right of it, where the small widget has no text.
  EXPECT_EQ(layerAt(pale, f.maxX() + 12, f.midY()), 0);
  EXPECT_EQ(layerAt(pale, 160, 160), 0);
  // Softly fading just beyond its ink.
  const double near = layerAt(pale, f.maxX() + 1, f.midY()), farther = layerAt(pale, f.maxX() + 4, f.midY());
  EXPECT_GE(near, farther);
}

// Two lines set close, each needing a halo: where their halos meet the sky
// takes the stronger, never the two together.
TEST(Contrast, NeighbouringHalosDarkenOnce) {
  auto content = VStack(HorizontalAlignment::leading, 0,
                        {Text::verbatim("WWWWWWWWW").font(font(11)).color(gfx::Color::white(0.7)),
                         Text::verbatim("MMMMMMMMM").font(font(11)).color(gfx::Color::white(0.7)), Spacer()});
  auto w = renderWidget(content.containerBackground(Rectangle({.fill = gfx::RGBA{0.6, 0.62, 0.66, 1}})),
                        {WidgetFamily::systemSmall, RenderingMode::fullColor, gfx::Appearance::light});
  ASSERT_EQ(w.shades.size(), 2u);
  double halo = 0;
  for (const auto& s : w.shades) {
    EXPECT_FALSE(s.band > 0);
    halo = std::max(halo, s.halo);
  }
  const auto& bytes = w.legibility.bytes();
  ASSERT_FALSE(bytes.empty());
  EXPECT_LE(*std::max_element(bytes.begin(), bytes.end()), std::lround(halo * 255));
}

// A thin muted line on an almost white sky needs more than a halo gives:
// a band across the whole width carries the rest, the same at every x.
TEST(Contrast, AVeryPaleSkyGetsABandAcrossTheWidget) {
  auto w = renderWidget(VStack(HorizontalAlignment::leading, 0,
                               {Text::verbatim("Snow easing").font(font(9)).color(gfx::Color::white(0.55)), Spacer()})
                            .containerBackground(Rectangle({.fill = gfx::RGBA{0.97, 0.97, 0.98, 1}})),
                        {WidgetFamily::systemSmall, RenderingMode::fullColor, gfx::Appearance::light});
  ASSERT_EQ(w.shades.size(), 1u);
  const auto& s = w.shades[0];
  EXPECT_DOUBLE_EQ(s.halo, 0.6);
  EXPECT_GT(s.band, 0);
  EXPECT_EQ(w.tree()["shades"][0]["band"], true);
  const int row = int(s.frame.midY());
  EXPECT_NEAR(layerAt(w, 0, row), s.band, 0.01);
  EXPECT_NEAR(layerAt(w, 169, row), s.band, 0.01);
  EXPECT_EQ(layerAt(w, 169, 160), 0);  // well below the line the band has faded out
  for (const auto& m : contrast::measure(w)) EXPECT_GE(m.after, m.target);
}

}  // namespace
}  // namespace brisel::ui
