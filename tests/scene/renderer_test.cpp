#include "scene/scene_renderer.hpp"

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
#include "scene/sprite_bank.hpp"
#include "scene/widget_sky.hpp"
#include "support/clock_pin.hpp"

namespace brisel {
namespace {

using Kind = gfx::DrawOperation::Kind;
using Ops = std::vector<gfx::DrawOperation>;
using K = WeatherKind;

// A configuration with nothing but what `set` switches on: no sky colours,
// so every recorded operation belongs to the layers under test.
SceneConfig only(const std::function<void(SceneConfig&)>& set, bool isDay = true) {
  SceneConfig c{K::clear, isDay};
  set(c);
  return c;
}

Ops record(const SceneConfig& c, double t = 14.2, gfx::Size size = {1200, 800}, gfx::Size px = {0, 0}) {
  gfx::Recording rec;
  SceneRenderer{c, t, size, px}.draw(rec.context);
  return rec.operations();
}

std::size_t count(const Ops& ops, Kind kind) {
  return static_cast<std::size_t>(
      std::count_if(ops.begin(), ops.end(), [kind](const auto& op) { return op.kind == kind; }));
}

std::size_t countElements(const gfx::Path& path, gfx::Path::Element::Type type) {
  return static_cast<std::size_t>(
      std::count_if(path.elements().begin(), path.elements().end(), [type](const auto& e) { return e.type == type; }));
}

bool sameOperation(const gfx::DrawOperation& a, const gfx::DrawOperation& b) {
  return a.kind == b.kind && a.path == b.path && a.shading == b.shading && a.style == b.style &&
         a.image.sameObject(b.image) && a.rect == b.rect && a.state.opacity == b.state.opacity &&
         a.state.blendMode == b.state.blendMode && a.state.transform == b.state.transform;
}

class Renderer : public ::testing::Test {
 protected:
  // The moon follows the calendar; pin it so frames can be compared.
  testing::ClockPin pin_{platform::Date::since1970(947182440 + 7.4 * 86400)};
};

TEST_F(Renderer, WithEveryIntensityAtOrBelowZeroOnlyTheSkyIsDrawn) {
  EXPECT_TRUE(record(only([](SceneConfig&) {})).empty());
  const Ops ops = record(only([](SceneConfig& c) {
    c.sky = {0x102030, 0x405060};
    c.cloudCover = c.deck = c.stars = c.celestial = c.motes = c.rain = c.ice = c.snow = c.hail = c.lightning = c.fog =
        c.frost = c.windStreaks = c.leaves = -0.5;
    c.milkyWay = true;
  }));
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].shading.kind, gfx::Shading::Kind::linearGradient);
  const auto& stops = ops[0].shading.gradient.stops;
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[1].location, 1);
  EXPECT_EQ(stops[1].color, hex(0x405060));
}

TEST_F(Renderer, LayersAreDrawnInTheirFixedOrder) {
  const double strike = 12.936909444820687 + 0.02;  // slot 2 of Λ = 1 strikes at 12.9369…, with a bolt
  // Each layer alone, then all together: layers never read each other, so
  // the whole frame is the layers' operations in the fixed order.
  const std::vector<std::function<void(SceneConfig&)>> layers = {
      [](SceneConfig& c) {
        c.sky = {0x000000, 0xFFFFFF};
      },
      [](SceneConfig& c) {
        c.stars = 1;
        c.milkyWay = true;
      },
      [](SceneConfig& c) { c.celestial = 1; },
      [](SceneConfig& c) { c.deck = 0.5; },
      [](SceneConfig& c) { c.cloudCover = 1; },
      [](SceneConfig& c) { c.lightning = 1; },
      [](SceneConfig& c) { c.motes = 1; },
      [](SceneConfig& c) { c.fog = 1; },
      [](SceneConfig& c) { c.rain = 1; },
      [](SceneConfig& c) { c.ice = 1; },
      [](SceneConfig& c) { c.hail = 1; },
      [](SceneConfig& c) { c.snow = 1; },
      [](SceneConfig& c) { c.windStreaks = 1; },
      [](SceneConfig& c) { c.leaves = 1; },
      [](SceneConfig& c) { c.frost = 1; },
  };
  for (bool isDay : {true, false}) {
    SCOPED_TRACE(isDay ? "day" : "night");
    std::vector<Ops> alone;
    for (const auto& set : layers) alone.push_back(record(only(set, isDay), strike));
    const Ops& clouds = alone[4];
    const Ops& lightning = alone[5];
    ASSERT_EQ(clouds.size(), 23u);
    ASSERT_GT(lightning.size(), 2u);
    Ops expected;
    auto append = [&expected](Ops::const_iterator from, Ops::const_iterator to) {
      expected.insert(expected.end(), from, to);
    };
    // By day a strong sun also lights the sky from below: that glow belongs to the sky layer.
    const Ops& sun = alone[2];
    const std::ptrdiff_t glow = isDay ? 1 : 0;
    append(alone[0].begin(), alone[0].end());
    append(sun.begin(), sun.begin() + glow);
    append(alone[1].begin(), alone[1].end());
    append(sun.begin() + glow, sun.end());
    append(alone[3].begin(), alone[3].end());
    append(clouds.begin(), clouds.begin() + 17);     // back and middle layers
    append(lightning.begin(), lightning.end() - 2);  // the bolt
    append(clouds.begin() + 17, clouds.end());       // front layer
    for (std::size_t i = 6; i < layers.size(); ++i) append(alone[i].begin(), alone[i].end());
    append(lightning.end() - 2, lightning.end());  // the flash, over everything

    const Ops all = record(only(
                               [&](SceneConfig& c) {
                                 for (const auto& set : layers) set(c);
                               },
                               isDay),
                           strike);
    ASSERT_EQ(all.size(), expected.size());
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_TRUE(sameOperation(all[i], expected[i])) << "operation " << i;
  }
}

