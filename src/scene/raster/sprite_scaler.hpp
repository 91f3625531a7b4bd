// Soft sprites enlarged bilinearly and composited, each with an opacity,
// straight into a layer of premultiplied pixels: Pixman's sample positions,
// 7-bit weights and rounding, with each pair of source rows blended once a
// row and nothing done where a sprite's rows are clear.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/geometry.hpp"
#include "platform/graphics/graphics_context.hpp"
#include "platform/graphics/image.hpp"

namespace brisel::raster {

using gfx::GraphicsContext;
using gfx::Image;
using gfx::Rect;

// The columns [first, last) of one row of a sprite outside which the row
// is clear (first >= last: all of it).
struct RowSpan {
  int first = 0, last = 0;
};
using RowSpans = std::vector<RowSpan>;
RowSpans occupiedColumns(const Image& sprite);

// A sprite drawn into `rect` (in the layer's pixels) with its alpha
// multiplied by `opacity`; `rows` are its occupiedColumns.
struct PlacedSprite {
  Image image;
  std::shared_ptr<const RowSpans> rows;
  Rect rect;
  double opacity = 1;
};

// Whether the layer draws `sprite` into `rect` as Cairo's image compositor
// does: at least at its own size on both axes (Cairo shrinks with another
// filter), within a sensible size, its rows described.
bool blendsLikeCairo(const PlacedSprite& sprite);

// Composites `sprite` over the pixels (premultiplied ARGB32, `stride`
// pixels a row) of the layer's columns [left, left + width) and rows
// [top, top + rows), bilinearly with its edge pixels repeated outwards,
// within the whole pixels nearest its rectangle. `bounds` is the whole
// layer, which Cairo would clip the sprite to.
void blendSprite(std::uint32_t* pixels, int stride, int left, int top, int width, int rows, const PlacedSprite& sprite,
                 const Rect& bounds);

// Draws through `ctx`, at full opacity, the rows [top, bottom) and columns
// [0, width) of a transparent layer with `sprites` composited over it in
// order, `density` of its pixels a unit of `ctx`, band by band: one pass
// over the screen for the lot instead of one per sprite.
void drawSpriteLayer(GraphicsContext& ctx, double density, int width, int top, int bottom,
                     const std::vector<PlacedSprite>& sprites);

}  // namespace brisel::raster
