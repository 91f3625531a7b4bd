// The sky renderer's weather effects over time: lightning, fog, motes and
// leaves, frost, and frames drawn at odd times, twice, or for the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "design/tokens.hpp"
#include "platform/foundation/clock.hpp"
#include "platform/graphics/recording.hpp"
#include "platform/graphics/render.hpp"
#include "scene/frost_cache.hpp"
#include "scene/random.hpp"
#include "scene/renderer_fixture.hpp"
#include "scene/sprite_bank.hpp"
#include "scene/widget_sky.hpp"

namespace brisel {
namespace {

using namespace renderer_test;

TEST_F(Renderer, LightningScheduleAndEnvelope) {
  EXPECT_DOUBLE_EQ(SceneRenderer::lightningPeriod(1), 5.2);
  EXPECT_NEAR(SceneRenderer::lightningPeriod(0.6), 8.6667, 1e-4);
  EXPECT_DOUBLE_EQ(SceneRenderer::lightningPeriod(0.4), 13);
  EXPECT_DOUBLE_EQ(SceneRenderer::lightningPeriod(0.1), 13);
  EXPECT_EQ(SceneRenderer::flashEnvelope(0), 1);
  EXPECT_DOUBLE_EQ(SceneRenderer::flashEnvelope(0.09), 0.5);
  EXPECT_DOUBLE_EQ(SceneRenderer::flashEnvelope(0.21), 0.85);
  EXPECT_EQ(SceneRenderer::flashEnvelope(0.75), 0);
  EXPECT_EQ(SceneRenderer::flashEnvelope(-0.01), 0);

  // Slot 2 of Λ = 1 strikes 0.55 × 5.2 × rnd(2, 151) seconds after 10.4.
  const double start = 10.4 + 0.55 * 5.2 * rnd(2, 151);
  const auto strike = SceneRenderer::flash(1, start);
  ASSERT_TRUE(strike);
  EXPECT_EQ(strike->seed, 2);
  EXPECT_NEAR(strike->intensity, 1, 1e-9);
  EXPECT_EQ(strike->bolt, rnd(2, 152) > 0.25);
  EXPECT_EQ(strike->x, 0.12 + 0.76 * rnd(2, 153));
  EXPECT_NEAR(SceneRenderer::flash(0.6, 1e-9 + 8.0 * 0 + 0.55 * (5.2 / 0.6) * rnd(0, 151))->intensity, 0.6, 1e-6);
  EXPECT_FALSE(SceneRenderer::flash(1, start - 0.01));
  EXPECT_FALSE(SceneRenderer::flash(1, start + 0.75));
  EXPECT_FALSE(SceneRenderer::flash(0, start));
  // The widget's frame never shows a flash.
  EXPECT_FALSE(SceneRenderer::flash(1, 14.2));
  EXPECT_FALSE(SceneRenderer::flash(0.6, 14.2));
}

TEST_F(Renderer, FlashWithoutBoltStillWashesTheScene) {
  std::int64_t n = 0;
  while (rnd(n, 152) > 0.25) ++n;  // a slot without a bolt
  const double t = 5.2 * static_cast<double>(n) + 0.55 * 5.2 * rnd(n, 151) + 0.01;
  const Ops ops = record(only([](SceneConfig& c) { c.lightning = 1; }), t);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].state.blendMode, gfx::BlendMode::screen);
  EXPECT_EQ(ops[1].shading.kind, gfx::Shading::Kind::radialGradient);
}

TEST_F(Renderer, BoltStaysWithinItsStepsAndStopsAtTheGround) {
  for (std::int64_t n = 0; n < 40; ++n) {
    if (rnd(n, 152) <= 0.25) continue;
    const double t = 5.2 * static_cast<double>(n) + 0.55 * 5.2 * rnd(n, 151) + 1e-6;
    const Ops ops = record(only([](SceneConfig& c) { c.lightning = 1; }), t, {1200, 800});
    ASSERT_EQ(ops.size(), 7u);
    const gfx::Path& main = ops[0].path;
    const std::size_t steps = main.elements().size() - 1;
    EXPECT_LE(steps, 80u);
    const double ground = 800 * (0.72 + 0.2 * rnd(n, 154));
    const auto& last = main.elements().back().a;
    EXPECT_GE(last.y, ground);
    EXPECT_LT(main.elements()[steps - 1].a.y, ground);  // the step before had not reached it
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ops[i].state.blendMode, gfx::BlendMode::plusLighter);
    EXPECT_EQ(ops[3].style.lineJoin, gfx::LineJoin::round);
  }
  // A canvas too short for a step-down still takes at most 80 steps.
  std::int64_t n = 0;
  while (rnd(n, 152) <= 0.25) ++n;
  const double t = 5.2 * static_cast<double>(n) + 0.55 * 5.2 * rnd(n, 151) + 1e-6;
  const Ops tall = record(only([](SceneConfig& c) { c.lightning = 1; }), t, {1200, 100000});
  EXPECT_EQ(tall[0].path.elements().size(), 81u);
}