TEST_F(Renderer, SkyGlowOnlyUnderAStrongSun) {
  auto glow = [](double celestial, bool isDay) {
    const Ops ops = record(only(
        [&](SceneConfig& c) {
          c.sky = {0x081B36};
          c.celestial = celestial;
        },
        isDay));
    return ops.size() > 1 && ops[1].shading.kind == gfx::Shading::Kind::radialGradient &&
           ops[1].path == gfx::Path::rect({0, 0, 1200, 800});
  };
  EXPECT_TRUE(glow(0.85, true));
  EXPECT_FALSE(glow(0.5, true));
  EXPECT_FALSE(glow(1, false));
  // One sky colour: a single stop at location 0.
  const Ops one = record(only([](SceneConfig& c) { c.sky = {0x081B36}; }));
  EXPECT_EQ(one[0].shading.gradient.stops.size(), 1u);
  EXPECT_EQ(one[0].shading.gradient.stops[0].location, 0);
}

TEST_F(Renderer, StarFieldCountsAndMilkyWay) {
  struct Case {
    double stars;
    std::size_t count;
  };
  for (auto [stars, expected] : {Case{1, 240}, Case{0.45, 108}, Case{0.8, 192}}) {
    const Ops ops = record(only([s = stars](SceneConfig& c) { c.stars = s; }, false));
    EXPECT_EQ(count(ops, Kind::fill), expected) << stars;
  }
  const Ops band = record(only(
      [](SceneConfig& c) {
        c.stars = 1;
        c.milkyWay = true;
      },
      false));
  ASSERT_EQ(band[0].kind, Kind::image);
  // 1.7 × 1200 points at two pixels a point: the full bank's 2048 pixels, about twice over.
  EXPECT_TRUE(band[0].image.sameObject(SpriteBank::shared().fog(1, false, SpriteBank::fogLevel(2 * 2040 / 2048.0))));
  EXPECT_DOUBLE_EQ(band[0].state.opacity, 0.09);
  EXPECT_EQ(count(band, Kind::fill), 240u + 260u);
  const auto rotated =
      std::count_if(band.begin(), band.end(), [](const auto& op) { return op.state.transform.b != 0; });
  EXPECT_EQ(rotated, 261);
  EXPECT_NEAR(std::atan2(band[0].state.transform.b, band[0].state.transform.a), -24 * std::numbers::pi / 180, 1e-12);
}

TEST_F(Renderer, ShootingStarAppearsOnlyEarlyInALuckySlot) {
  // Find a slot whose roll lets a shooting star through, and one that does not.
  std::int64_t lucky = 0, unlucky = 0;
  while (rnd(lucky, 81) >= 0.55) ++lucky;
  while (rnd(unlucky, 81) < 0.55) ++unlucky;
  auto strokes = [](double t) {
    return count(record(only([](SceneConfig& c) { c.stars = 1; }, false), t), Kind::stroke);
  };
  EXPECT_EQ(strokes(6.5 * static_cast<double>(lucky) + 0.5), 1u);
  EXPECT_EQ(strokes(6.5 * static_cast<double>(lucky) + 1.2), 0u);
  EXPECT_EQ(strokes(6.5 * static_cast<double>(unlucky) + 0.5), 0u);
  EXPECT_EQ(strokes(14.2), 0u);  // the widget's frame: phase 1.2
}

