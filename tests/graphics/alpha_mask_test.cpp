#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/graphics/alpha_mask.hpp"
#include "platform/graphics/recording.hpp"
#include "platform/graphics/render.hpp"
#include "support/pixels.hpp"

namespace brisel::gfx {
namespace {

// A raster of `w` × `h` zeros with one lit value at (x, y).
std::vector<float> dot(int w, int h, int x, int y) {
  std::vector<float> v(std::size_t(w * h), 0);
  v[std::size_t(y * w + x)] = 1;
  return v;
}

TEST(AlphaMaskSteps, SpreadGrowsTheShapeByItsRadiusOnEverySide) {
  struct Case {
    int x, y, radius;
  } cases[] = {{5, 5, 1}, {5, 5, 2}, {0, 0, 1}, {10, 3, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " r" << c.radius);
    auto v = dot(11, 9, c.x, c.y);
    mask::spread(v, 11, 9, c.radius);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 11; ++x) {
        const bool inside = std::abs(x - c.x) <= c.radius && std::abs(y - c.y) <= c.radius;
        EXPECT_EQ(v[std::size_t(y * 11 + x)], inside ? 1 : 0) << x << "," << y;
      }
  }
}

TEST(AlphaMaskSteps, BlurKeepsTheAmountAwayFromTheEdgesAndSpreadsItEvenly) {
  struct Case {
    int radius, passes;
  } cases[] = {{1, 1}, {2, 1}, {2, 2}, {3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "r" << c.radius << " x" << c.passes);
    const int w = 31, h = 31;
    auto v = dot(w, h, 15, 15);
    mask::blur(v, w, h, c.radius, c.passes);
    EXPECT_NEAR(std::accumulate(v.begin(), v.end(), 0.0), 1, 1e-5);
    const int reach = c.radius * c.passes;
    auto at = [&](int x, int y) { return v[std::size_t(y * w + x)]; };
    // Symmetric about the dot, nothing past its reach; one pass is a flat
    // box, more pile up in the middle.
    EXPECT_FLOAT_EQ(at(15 - reach, 15), at(15 + reach, 15));
    EXPECT_FLOAT_EQ(at(15, 15 - 1), at(15 + 1, 15));
    if (c.passes == 1)
      EXPECT_FLOAT_EQ(at(15, 15), at(15 + reach, 15));
    else
      EXPECT_GT(at(15, 15), at(16, 15));
    EXPECT_GT(at(15 + reach, 15), 0);
    EXPECT_EQ(at(15 + reach + 1, 15), 0);
    EXPECT_EQ(at(15, 15 - reach - 1), 0);
  }
}

// The mask draws as black with its alpha, scaled to the context, over its frame.
TEST(AlphaMask, DrawsBlackThroughItsAlphaOverItsFrame) {
  AlphaMask m(20, 10, {5, 5, 20, 10});
  for (int y = 2; y < 8; ++y)
    for (int x = 4; x < 16; ++x) m.row(y)[x] = 128;
  EXPECT_FALSE(m.clear());
  Recording rec;
  m.draw(rec.context);
  ASSERT_EQ(rec.operations().size(), 1u);
  const Image image = m.image(2);
  EXPECT_EQ(image.pixelWidth(), 40);
  EXPECT_EQ(image.pixelHeight(), 20);
  const auto middle = testing::pixelAt(image, 20, 10);
  EXPECT_EQ(int(middle[0]) + middle[1] + middle[2], 0);
  EXPECT_NEAR(middle[3], 128, 1);
  EXPECT_EQ(testing::pixelAt(image, 1, 1)[3], 0);
  // A clear mask draws nothing.
  Recording none;
  AlphaMask(8, 8, {0, 0, 8, 8}).draw(none.context);
  EXPECT_TRUE(none.operations().empty());
}

// On whole device pixels the mask is scaled by its own code; it must give
// what the rasteriser's smooth scaling of the whole mask gives.
TEST(AlphaMask, ScaledOnWholePixelsAsTheRasteriserScalesIt) {
  AlphaMask m(24, 16, {0, 0, 24, 16});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x)
      if ((y > 2 && y < 6) || y == 9 || (y > 11 && y < 15 && x > 3 && x < 20))
        m.row(y)[x] = std::uint8_t((x * 37 + y * 11) % 256);
  // Thirds of a pixel round differently in the rasteriser's 7-bit weights.
  struct Case {
    double scale;
    int tolerance;
  } cases[] = {{1, 1}, {2, 1}, {3, 2}};
  for (const auto& [scale, tolerance] : cases) {
    SCOPED_TRACE(scale);
    const Image own = m.image(scale);
    const Image reference = renderImage({24, 16}, scale, [&](GraphicsContext& g, Size) {
      g.draw(Image::fromAlpha(24, 16, m.bytes(), 1), {0, 0, 24, 16});
    });
    EXPECT_LE(testing::difference(own, reference).largest, tolerance);
  }
}

}  // namespace
}  // namespace brisel::gfx