TEST_F(Renderer, FogBanksUseThreeSpritesAndDarkOnesAtNight) {
  for (bool isDay : {true, false}) {
    const Ops ops = record(only([](SceneConfig& c) { c.fog = 1; }, isDay));
    ASSERT_EQ(ops.size(), 8u);  // seven banks and the ground haze
    for (int k = 0; k < 7; ++k) {
      const double scale = 2 * std::max(ops[k].rect.width / 2048, ops[k].rect.height / 440);
      EXPECT_TRUE(ops[k].image.sameObject(SpriteBank::shared().fog(k % 3, !isDay, SpriteBank::fogLevel(scale))));
      EXPECT_DOUBLE_EQ(ops[k].state.opacity, 0.4 + 0.45 * k / 6.0);
      EXPECT_DOUBLE_EQ(ops[k].rect.width, 1.7 * 1200);
    }
    EXPECT_GT(ops[6].rect.height, ops[0].rect.height);
  }
}

TEST_F(Renderer, MotesStreaksAndLeaves) {
  const Ops motes = record(only([](SceneConfig& c) { c.motes = 1; }));
  EXPECT_EQ(count(motes, Kind::image), 28u);
  EXPECT_EQ(count(motes, Kind::fill), 28u);
  for (const auto& op : motes) EXPECT_EQ(op.state.blendMode, gfx::BlendMode::plusLighter);

  for (auto [streaks, expected] : {std::pair{1.0, 24u}, {0.45, 10u}}) {
    const Ops ops = record(only([s = streaks](SceneConfig& c) { c.windStreaks = s; }));
    EXPECT_EQ(ops.size(), expected);
    for (const auto& op : ops) {
      EXPECT_EQ(op.kind, Kind::stroke);
      EXPECT_EQ(op.path.elements().size(), 29u);
    }
  }

  for (bool isDay : {true, false}) {
    const Ops leaves = record(only([](SceneConfig& c) { c.leaves = 1; }, isDay));
    ASSERT_EQ(leaves.size(), 22u);  // a leaf and its midrib, eleven times
    const std::uint32_t colors[] = {0xC9A84C, 0xE09A3A, 0xA8803A, 0xDFD2BC};
    for (int i = 0; i < 11; ++i) {
      EXPECT_EQ(leaves[2 * i].shading.color, hex(colors[i % 4]));
      EXPECT_EQ(leaves[2 * i].state.opacity, isDay ? 0.85 : 0.5);
      EXPECT_EQ(countElements(leaves[2 * i].path, gfx::Path::Element::Type::quad), 2u);
      EXPECT_EQ(leaves[2 * i + 1].kind, Kind::stroke);
    }
  }
}

TEST_F(Renderer, FrostGlowsAndCachedCrystals) {
  const Ops ops = record(only([](SceneConfig& c) { c.frost = 1; }));
  ASSERT_EQ(ops.size(), 5u);
  EXPECT_EQ(ops[0].shading.start, (gfx::Point{0, 0}));
  EXPECT_EQ(ops[3].shading.start, (gfx::Point{1200, 800}));
  EXPECT_EQ(ops[3].shading.endRadius, 0.45 * 800);
  EXPECT_EQ(ops[4].path.subpathCount(), 1120u);
  EXPECT_EQ(countElements(ops[4].path, gfx::Path::Element::Type::line), 1120u);

  const auto first = FrostCache::path({300, 200});
  EXPECT_EQ(FrostCache::path({300, 200}), first);  // reused at the same size
  const auto other = FrostCache::path({200, 300});
  EXPECT_NE(other, first);
  const auto again = FrostCache::path({300, 200});
  EXPECT_NE(again, first);  // one entry only: alternating sizes rebuild
  EXPECT_EQ(*again, *first);
}

TEST_F(Renderer, FrostGrowAddsOneSegmentPerCall) {
  gfx::Path path;
  FrostCache::grow(path, {0, 0}, 0, 100, 0, 1);
  ASSERT_EQ(path.elements().size(), 2u);
  EXPECT_EQ(path.elements()[1].a, (gfx::Point{100, 0}));
  gfx::Path deep;
  FrostCache::grow(deep, {0, 0}, 0.5, 60, 3, 17);
  EXPECT_EQ(deep.subpathCount(), 40u);
}

