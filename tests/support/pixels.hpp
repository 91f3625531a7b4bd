// Reading pixels of rendered images in tests.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/image.hpp"

namespace brisel::testing {

using Pixel = std::array<int, 4>;  // premultiplied R, G, B, A

// The pixel at (x, y) in pixels.
inline Pixel pixelAt(const gfx::Image& image, int x, int y) {
  const auto bytes = image.rgbaBytes();
  const std::size_t i = (static_cast<std::size_t>(y) * image.pixelWidth() + x) * 4;
  return {bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
}

// How many pixels differ between two images of the same size, and by how
// much at most in any channel.
struct ImageDifference {
  int pixels = 0;
  int largest = 0;
};
inline ImageDifference difference(const gfx::Image& a, const gfx::Image& b) {
  const auto pa = a.rgbaBytes(), pb = b.rgbaBytes();
  ImageDifference d;
  for (std::size_t i = 0; i + 3 < pa.size() && i + 3 < pb.size(); i += 4) {
    int worst = 0;
    for (std::size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(pa[i + c] - pb[i + c]));
    if (worst > 0) ++d.pixels;
    d.largest = std::max(d.largest, worst);
  }
  if (pa.size() != pb.size()) d.largest = 255;
  return d;
}

// The largest difference in any byte of two pixel buffers, which are
// expected to be the same size.
inline int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  EXPECT_EQ(a.size(), b.size());
  int worst = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

}  // namespace brisel::testing
