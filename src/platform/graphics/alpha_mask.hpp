// An 8-bit coverage raster over a rectangle of points: what soft halos are
// made of before they are drawn as black with that alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/geometry.hpp"
#include "platform/graphics/graphics_context.hpp"
#include "platform/graphics/image.hpp"

namespace brisel::gfx {

class AlphaMask {
 public:
  AlphaMask() = default;
  // Clear, `width` × `height` pixels over `frame` (in points).
  AlphaMask(int width, int height, Rect frame);

  int width() const { return width_; }
  int height() const { return height_; }
  const Rect& frame() const { return frame_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }
  // True when no pixel has any alpha.
  bool clear() const;

  std::uint8_t* row(int y) { return &alpha_[std::size_t(y) * std::size_t(width_)]; }
  const std::uint8_t* row(int y) const { return &alpha_[std::size_t(y) * std::size_t(width_)]; }
  std::uint8_t at(int x, int y) const { return row(y)[x]; }
  const std::vector<std::uint8_t>& bytes() const { return alpha_; }

  // Draws black through the mask over its frame, scaled smoothly to the
  // context's pixels; only the rows and columns with any alpha are drawn.
  void draw(GraphicsContext& ctx) const;
  // The mask as black with its alpha, `scale` pixels a point, the size of
  // its frame.
  Image image(double scale) const;

 private:
  int width_ = 0, height_ = 0;
  Rect frame_;
  std::vector<std::uint8_t> alpha_;
};

// In-place operations on a float raster of `width` × `height` values in
// rows, the steps a soft halo is made in.
namespace mask {
// Each value becomes the largest within `radius` pixels along each axis (a
// square): the shape grows by that much on every side.
void spread(std::vector<float>& values, int width, int height, int radius);
// A box blur of `radius` pixels along each axis, `passes` times (two or
// three passes approach a Gaussian); the raster is taken to be clear
// beyond its edges.
void blur(std::vector<float>& values, int width, int height, int radius, int passes);
}  // namespace mask

}  // namespace brisel::gfx