TEST_F(Renderer, OddTimesDrawWithoutUndefinedArithmetic) {
  // Slot numbers and cycles of absurd times saturate and their index
  // arithmetic wraps, instead of overflowing (which the sanitizer build
  // catches): the frame is still a sky of as many operations each time. At
  // times that are numbers, however large, it is drawn the same each time at
  // finite places; a time that is no number leaves coordinates and
  // opacities that are none either.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const auto finite = [](const gfx::Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  for (double t : {nan, inf, -inf, 1e300, -1e300, 6.0e19}) {
    for (WeatherKind kind : {K::thunderstorm, K::hail, K::clear, K::blizzard}) {
      SCOPED_TRACE(kind.rawValue() + " at " + std::to_string(t));
      SceneConfig c = SceneConfig::make(kind, kind == K::clear ? false : true);
      c.lightning = 1;
      const Ops ops = record(c, t), again = record(c, t);
      ASSERT_FALSE(ops.empty());
      ASSERT_EQ(ops.size(), again.size());
      if (!std::isfinite(t)) continue;
      for (std::size_t i = 0; i < ops.size(); ++i) {
        EXPECT_TRUE(sameOperation(ops[i], again[i])) << "operation " << i;
        for (const auto& e : ops[i].path.elements())
          EXPECT_TRUE(finite(e.a) && finite(e.b) && finite(e.c)) << "operation " << i;
      }
    }
  }
}

TEST_F(Renderer, SameInputsGiveTheSameOperations) {
  for (auto kind : {K::clear, K::windy, K::freezingRain, K::blizzard, K::hail}) {
    const SceneConfig c = SceneConfig::make(kind, false);
    const Ops a = record(c, 3.7), b = record(c, 3.7);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(sameOperation(a[i], b[i]));
  }
}

// The largest difference of any channel between two premultiplied images.
int largestDifference(const gfx::Image& a, const gfx::Image& b) {
  const auto x = a.rgbaBytes(), y = b.rgbaBytes();
  if (x.size() != y.size()) return 256;
  int worst = 0;
  for (std::size_t i = 0; i < x.size(); ++i) worst = std::max(worst, std::abs(int(x[i]) - int(y[i])));
  return worst;
}

TEST_F(Renderer, DrawingForTheScreenGivesTheSameFrame) {
  // A large widget's frame: the scene laid out 820 points wide and shrunk.
  const gfx::Size widget{364, 382};
  const double s = widget.width / 820;
  for (auto kind : WeatherKind::allCases()) {
    for (bool isDay : {true, false}) {
      SCOPED_TRACE(kind.rawValue() + (isDay ? " day" : " night"));
      const SceneRenderer renderer{SceneConfig::make(kind, isDay), 3.7, {820, widget.height / s}, {0, 0}};
      auto frame = [&](bool keep) {
        return gfx::renderImage(widget, 2, [&](gfx::GraphicsContext& ctx, gfx::Size) {
          ctx.scaleBy(s, s);
          keep ? renderer.drawForScreen(ctx) : renderer.draw(ctx);
        });
      };
      const gfx::Image direct = frame(false);
      // Seven translucent fog banks composited together first round
      // differently in eight bits than one by one over the sky; so do the
      // clouds of a pass, by a level where several overlap.
      const int tolerance = renderer.c.fog > 0 ? 6 : renderer.c.cloudCover > 0 ? 3 : 2;
      // Painted directly, then with pictures made, then from kept pictures.
      for (int time = 0; time < 3; ++time) EXPECT_LE(largestDifference(direct, frame(true)), tolerance) << time;
    }
  }
}

TEST_F(Renderer, AFlashOnTheScreenLightsTheFrameAsDrawnDirectly) {
  // On a screen the flash is screened over the frame's own pixels; with no
  // sky under the scene (nothing opaque to stand for what lies beneath) it
  // is drawn the usual way. Either way the frame is the one drawn directly.
  const gfx::Size widget{364, 382};
  const double s = widget.width / 820;
  for (WeatherKind kind : {WeatherKind(K::thunderstorm), WeatherKind(K::hail)}) {
    for (bool isDay : {true, false}) {
      for (bool sky : {true, false}) {
        SCOPED_TRACE(kind.rawValue() + (isDay ? " day" : " night") + (sky ? "" : " without a sky"));
        SceneConfig c = SceneConfig::make(kind, isDay);
        if (!sky) c.sky.clear();
        double start = 0;
        while (!SceneRenderer::flash(c.lightning, start)) start += 1.0 / 64;
        // The strike's brightest moment and a later, fainter re-strike.
        for (double t : {start, start + 0.22}) {
          ASSERT_TRUE(SceneRenderer::flash(c.lightning, t));
          const SceneRenderer renderer{c, t, {820, widget.height / s}, {0, 0}};
          auto frame = [&](bool screen) {
            return gfx::renderImage(widget, 2, [&](gfx::GraphicsContext& ctx, gfx::Size) {
              ctx.scaleBy(s, s);
              screen ? renderer.drawForScreen(ctx) : renderer.draw(ctx);
            });
          };
          // The frame's own rounding on a screen (two levels, as above)
          // is brightened by the flash, which rounds once more; the bolt's
          // picture holds its strokes at a third of their strength and is
          // added three times, a level and a half more at most. The bolt is
          // drawn directly, then with its picture made, then from it.
          const auto direct = frame(false);
          for (int time = 0; time < 3; ++time) EXPECT_LE(largestDifference(direct, frame(true)), 6) << t << " " << time;
        }
      }
    }
  }
}

}  // namespace
}  // namespace brisel