TEST_F(Renderer, SunRaysRingAndDisk) {
  auto ops = [](double celestial) { return record(only([&](SceneConfig& c) { c.celestial = celestial; })); };
  const Ops strong = ops(1);
  // Sky glow, halo, 12 rays, disk, ring.
  ASSERT_EQ(strong.size(), 16u);
  for (int k = 2; k <= 13; ++k) EXPECT_EQ(strong[k].state.blendMode, gfx::BlendMode::plusLighter);
  EXPECT_EQ(strong[15].kind, Kind::stroke);
  EXPECT_DOUBLE_EQ(strong[15].state.opacity, 0.14);
  const Ops faint = ops(0.08);  // overcast: a faint halo and a faint disk only
  ASSERT_EQ(faint.size(), 2u);
  EXPECT_DOUBLE_EQ(faint[1].state.opacity, 1.2 * std::pow(0.08, 1.4));
  EXPECT_EQ(ops(0.5).size(), 2u);
}

TEST_F(Renderer, MoonPhaseAndPath) {
  const platform::Date reference = platform::Date::since1970(947182440);
  EXPECT_EQ(SceneRenderer::moonPhase(reference), 0);
  EXPECT_NEAR(SceneRenderer::moonPhase(reference + 29.530588853 * 86400 / 2), 0.5, 1e-12);
  const double before = SceneRenderer::moonPhase(reference - 3 * 86400);
  EXPECT_GT(before, 0.85);
  EXPECT_LT(before, 1);

  const gfx::Path quarter = SceneRenderer::moonPath(34, 0.25);
  ASSERT_EQ(quarter.elements().size(), 1u + 48 + 49 + 1);
  for (std::size_t i = 49; i < 98; ++i) EXPECT_NEAR(quarter.elements()[i].a.x, 0, 1e-12);  // terminator on the diameter
  const gfx::Path waning = SceneRenderer::moonPath(34, 0.8);
  EXPECT_LT(waning.elements()[24].a.x, 0);  // lit on the left
  EXPECT_GT(quarter.elements()[24].a.x, 0);

  const Ops moon = record(only([](SceneConfig& c) { c.celestial = 0.5; }, false));
  // Halo, dark disk, lit part, five craters clipped to it, rim.
  ASSERT_EQ(moon.size(), 9u);
  for (int i = 3; i < 8; ++i) {
    ASSERT_TRUE(moon[i].state.clip);
    EXPECT_EQ(moon[i].state.clip->front().path, moon[2].path);
  }
  EXPECT_FALSE(moon[8].state.clip);
  EXPECT_EQ(moon[2].path, SceneRenderer::moonPath(34, SceneRenderer::moonPhase(platform::Clock::now())));
  EXPECT_EQ(moon[1].state.opacity, 0.5);
}

TEST_F(Renderer, CloudCountsPerLayer) {
  struct Case {
    double cover;
    std::size_t back, middle, front;
  };
  const Case cases[] = {{1, 10, 7, 6}, {0.06, 2, 0, 0}, {0.28, 4, 2, 0}, {0.55, 6, 4, 2}, {0.5, 6, 4, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cover);
    const Ops ops = record(only([&](SceneConfig& cfg) { cfg.cloudCover = c.cover; }));
    // The layers' scale ranges do not overlap, so the width tells the layer.
    std::size_t perLayer[3] = {0, 0, 0};
    for (const auto& op : ops) {
      ASSERT_EQ(op.kind, Kind::image);
      // Drawn from the level enlarged at most three times, and from a finer
      // one only when the next coarser would be enlarged more.
      const double enlargement = 2 * op.rect.width / op.image.pixelWidth();
      EXPECT_LE(enlargement, 3);
      if (op.image.pixelWidth() > 1040 >> (SpriteBank::levels - 1)) {
        EXPECT_GT(enlargement, 1.5);
      }
      EXPECT_EQ(op.image.size(), SpriteBank::cloudSize);
      const double s = op.rect.width / 520;
      perLayer[s < 0.8 ? 0 : s < 1.2 ? 1 : 2]++;
      EXPECT_NEAR(op.rect.height / op.rect.width, 0.5, 1e-12);
    }
    EXPECT_EQ(perLayer[0], c.back);
    EXPECT_EQ(perLayer[1], c.middle);
    EXPECT_EQ(perLayer[2], c.front);
  }
}

