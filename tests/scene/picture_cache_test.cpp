#include "scene/picture_cache.hpp"

#include <gtest/gtest.h>

#include <atomic>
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

TEST(PictureCache, MadeForAKeyThatComesBackAndKeptPerKeyAndResolution) {
  std::atomic<int> paintings = 0;
  auto draw = [&](gfx::GraphicsContext& ctx, const std::string& key) {
    PictureCache::draw(ctx, {10, 10}, 2, key, [&](gfx::GraphicsContext& target) {
      ++paintings;
      disc(target);
    });
  };
  gfx::Recording once, again, later, half;
  draw(once.context, "test disc");  // painted directly: perhaps never asked for again
  draw(again.context, "test disc");
  draw(later.context, "test disc");
  half.context.scaleBy(0.5, 0.5);  // half the pixels: a picture of its own
  draw(half.context, "test disc");
  draw(half.context, "test disc");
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
    PictureCache::draw(ctx, {10, 10}, 2, "test direct", disc);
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
      PictureCache::draw(rec.context, {256, 512}, 2, "test large " + std::to_string(i), disc);
  EXPECT_LE(PictureCache::bytes(), PictureCache::capacityBytes);
  EXPECT_GE(PictureCache::bytes(), PictureCache::capacityBytes - (1u << 20));
}

TEST(PictureCache, APictureKeptApartOutlastsTheOthersAndFadesWithTheContext) {
  auto apart = [](gfx::GraphicsContext& ctx, const std::string& key) {
    gfx::GraphicsContext faded = ctx;
    faded.setOpacity(0.5);
    PictureCache::drawApart(faded, {10, 10}, 2, key, disc);
  };
  gfx::Recording first, kept;
  apart(first.context, "test apart");
  apart(kept.context, "test apart");
  // Filling the shared pictures beyond their capacity leaves it in place.
  const int count = static_cast<int>(PictureCache::capacityBytes >> 20) + 2;
  for (int i = 0; i < count; ++i)
    for (int time = 0; time < 2; ++time)
      PictureCache::draw(first.context, {256, 512}, 2, "test apart filler " + std::to_string(i), disc);
  gfx::Recording later;
  apart(later.context, "test apart");
  ASSERT_EQ(kept.operations().size(), 1u);
  ASSERT_EQ(later.operations().size(), 1u);
  EXPECT_EQ(kept.operations()[0].kind, Kind::image);
  EXPECT_TRUE(kept.operations()[0].image.sameObject(later.operations()[0].image));

  // Drawn at the context's opacity, it gives what painting directly gives.
  auto render = [&](bool throughPicture) {
    return gfx::renderImage({10, 10}, 2,
                            [&](gfx::GraphicsContext& ctx, gfx::Size) {
                              if (throughPicture) {
                                apart(ctx, "test apart");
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
  apart(first.context, "test apart other");
  apart(first.context, "test apart other");
  gfx::Recording gone;
  apart(gone.context, "test apart");
  ASSERT_EQ(gone.operations().size(), 1u);
  EXPECT_EQ(gone.operations()[0].kind, Kind::fill);
}

TEST(PictureCache, ThreadsDrawingAtOnceGetTheSamePicture) {
  std::vector<std::vector<std::uint8_t>> seen(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] {
      seen[i] = gfx::renderImage({10, 10}, 2, [](gfx::GraphicsContext& ctx, gfx::Size) {
                  for (int time = 0; time < 3; ++time) PictureCache::draw(ctx, {10, 10}, 2, "test threads", disc);
                }).rgbaBytes();
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& bytes : seen) EXPECT_EQ(bytes, seen[0]);
}

}  // namespace
}  // namespace brisel
