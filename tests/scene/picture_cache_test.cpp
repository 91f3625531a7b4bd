#include "scene/picture_cache.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/recording.hpp"
#include "platform/graphics/render.hpp"

namespace brisel {
namespace {

using Kind = gfx::DrawOperation::Kind;

// A white disc in the middle of a 10 by 10 point area.
void disc(gfx::GraphicsContext& ctx) { ctx.fill(gfx::Path::ellipse({2, 2, 6, 6}), gfx::Color::white()); }

// A key of the tests' own, under a name no weather has.
PictureCache::PictureKey testKey(const std::string& name) {
  return PictureCache::FrameKey{"test " + name, true, {10}, {10}, std::nullopt};
}

TEST(PictureCache, MadeForAKeyThatComesBackAndKeptPerKeyAndResolution) {
  std::atomic<int> paintings = 0;
  auto draw = [&](gfx::GraphicsContext& ctx, const PictureCache::PictureKey& key) {
    PictureCache::draw(ctx, {10, 10}, 2, key, [&](gfx::GraphicsContext& target) {
      ++paintings;
      disc(target);
    });
  };
  gfx::Recording once, again, later, half;
  draw(once.context, testKey("disc"));  // painted directly: perhaps never asked for again
  draw(again.context, testKey("disc"));
  draw(later.context, testKey("disc"));
  half.context.scaleBy(0.5, 0.5);  // half the pixels: a picture of its own
  draw(half.context, testKey("disc"));
  draw(half.context, testKey("disc"));
  EXPECT_EQ(paintings, 4);
  ASSERT_EQ(once.operations().size(), 1u);
  EXPECT_EQ(once.operations()[0].kind, Kind::fill);
  ASSERT_EQ(again.operations().size(), 1u);
  const auto op = again.operations()[0];
  ASSERT_EQ(op.kind, Kind::image);
  EXPECT_TRUE(op.image.sameObject(later.operations()[0].image));
  EXPECT_EQ(op.image.pixelWidth(), 20);
  EXPECT_EQ(op.rect, (gfx::Rect{0, 0, 10, 10}));
  ASSERT_EQ(half.operations().size(), 2u);
  EXPECT_EQ(half.operations()[1].image.pixelWidth(), 10);

  // The picture holds what painting directly gives.
  const auto direct = gfx::renderImage({10, 10}, 2, [](gfx::GraphicsContext& ctx, gfx::Size) { disc(ctx); });
  EXPECT_EQ(op.image.rgbaBytes(), direct.rgbaBytes());
}

TEST(PictureCache, RotatedOrStretchedContextsPaintDirectly) {
  for (bool rotated : {true, false}) {
    gfx::Recording rec;
    gfx::GraphicsContext ctx = rec.context;
    if (rotated)
      ctx.rotate(0.3);
    else
      ctx.scaleBy(1, 2);
    PictureCache::draw(ctx, {10, 10}, 2, testKey("direct"), disc);
    ASSERT_EQ(rec.operations().size(), 1u);
    EXPECT_EQ(rec.operations()[0].kind, Kind::fill);
  }
}

TEST(PictureCache, StaysWithinItsCapacity) {
  // Pictures of a megabyte each, more than the cache holds.
  const int count = static_cast<int>(PictureCache::capacityBytes >> 20) + 4;
  gfx::Recording rec;
  for (int i = 0; i < count; ++i)
    for (int time = 0; time < 2; ++time)
      PictureCache::draw(rec.context, {256, 512}, 2, testKey("large " + std::to_string(i)), disc);
  EXPECT_LE(PictureCache::bytes(), PictureCache::capacityBytes);
  EXPECT_GE(PictureCache::bytes(), PictureCache::capacityBytes - (1u << 20));
}

TEST(PictureCache, APictureKeptApartOutlastsTheOthersAndFadesWithTheContext) {
  auto apart = [](gfx::GraphicsContext& ctx, const PictureCache::PictureKey& key) {
    gfx::GraphicsContext faded = ctx;
    faded.setOpacity(0.5);
    PictureCache::drawApart(faded, {10, 10}, 2, key, disc);
  };
  gfx::Recording first, kept;
  apart(first.context, testKey("apart"));
  apart(kept.context, testKey("apart"));
  // Filling the shared pictures beyond their capacity leaves it in place.
  const int count = static_cast<int>(PictureCache::capacityBytes >> 20) + 2;
  for (int i = 0; i < count; ++i)
    for (int time = 0; time < 2; ++time)
      PictureCache::draw(first.context, {256, 512}, 2, testKey("apart filler " + std::to_string(i)), disc);
  gfx::Recording later;
  apart(later.context, testKey("apart"));
  ASSERT_EQ(kept.operations().size(), 1u);
  ASSERT_EQ(later.operations().size(), 1u);
  EXPECT_EQ(kept.operations()[0].kind, Kind::image);
  EXPECT_TRUE(kept.operations()[0].image.sameObject(later.operations()[0].image));

  // Drawn at the context's opacity, it gives what painting directly gives.
  auto render = [&](bool throughPicture) {
    return gfx::renderImage({10, 10}, 2,
                            [&](gfx::GraphicsContext& ctx, gfx::Size) {
                              if (throughPicture) {
                                apart(ctx, testKey("apart"));
                              } else {
                                gfx::GraphicsContext faded = ctx;
                                faded.setOpacity(0.5);
                                disc(faded);
                              }
                            })
        .rgbaBytes();
  };
  const auto picture = render(true), direct = render(false);
  ASSERT_EQ(picture.size(), direct.size());
  for (std::size_t i = 0; i < picture.size(); ++i) EXPECT_NEAR(picture[i], direct[i], 1) << "byte " << i;

  // The next key takes its place.
  apart(first.context, testKey("apart other"));
  apart(first.context, testKey("apart other"));
  gfx::Recording gone;
  apart(gone.context, testKey("apart"));
  ASSERT_EQ(gone.operations().size(), 1u);
  EXPECT_EQ(gone.operations()[0].kind, Kind::fill);
}

// The picture kept for `key` (drawn twice: the first time is painted directly).
gfx::Image keptFor(const PictureCache::PictureKey& key) {
  gfx::Recording rec;
  for (int time = 0; time < 2; ++time) PictureCache::draw(rec.context, {10, 10}, 2, key, disc);
  const auto& ops = rec.operations();
  return ops.size() == 2 && ops[1].kind == Kind::image ? ops[1].image : gfx::Image();
}

TEST(PictureCache, KeysDifferingInOneFieldNeverShareAPicture) {
  using namespace PictureCache;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const SkyKey sky{{0x112233, 0x445566}, {10.25}, {11}, {0.5}, {0.5}, std::nullopt, std::nullopt, std::nullopt};
  const BoltKey bolt{7, {0.3}, {10.25}, {11}, {1}, {2}, {3}, {4}};
  const FrameKey frame{"test fields", false, {10.25}, {11}, 20000};
  struct Case {
    const char* field;
    PictureKey base, changed;
  };
  auto with = [](auto key, auto change) {
    change(key);
    return PictureKey(key);
  };
  const Case cases[] = {
      {"sky colours", sky, with(sky, [](SkyKey& k) { k.colors.back() = 0x445567; })},
      {"sky width", sky, with(sky, [](SkyKey& k) { k.width = {std::nextafter(10.25, 11)}; })},
      {"sky height", sky, with(sky, [](SkyKey& k) { k.height = {12}; })},
      {"sky pixel width", sky, with(sky, [](SkyKey& k) { k.pixelWidth = {0.25}; })},
      {"sky pixel height", sky, with(sky, [](SkyKey& k) { k.pixelHeight = {0.25}; })},
      {"sky glow", sky, with(sky, [](SkyKey& k) { k.glow = Exact{0.7}; })},
      {"sky milky way", sky, with(sky, [](SkyKey& k) { k.milkyWay = Exact{0.7}; })},
      {"sky deck", sky,
       with(sky,
            [](SkyKey& k) {
              k.deck = SkyKey::Deck{{0.7}, 0};
            })},
      {"sky deck tone",
       with(sky,
            [](SkyKey& k) {
              k.deck = SkyKey::Deck{{0.7}, 0};
            }),
       with(sky,
            [](SkyKey& k) {
              k.deck = SkyKey::Deck{{0.7}, 1};
            })},
      {"bolt seed", bolt, with(bolt, [](BoltKey& k) { k.seed = 8; })},
      {"bolt x", bolt, with(bolt, [](BoltKey& k) { k.x = {0.4}; })},
      {"bolt width", bolt, with(bolt, [](BoltKey& k) { k.width = {12}; })},
      {"bolt height", bolt, with(bolt, [](BoltKey& k) { k.height = {12}; })},
      {"bolt box x", bolt, with(bolt, [](BoltKey& k) { k.boxX = {-0.0}; })},
      {"bolt box y", bolt, with(bolt, [](BoltKey& k) { k.boxY = {5}; })},
      {"bolt box width", bolt, with(bolt, [](BoltKey& k) { k.boxWidth = {5}; })},
      {"bolt box height", bolt, with(bolt, [](BoltKey& k) { k.boxHeight = {5}; })},
      {"frost glows strength", FrostGlowsKey{{10.25}, {11}, {0.5}}, FrostGlowsKey{{10.25}, {11}, {0.6}}},
      {"frost glows width", FrostGlowsKey{{10.25}, {11}, {0.5}}, FrostGlowsKey{{10.5}, {11}, {0.5}}},
      {"frost glows height", FrostGlowsKey{{10.25}, {11}, {0.5}}, FrostGlowsKey{{10.25}, {12}, {0.5}}},
      {"frost crystals width", FrostCrystalsKey{{10.25}, {11}}, FrostCrystalsKey{{10.5}, {11}}},
      {"frost crystals height", FrostCrystalsKey{{10.25}, {11}}, FrostCrystalsKey{{10.25}, {12}}},
      {"frame kind", frame, with(frame, [](FrameKey& k) { k.kind = "test fields 2"; })},
      {"frame day", frame, with(frame, [](FrameKey& k) { k.isDay = true; })},
      {"frame width", frame, with(frame, [](FrameKey& k) { k.width = {12}; })},
      {"frame height", frame, with(frame, [](FrameKey& k) { k.height = {12}; })},
      {"frame night", frame, with(frame, [](FrameKey& k) { k.night = 20001; })},
      {"veil width", VeilKey{{10.25}, {11}}, VeilKey{{10.5}, {11}}},
      {"veil height", VeilKey{{10.25}, {11}}, VeilKey{{10.25}, {12}}},
      {"kind of picture", VeilKey{{10.25}, {11}}, FrostCrystalsKey{{10.25}, {11}}},
      {"zero's sign", VeilKey{{0.0}, {11}}, VeilKey{{-0.0}, {11}}},
  };
  for (const Case& c : cases) {
    const gfx::Image base = keptFor(c.base), changed = keptFor(c.changed);
    ASSERT_FALSE(base.isEmpty()) << c.field;
    ASSERT_FALSE(changed.isEmpty()) << c.field;
    EXPECT_FALSE(base.sameObject(changed)) << c.field;
  }
  // Equal keys do share one, NaNs of one sign included, as a number in a key
  // is compared to the last bit.
  for (const PictureKey& key : {PictureKey(sky), PictureKey(VeilKey{{nan}, {11}})}) {
    const gfx::Image first = keptFor(key), again = keptFor(PictureKey(key));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.sameObject(again));
  }
}

TEST(PictureCache, ThreadsDrawingAtOnceGetTheSamePicture) {
  std::vector<std::vector<std::uint8_t>> seen(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] {
      seen[i] = gfx::renderImage({10, 10}, 2, [](gfx::GraphicsContext& ctx, gfx::Size) {
                  for (int time = 0; time < 3; ++time) PictureCache::draw(ctx, {10, 10}, 2, testKey("threads"), disc);
                }).rgbaBytes();
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& bytes : seen) EXPECT_EQ(bytes, seen[0]);
}

}  // namespace
}  // namespace brisel
