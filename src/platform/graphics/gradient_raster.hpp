// Concentric radial gradients computed directly into ARGB32 pixels. Every
// radial gradient of the sky is concentric, and Cairo's general two-circle
// gradients cost several times more per pixel.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics/color.hpp"

namespace brisel::gfx {

// Premultiplied ARGB32 colours of a gradient at evenly spaced positions.
class GradientTable {
 public:
  static constexpr int size = 512;
  // `colors` pairs with `locations` (ascending); alphas are multiplied by `opacity`.
  GradientTable(const std::vector<RGBA>& colors, const std::vector<double>& locations, double opacity);
  std::uint32_t at(float t) const;  // t clamped to [0, 1]
  bool endsClear() const { return (entries_.back() >> 24) == 0; }

 private:
  std::array<std::uint32_t, size> entries_{};
};

// Maps a pixel centre (x + 0.5, y + 0.5) to the gradient's user space.
struct PixelToUser {
  double xx, yx, xy, yy, x0, y0;  // u = xx·x + xy·y + x0, v = yx·x + yy·y + y0
};

struct ConcentricGradient {
  double cx, cy, r0, r1;
  const GradientTable* table;
};

struct LinearGradient {
  double x0, y0, x1, y1;  // the axis, start to end
  const GradientTable* table;
};

enum class GradientWrite {
  replace,  // every pixel of the box gets the gradient, padded beyond both circles
  over,     // composited over the pixels, nothing beyond the end circle
};

// Draws into the box [x0, x1) × [y0, y1) of an ARGB32 buffer.
void rasterize(std::uint8_t* data, int stride, int x0, int y0, int x1, int y1, const PixelToUser& map,
               const ConcentricGradient& gradient, GradientWrite mode);

// Fills the box with a linear gradient, padded beyond both ends.
void rasterize(std::uint8_t* data, int stride, int x0, int y0, int x1, int y1, const PixelToUser& map,
               const LinearGradient& gradient);

}  // namespace brisel::gfx