TEST_F(Renderer, CloudWidthFactor) {
  auto widest = [](double width) {
    const Ops ops = record(only([](SceneConfig& c) { c.cloudCover = 1; }), 0, {width, 800});
    double w = 0;
    for (const auto& op : ops) w = std::max(w, op.rect.width);
    return w;
  };
  const double atFull = widest(1200);
  EXPECT_DOUBLE_EQ(widest(600), atFull * 0.85);
  EXPECT_DOUBLE_EQ(widest(2400), atFull * 1.6);
  EXPECT_DOUBLE_EQ(widest(4000), atFull * 1.6);
}

std::size_t subpaths(const Ops& ops, std::size_t from, std::size_t to) {
  std::size_t n = 0;
  for (std::size_t i = from; i < to; ++i) n += ops[i].path.subpathCount();
  return n;
}

TEST_F(Renderer, RainStreaksAndSplashes) {
  struct Case {
    double rain;
    RainStyle style;
    double width;
    std::size_t streaks, splashes;
  };
  const Case cases[] = {
      {0.9, RainStyle::heavy, 1200, 684, 63}, {0.6, RainStyle::drizzle, 1200, 180, 0},
      {0.75, RainStyle::rain, 1200, 315, 30}, {0.75, RainStyle::rain, 600, 220, 30},
      {0.75, RainStyle::rain, 2400, 441, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rain << " " << c.width);
    const Ops ops = record(only([&](SceneConfig& cfg) {
                             cfg.rain = c.rain;
                             cfg.rainStyle = c.style;
                           }),
                           14.2, {c.width, 800});
    ASSERT_EQ(ops.size(), c.style == RainStyle::drizzle ? 3u : 6u);
    EXPECT_EQ(subpaths(ops, 0, 3), c.streaks);
    std::size_t rings = 0;
    for (std::size_t i = 3; i < ops.size(); ++i)
      for (const auto& e : ops[i].path.elements()) rings += e.b.x != 1.6;  // droplets are 1.6 points wide
    EXPECT_EQ(rings, c.splashes);
  }
}

TEST_F(Renderer, RainDepthBucketsAndNightFading) {
  for (bool isDay : {true, false}) {
    const Ops ops = record(only([](SceneConfig& c) { c.rain = 1; }, isDay));
    const double m = isDay ? 1 : 0.75;
    const double alphas[] = {0.16, 0.3, 0.52, 0.38, 0.22, 0.08};
    const double widths[] = {0.7, 1.0, 1.4, 0.8, 0.8, 0.8};
    for (int i = 0; i < 6; ++i) {
      EXPECT_DOUBLE_EQ(ops[i].shading.color.resolved(gfx::Appearance::light).alpha, m * alphas[i]);
      EXPECT_EQ(ops[i].style.lineWidth, widths[i]);
    }
    EXPECT_EQ(ops[0].style.lineCap, gfx::LineCap::round);
  }
  // Bucket membership follows the depth value of each streak.
  const Ops ops = record(only([](SceneConfig& c) { c.rain = 1; }));
  std::size_t expected[3] = {0, 0, 0};
  for (std::int64_t i = 0; i < 420; ++i) expected[std::min(static_cast<int>(3 * rnd(i, 21)), 2)]++;
  for (int b = 0; b < 3; ++b) EXPECT_EQ(ops[b].path.subpathCount(), expected[b]);
}

TEST_F(Renderer, RainSlantsEvenWithoutWind) {
  const Ops ops = record(only([](SceneConfig& c) {
    c.rain = 0.5;
    c.rainStyle = RainStyle::drizzle;
    c.wind = 0;
  }));
  const auto& e = ops[2].path.elements();
  const double dx = e[1].a.x - e[0].a.x, dy = e[1].a.y - e[0].a.y;
  EXPECT_NEAR(dx / dy, 0.07, 1e-9);
}

