// What the graphics tests share: a picture drawn by a function, and a pixel
// compared with another within a tolerance per channel.
#pragma once

#include <gtest/gtest.h>

#include "platform/graphics/render.hpp"
#include "support/pixels.hpp"

namespace brisel::gfx::drawing {

inline void expectNear(testing::Pixel actual, testing::Pixel expected, int tolerance = 1) {
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

inline Image render(Size size, const DrawingFunction& draw, double scale = 1) { return renderImage(size, scale, draw); }

}  // namespace brisel::gfx::drawing
