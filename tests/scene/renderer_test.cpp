/*
 * Draws single frames from hand-built configurations and checks the recorded operations, without
 * rasterising anything. Each test switches on the layers it needs through only(), passes the
 * configuration to record(), and reads the list back by position, so draw order and batch sizes
 * are part of what is pinned. Animation depends on the time handed to record() and on rnd(), which
 * is why expected counts and positions can be exact. The fixture holds the clock still because the
 * moon reads the current date rather than the frame time.
 */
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
#include "scene/renderer_fixture.hpp"
#include "scene/sprite_bank.hpp"
#include "scene/widget_sky.hpp"

namespace brisel {
namespace {

using namespace renderer_test;

// An intensity of zero or less must switch its layer off, hence -0.5 rather than plain 0. The flag
// milkyWay is left true to show that it draws nothing by itself when stars is not positive. With
// no sky colours either, the frame is empty.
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
  // The frame is taken 0.02 seconds after the strike, while both bolt and flash are visible. The
  // strike time holds for lightning = 1, so changing that intensity below would call for another
  // time.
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
  // Both halves of the day are needed because the sun's glow splits off its layer by day, while
  // the moon's operations stay together at night.
  for (bool isDay : {true, false}) {
    SCOPED_TRACE(isDay ? "day" : "night");
    std::vector<Ops> alone;
    // Every layer is recorded at the same time as the combined frame; otherwise moving parts would
    // sit elsewhere and the comparison would fail.
    for (const auto& set : layers) alone.push_back(record(only(set, isDay), strike));
    const Ops& clouds = alone[4];
    const Ops& lightning = alone[5];
    // These two sizes guard the iterator arithmetic below. Full cover gives 10 back, 7 middle and
    // 6 front clouds, so 23 in all and the front layer starts at 17. Lightning needs more than two
    // operations, since its last two are the flash and the rest the bolt.
    ASSERT_EQ(clouds.size(), 23u);
    ASSERT_GT(lightning.size(), 2u);
    Ops expected;
    auto append = [&expected](Ops::const_iterator from, Ops::const_iterator to) {
      expected.insert(expected.end(), from, to);
    };
    // By day a strong sun also lights the sky from below: that glow belongs to the sky layer.
    const Ops& sun = alone[2];
    // The glow is the first operation of the sun's own list, so by day one operation is moved
    // ahead of the stars and the others follow them. At night the offset is 0 and the first append
    // adds nothing.
    const std::ptrdiff_t glow = isDay ? 1 : 0;
    append(alone[0].begin(), alone[0].end());
    append(sun.begin(), sun.begin() + glow);
    append(alone[1].begin(), alone[1].end());
    append(sun.begin() + glow, sun.end());
    append(alone[3].begin(), alone[3].end());
    append(clouds.begin(), clouds.begin() + 17);     // back and middle layers
    append(lightning.begin(), lightning.end() - 2);  // the bolt
    append(clouds.begin() + 17, clouds.end());       // front layer
    // From index 6, motes to frost, layers are no longer interleaved, so list order is draw order.
    // A new layer placed earlier in the list would shift this start and the indices used above.
    for (std::size_t i = 6; i < layers.size(); ++i) append(alone[i].begin(), alone[i].end());
    append(lightning.end() - 2, lightning.end());  // the flash, over everything

    const Ops all = record(only(
                               [&](SceneConfig& c) {
                                 for (const auto& set : layers) set(c);
                               },
                               isDay),
                           strike);
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(all.size(), expected.size());
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_TRUE(sameOperation(all[i], expected[i])) << "operation " << i;
  }
}

TEST_F(Renderer, SkyGlowOnlyUnderAStrongSun) {
  // Operation 0 is the sky gradient, so a glow can only be operation 1. Comparing the path with
  // the full 1200 by 800 frame keeps a halo in that position from being taken for the glow.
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

// The number of stars grows with the intensity from 240 at full strength: 240 × 0.45 = 108 and 240
// × 0.8 = 192. At the default time of 14.2 no shooting star is drawn.
TEST_F(Renderer, StarFieldCountsAndMilkyWay) {
  struct Case {
    double stars;
    std::size_t count;
  };
  for (auto [stars, expected] : {Case{1, 240}, Case{0.45, 108}, Case{0.8, 192}}) {
    // The value is copied into s because lambdas before C++20 cannot capture a structured binding.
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
  // The band adds 260 small stars of its own to the 240 of the field. Only the band is tilted, so
  // the transforms with a non-zero b are its image plus those 260, which makes 261.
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
  // A shooting star is the only stroke in the star layer, so counting strokes tells whether one is
  // shown.
  auto strokes = [](double t) {
    return count(record(only([](SceneConfig& c) { c.stars = 1; }, false), t), Kind::stroke);
  };
  // Slots last 6.5 seconds, and slot n starts at 6.5 × n. A lucky slot shows its star at 0.5
  // seconds but no longer at 1.2. The time 14.2 is 2 × 6.5 + 1.2, so that frame stays without one
  // whatever slot 2 rolls.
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
  // Indices follow the order listed above: 0 glow, 1 halo, 2 to 13 rays, 14 disk, 15 ring.
  for (int k = 2; k <= 13; ++k) EXPECT_EQ(strong[k].state.blendMode, gfx::BlendMode::plusLighter);
  EXPECT_EQ(strong[15].kind, Kind::stroke);
  EXPECT_DOUBLE_EQ(strong[15].state.opacity, 0.14);
  const Ops faint = ops(0.08);  // overcast: a faint halo and a faint disk only
  ASSERT_EQ(faint.size(), 2u);
  // Opacity falls faster than the intensity: 0.08 to the power 1.4 is about 0.029, and times 1.2
  // gives about 0.035.
  EXPECT_DOUBLE_EQ(faint[1].state.opacity, 1.2 * std::pow(0.08, 1.4));
  // Half strength still gives halo and disk alone, so glow, rays and ring all begin somewhere
  // above 0.5.
  EXPECT_EQ(ops(0.5).size(), 2u);
}

TEST_F(Renderer, MoonPhaseAndPath) {
  const platform::Date reference = platform::Date::since1970(947182440);
  EXPECT_EQ(SceneRenderer::moonPhase(reference), 0);
  EXPECT_NEAR(SceneRenderer::moonPhase(reference + 29.530588853 * 86400 / 2), 0.5, 1e-12);
  // A date before the reference must wrap round instead of going negative: -3 / 29.53 is about
  // -0.10, which becomes about 0.90.
  const double before = SceneRenderer::moonPhase(reference - 3 * 86400);
  EXPECT_GT(before, 0.85);
  EXPECT_LT(before, 1);

  const gfx::Path quarter = SceneRenderer::moonPath(34, 0.25);
  // The outline has one opening element, 48 along the outer edge, 49 along the terminator and one
  // closing element. Indices 49 to 97 are therefore the terminator, and index 24 lies halfway
  // along the outer edge, where the sign of x shows which side is lit.
  ASSERT_EQ(quarter.elements().size(), 1u + 48 + 49 + 1);
  for (std::size_t i = 49; i < 98; ++i) EXPECT_NEAR(quarter.elements()[i].a.x, 0, 1e-12);  // terminator on the diameter
  const gfx::Path waning = SceneRenderer::moonPath(34, 0.8);
  EXPECT_LT(waning.elements()[24].a.x, 0);  // lit on the left
  EXPECT_GT(quarter.elements()[24].a.x, 0);

  const Ops moon = record(only([](SceneConfig& c) { c.celestial = 0.5; }, false));
  // Halo, dark disk, lit part, five craters clipped to it, rim.
  ASSERT_EQ(moon.size(), 9u);
  // Operations 3 to 7 are the craters. The clip is asserted before it is dereferenced, and it must
  // be gone again by the rim at index 8, which runs round the whole disk.
  for (int i = 3; i < 8; ++i) {
    ASSERT_TRUE(moon[i].state.clip);
    EXPECT_EQ(moon[i].state.clip->front().path, moon[2].path);
  }
  EXPECT_FALSE(moon[8].state.clip);
  // The renderer takes the phase from the pinned clock. The pin is 7.4 days past the reference, so
  // the phase is 7.4 / 29.53, about 0.25.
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
      // The coarsest level has no coarser neighbour, so the lower bound does not apply to it.
      // Elsewhere each step down halves the width and doubles the enlargement, so anything at 1.5
      // or below could have used the next level.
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

// Clouds follow the frame's width only in part. Half of 1200 points gives a factor of 0.85 rather
// than 0.5, and twice the width gives 1.6, where it stays for wider frames. Time is fixed at 0 so
// the same clouds are compared.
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

// Sums over operations from up to but not including to. Streaks are batched many to a path, so
// operations alone would not count them.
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
  // The counts multiply out and are cut to whole numbers. For plain rain, 420 × 0.75 = 315; at 600
  // points, × 0.7 gives 220.5, so 220; at 2400 points, × 1.4 gives 441. Splashes do not change
  // with the width.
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
    // Three operations hold the streaks by depth and three more the splashes, which drizzle lacks.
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
    // The first three entries are the streak buckets, thin and pale to thick and strong, and the
    // last three the splashes. Night multiplies the alphas by 0.75, so 0.52 becomes 0.39, and
    // leaves the widths alone.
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
  // A depth of 0.5 gives 1.5 and lands in bucket 1. The min keeps a depth of exactly 1 from
  // indexing past the third bucket.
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
  // The first two elements are the start and end of one streak. A slope of 0.07 means 7 points
  // sideways for 100 points of fall.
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
    // The number of stones in the air varies with time, because each one is hidden late in its
    // bounce, so only a range is checked. Stones on the ground are a fixed 90, and night does not
    // dim them.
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
  // Rebuilds stone 0's timing with the same random channels as the renderer. It falls from 20
  // points above the frame to a ground line at 84 to 98 percent of the height, then bounces for
  // 0.38 to 0.58 seconds. With all rolls at 0.5, the fall takes 748 / 1080, about 0.69 seconds.
  const double G = h * (0.84 + 0.14 * rnd(0, 122)), F = (G + 20) / v, B = 0.38 + 0.2 * rnd(0, 123), T = F + B;
  auto stoneZero = [&](double tau) {
    const double t = (1 - rnd(0, 124)) * T + tau;                            // z = 1 + tau / T: cycle 1, time tau
    const Ops ops = record(only([](SceneConfig& c) { c.hail = 0.01; }), t);  // one stone, no ground stones
    // A hidden stone may leave no operation at all, so emptiness is checked before the first one
    // is read.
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
  // Full snow has 260 flakes and a blizzard 560, scaled by intensity and width: 260 × 0.65 = 169,
  // 560 × 0.7 = 392 at 600 points, 260 × 1.4 = 364 at 2400.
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
    // Near flakes are one image each, while middle and far flakes share one path per depth, so
    // images and subpaths are added up.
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
    // The settled snow is drawn last, which makes the far path the last but one.
    return ops[ops.size() - 2].path.elements()[0].a;
  };
  EXPECT_EQ(firstFar(0), firstFar(1));
}

}  // namespace
}  // namespace brisel