TEST_F(Renderer, IcePelletsHailAndGroundStones) {
  const Ops ice = record(only([](SceneConfig& c) { c.ice = 0.35; }, false));
  ASSERT_EQ(ice.size(), 1u);
  EXPECT_EQ(ice[0].path.subpathCount(), 59u);
  EXPECT_EQ(ice[0].shading.color.resolved(gfx::Appearance::light).alpha, 0.5625);

  for (bool isDay : {true, false}) {
    const Ops hail = record(only([](SceneConfig& c) { c.hail = 1; }, isDay));
    ASSERT_EQ(hail.size(), 3u);
    const std::size_t stones = hail[0].path.subpathCount();
    EXPECT_GT(stones, 80u);
    EXPECT_LE(stones, 110u);
    EXPECT_EQ(hail[1].path.subpathCount(), stones);  // one shine per stone
    EXPECT_EQ(hail[2].path.subpathCount(), 90u);
    EXPECT_EQ(hail[0].shading.color.resolved(gfx::Appearance::light).alpha, isDay ? 0.82 : 0.615);
    EXPECT_EQ(hail[2].shading.color.resolved(gfx::Appearance::light).alpha, 0.35);
  }
}

TEST_F(Renderer, HailstonesVanishLateInTheirBounce) {
  // Stone 0 at the start of its cycle and at 70 percent of its bounce.
  const double h = 800, a = rnd(0, 121), v = 820 + 520 * a;
  const double G = h * (0.84 + 0.14 * rnd(0, 122)), F = (G + 20) / v, B = 0.38 + 0.2 * rnd(0, 123), T = F + B;
  auto stoneZero = [&](double tau) {
    const double t = (1 - rnd(0, 124)) * T + tau;                            // z = 1 + tau / T: cycle 1, time tau
    const Ops ops = record(only([](SceneConfig& c) { c.hail = 0.01; }), t);  // one stone, no ground stones
    return ops.empty() ? 0 : ops[0].path.subpathCount();
  };
  EXPECT_EQ(stoneZero(F * 0.5), 1u);
  EXPECT_EQ(stoneZero(F + 0.6 * B), 1u);
  EXPECT_EQ(stoneZero(F + 0.7 * B), 0u);
}

TEST_F(Renderer, SnowFlakesByDepthAndBlizzard) {
  struct Case {
    double snow;
    bool blizzard;
    double width;
    std::size_t flakes;
  };
  const Case cases[] = {{0.65, false, 1200, 169}, {1, true, 1200, 560}, {1, true, 600, 392}, {1, false, 2400, 364}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.snow << " " << c.blizzard << " " << c.width);
    const Ops ops = record(only([&](SceneConfig& cfg) {
                             cfg.snow = c.snow;
                             cfg.blizzard = c.blizzard;
                           }),
                           14.2, {c.width, 800});
    const std::size_t nearFlakes = count(ops, Kind::image);
    // near images, then the middle and far paths, then the settled snow
    ASSERT_EQ(ops.size(), nearFlakes + 3);
    EXPECT_EQ(nearFlakes + ops[nearFlakes].path.subpathCount() + ops[nearFlakes + 1].path.subpathCount(), c.flakes);
    EXPECT_DOUBLE_EQ(ops.back().shading.gradient.stops[1].color.resolved(gfx::Appearance::light).alpha,
                     c.snow * (c.blizzard ? 0.22 : 0.14));
  }
}

TEST_F(Renderer, BlizzardDriftsSidewaysWhateverTheWind) {
  // A far flake's horizontal offset from its start is 1.1 × y + sway in a blizzard.
  auto firstFar = [](double wind) {
    const Ops ops = record(only([&](SceneConfig& c) {
      c.snow = 1;
      c.blizzard = true;
      c.wind = wind;
    }));
    return ops[ops.size() - 2].path.elements()[0].a;
  };
  EXPECT_EQ(firstFar(0), firstFar(1));
}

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
  // catches): the frame is still a sky, drawn the same each time, at finite
  // places.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const auto finite = [](const gfx::Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  for (double t : {nan, inf, -inf, 1e300, -1e300, 6.0e19}) {
    for (auto kind : {K::thunderstorm, K::hail, K::clear, K::blizzard}) {
      SCOPED_TRACE(kind.rawValue() + " at " + std::to_string(t));
      SceneConfig c = SceneConfig::make(kind, kind == K::clear ? false : true);
      c.lightning = 1;
      const Ops ops = record(c, t), again = record(c, t);
      ASSERT_FALSE(ops.empty());
      ASSERT_EQ(ops.size(), again.size());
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
