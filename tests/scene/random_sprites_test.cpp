/*
 * Pins down seeded random numbers and the cloud, fog and dot sprites kept in a shared bank. Exact
 * values fix the hash, the generator and the seeds; the sprites are checked by object identity for
 * caching and by bytes for content. The bank is one object for the whole process, so pictures
 * cached by one test are still there for the next. The concurrency test therefore needs a key that
 * no other test here asks for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "scene/random.hpp"
#include "scene/sprite_bank.hpp"

namespace brisel {
namespace {

TEST(Random, HashAndGeneratorGiveTheReferenceValues) {
  EXPECT_EQ(rnd(0, 0), 0.6434417972285589);
  EXPECT_EQ(rnd(1, 1), 0.23459682724614495);
  SeededRandom r(1);
  // The two draws must stay in this order, because each call moves the generator's state on.
  // Equality is exact, so even a change in rounding fails here.
  EXPECT_EQ(r.next(), 5.866995778092132e-11);
  EXPECT_EQ(r.next(), 0.06250387570981197);
}

TEST(Random, HashStaysInRangeForExtremeAndNegativeArguments) {
  for (std::int64_t a : {INT64_MIN, std::int64_t{-1}, std::int64_t{0}, INT64_MAX}) {
    for (std::int64_t b : {std::int64_t{-977}, std::int64_t{3}, INT64_MAX}) {
      const double v = rnd(a, b);
      EXPECT_GE(v, 0);
      EXPECT_LT(v, 1);
    }
  }
  EXPECT_NE(rnd(5, 1), rnd(5, 2));  // channels of one particle are independent
}

TEST(Random, ZeroSeedIsReplacedSoTheGeneratorNeverSticksAtZero) {
  SeededRandom zero(0);
  EXPECT_EQ(zero.state, 0xDEADBEEFull);
  SeededRandom same(0xDEADBEEF);
  EXPECT_EQ(zero.next(), same.next());
  // Checked after a draw, so it covers the step as well as the constructor.
  EXPECT_NE(zero.state, 0u);
}

TEST(Random, Frac) {
  // Measured from the floor, not by truncation: -0.25 - (-1) = 0.75.
  EXPECT_EQ(frac(-0.25), 0.75);
  EXPECT_EQ(frac(3), 0);
  EXPECT_EQ(frac(2.5), 0.5);
  // A tiny negative value would round to exactly 1; it must stay below 1.
  EXPECT_LT(frac(-1e-20), 1);
}

TEST(SpriteBank, SeedsOfVariantZeroAndNoZeroSeeds) {
  EXPECT_EQ(SpriteBank::cloudSeed(0), 0x9E3779B97F4A7C15ull);
  EXPECT_EQ(SpriteBank::fogSeed(0), 0x3B69F3FBCA42480Full);
  for (int v = 0; v < 12; ++v) {
    EXPECT_NE(SpriteBank::cloudSeed(v), 0u);
    EXPECT_NE(SpriteBank::fogSeed(v), 0u);
  }
}

TEST(SpriteBank, CachedSpritesAreTheSameObjectPerKey) {
  auto& bank = SpriteBank::shared();
  const gfx::Image gray0 = bank.cloud(0, CloudTone::gray);
  // Identity, not equal pixels, is what shows the cache at work. Variant numbers wrap: cloud 6
  // shares the picture of cloud 0, and fog 4 that of fog 1.
  EXPECT_TRUE(bank.cloud(6, CloudTone::gray).sameObject(gray0));
  EXPECT_TRUE(bank.cloud(0, CloudTone::gray).sameObject(gray0));
  EXPECT_FALSE(bank.cloud(0, CloudTone::nightGray).sameObject(gray0));
  EXPECT_FALSE(bank.cloud(1, CloudTone::gray).sameObject(gray0));
  EXPECT_TRUE(bank.fog(4, true).sameObject(bank.fog(1, true)));
  EXPECT_FALSE(bank.fog(1, false).sameObject(bank.fog(1, true)));
  EXPECT_TRUE(bank.softDot().sameObject(bank.softDot()));
}

// The alpha of every pixel: the shape of a sprite, whatever its colours.
std::vector<std::uint8_t> alphas(const gfx::Image& image) {
  std::vector<std::uint8_t> out;
  const auto bytes = image.rgbaBytes();
  // Bytes run red, green, blue, alpha, so alpha starts at index 3 and recurs every fourth byte.
  for (std::size_t i = 3; i < bytes.size(); i += 4) out.push_back(bytes[i]);
  return out;
}

TEST(SpriteBank, SizesAndShapes) {
  auto& bank = SpriteBank::shared();
  const gfx::Image cloud = bank.cloud(2, CloudTone::storm);
  EXPECT_EQ(cloud.pixelWidth(), 1040);
  EXPECT_EQ(cloud.pixelHeight(), 520);
  EXPECT_EQ(cloud.size(), SpriteBank::cloudSize);
  const gfx::Image fog = bank.fog(0, false);
  EXPECT_EQ(fog.pixelWidth(), 2048);
  EXPECT_EQ(fog.pixelHeight(), 440);
  EXPECT_EQ(fog.size(), SpriteBank::fogSize);
  // The seed depends on the variant alone: the same shape in other colours.
  EXPECT_EQ(alphas(bank.cloud(2, CloudTone::bright)), alphas(cloud));
  EXPECT_NE(cloud.rgbaBytes(), bank.cloud(2, CloudTone::bright).rgbaBytes());
  EXPECT_EQ(alphas(bank.fog(0, true)), alphas(fog));
  EXPECT_NE(alphas(bank.cloud(3, CloudTone::storm)), alphas(cloud));

  const gfx::Image dot = bank.softDot();
  EXPECT_EQ(dot.size(), (gfx::Size{32, 32}));
  const auto bytes = dot.rgbaBytes();
  // The dot is 32 points wide but 64 pixels, hence a row stride of 64 and a centre at (32, 32).
  // Pixel (2, 8) lies about 38 pixels from there, outside the inscribed circle of radius 32.
  auto pixel = [&](int x, int y) { return bytes[(static_cast<std::size_t>(y) * 64 + x) * 4 + 3]; };
  EXPECT_GE(pixel(32, 32), 240);  // opaque at the centre
  EXPECT_EQ(pixel(0, 0), 0);      // nothing beyond the rim
  EXPECT_EQ(pixel(2, 8), 0);
  EXPECT_EQ(bytes[(32 * 64 + 32) * 4], pixel(32, 32));  // white: red equals alpha when premultiplied
}

TEST(SpriteBank, LevelsForHowMuchASpriteIsMagnified) {
  struct Case {
    double scale;
    int cloud, fog;
  } cases[] = {
      {4, 0, 0},    {1, 1, 2},    {0.7, 2, 3}, {0.5, 2, 3},  {0.35, 3, 3},
      {0.25, 3, 3}, {0.05, 3, 3}, {1.5, 1, 2}, {2.01, 0, 1},
  };
  // A higher level is a smaller picture, so the level rises as the scale falls and stays at 3 even
  // for 0.05. Fog mostly sits one level above cloud: at 2.01 a cloud takes level 0 and fog level
  // 1.
  for (const auto& c : cases) {
    EXPECT_EQ(SpriteBank::cloudLevel(c.scale), c.cloud) << c.scale;
    EXPECT_EQ(SpriteBank::fogLevel(c.scale), c.fog) << c.scale;
  }
}

// Alpha of `image` at a point given in pixels, interpolated between centres.
double alphaAt(const std::vector<std::uint8_t>& alpha, int width, int height, double x, double y) {
  // Pixel centres lie at half coordinates, so subtracting 0.5 turns a place into an index.
  // Clamping repeats the border pixels outward.
  const double fx = std::clamp(x - 0.5, 0.0, width - 1.0), fy = std::clamp(y - 0.5, 0.0, height - 1.0);
  // Stopping at the last pixel but one keeps x0 + 1 and y0 + 1 inside the picture, which must be
  // at least two pixels each way. With width 4 and x = 4, fx is 3, x0 is 2 and u is 1, which
  // selects pixel 3.
  const int x0 = std::min(static_cast<int>(fx), width - 2), y0 = std::min(static_cast<int>(fy), height - 2);
  const double u = fx - x0, v = fy - y0;
  auto at = [&](int px, int py) { return double(alpha[static_cast<std::size_t>(py) * width + px]); };
  return (1 - v) * ((1 - u) * at(x0, y0) + u * at(x0 + 1, y0)) +
         v * ((1 - u) * at(x0, y0 + 1) + u * at(x0 + 1, y0 + 1));
}

TEST(SpriteBank, EveryLevelIsTheFullSpriteAtItsResolution) {
  auto& bank = SpriteBank::shared();
  struct Sprite {
    const char* name;
    std::function<gfx::Image(int level)> image;
    int width, height;
  } sprites[] = {
      {"cloud", [&](int level) { return bank.cloud(3, CloudTone::bright, level); }, 1040, 520},
      {"fog", [&](int level) { return bank.fog(2, true, level); }, 2048, 440},
  };
  for (const auto& sprite : sprites) {
    const gfx::Image full = sprite.image(0);
    const auto fullAlpha = alphas(full);
    for (int level = 1; level < SpriteBank::levels; ++level) {
      SCOPED_TRACE(std::string(sprite.name) + " level " + std::to_string(level));
      const gfx::Image image = sprite.image(level);
      EXPECT_TRUE(image.sameObject(sprite.image(level)));
      EXPECT_FALSE(image.sameObject(full));
      // The comparison below maps pixels by a factor of exactly 1 << level, so a wrong size ends
      // the test here.
      ASSERT_EQ(image.pixelWidth(), sprite.width >> level);
      ASSERT_EQ(image.pixelHeight(), sprite.height >> level);
      // The size in points is the same at every level; only the pixel count changes.
      EXPECT_EQ(image.size(), full.size());
      // Each pixel holds what the full sprite holds at the same place.
      const auto alpha = alphas(image);
      const int f = 1 << level;
      int worst = 0;
      for (int y = 0; y < image.pixelHeight(); y += 3) {
        for (int x = 0; x < image.pixelWidth(); x += 3) {
          // Maps a pixel's centre into the full sprite. At level 1, pixel 0 lands on 1.0, midway
          // between full pixels 0 and 1, so the expected value is the mean of a 2 × 2 block.
          const double expected = alphaAt(fullAlpha, sprite.width, sprite.height, (x + 0.5) * f, (y + 0.5) * f);
          worst = std::max(
              worst,
              static_cast<int>(std::abs(alpha[static_cast<std::size_t>(y) * image.pixelWidth() + x] - expected) + 0.5));
        }
      }
      EXPECT_LE(worst, 3);
    }
  }
}

TEST(SpriteBank, CloudBodyIsLighterAtTheCrownThanAtTheBase) {
  const gfx::Image cloud = SpriteBank::shared().cloud(0, CloudTone::gray);
  const auto bytes = cloud.rgbaBytes();
  auto unpremultiplied = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * 1040 + x) * 4;
    // Divides the alpha back out of red, so that a thin part doesn't pass for a dark one: red 60
    // at alpha 120 gives 127.5. Clear pixels give 0 instead of dividing by zero.
    return bytes[i + 3] ? 255.0 * bytes[i] / bytes[i + 3] : 0.0;
  };
  // Rows count downwards, so 220 is nearer the crown and 430 nearer the base.
  EXPECT_GT(unpremultiplied(520, 220), unpremultiplied(520, 430));
  EXPECT_EQ(bytes[3], 0);  // the corners stay empty
}

TEST(SpriteBank, ConcurrentFirstUseYieldsOneImagePerKey) {
  std::vector<gfx::Image> seen(4);
  std::vector<std::thread> threads;
  // The vector already has its full length and each thread writes only its own element, so the
  // writes need no lock. The index is captured by value because the loop goes on changing it.
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = SpriteBank::shared().cloud(5, CloudTone::nightStorm); });
  // Joining first makes the images written by the threads visible to the comparison.
  for (auto& t : threads) t.join();
  for (const auto& image : seen) EXPECT_TRUE(image.sameObject(seen[0]));
}

TEST(SpriteBank, RenderingIsReproducible) {
  EXPECT_EQ(SpriteBank::makeCloud(4, CloudTone::dark).rgbaBytes(),
            SpriteBank::makeCloud(4, CloudTone::dark).rgbaBytes());
  // Fog 5 wraps to variant 2, so a newly made picture must match the bank's byte for byte.
  EXPECT_EQ(SpriteBank::makeFog(2, false).rgbaBytes(), SpriteBank::shared().fog(5, false).rgbaBytes());
}

}  // namespace
}  // namespace brisel
