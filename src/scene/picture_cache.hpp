// Pictures of the sky's still layers (the sky gradient, the milky way, an
// unbroken deck, the frost glows, the widget's veil), each drawn once at the
// resolution it is shown at and then composited as one image; and pictures
// of soft layers drawn at a fraction of that resolution.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "platform/graphics/graphics_context.hpp"
#include "scene/picture_key.hpp"
#include "scene/raster/pixel_layer.hpp"

namespace brisel::PictureCache {

// The most the cache keeps: the still layers of a large widget's live sky
// (three pictures of 728 by 764 pixels). The least recently used go first.
inline constexpr std::size_t capacityBytes = 8u << 20;

// Draws `size` points of what `paint` draws (in points, from the origin)
// through `ctx` at `pixelDensity` screen pixels per point of `ctx`, from a
// picture kept under `key`, which names everything `paint` depends on
// besides the size and the resolution. The first time a key is asked for,
// inside what another kept picture stands for, and whenever the transform
// rotates or stretches (where a picture would be resampled), `paint` draws
// directly through `ctx` instead.
void draw(gfx::GraphicsContext& ctx, gfx::Size size, double pixelDensity, const PictureKey& key,
          const std::function<void(gfx::GraphicsContext&)>& paint);

// Like `draw`, but the picture is kept apart from the others, outside their
// capacity, in a place that holds one picture and gives it up to the next
// key: for a layer drawn every frame beside the still layers whose pictures
// it would otherwise push out (the frost crystals over a live sky). It holds
// sharp lines, so it is used only where it lands on whole pixels.
void drawApart(gfx::GraphicsContext& ctx, gfx::Size size, double pixelDensity, const PictureKey& key,
               const std::function<void(gfx::GraphicsContext&)>& paint);

// Draws `size` points of what `paint` draws through a picture made now at
// `pixelDensity` / `factor` pixels per point of `ctx` and enlarged `factor`
// times to the screen: for layers without a detail finer than several of
// its pixels. Draws directly where `draw` would.
void drawReduced(gfx::GraphicsContext& ctx, gfx::Size size, double pixelDensity, int factor,
                 const std::function<void(gfx::GraphicsContext&)>& paint);

// The screen pixels that `size` points drawn through `ctx` at `pixelDensity`
// pixels a point cover, when a picture of them would land on whole pixels
// and be drawn pixel for pixel: for layers rasterised straight into pixels.
struct PixelGrid {
  int pw = 0, ph = 0;  // the picture's pixels
  double density = 0;  // its pixels per point of `ctx`
  gfx::Rect frame() const { return {0, 0, pw / density, ph / density}; }
};
std::optional<PixelGrid> wholePixelGrid(const gfx::GraphicsContext& ctx, gfx::Size size, double pixelDensity);

// Draws, through `ctx` at full opacity, the rows [top, bottom) of `grid`
// that `paint` rasterises into pixel layers (given in the grid's pixels), a
// band of rows at a time: the layers' buffers stay small and are used again
// band after band instead of being mapped afresh every frame.
void drawPixelBands(gfx::GraphicsContext& ctx, const PixelGrid& grid, int top, int bottom,
                    const std::function<void(raster::PixelLayer&)>& paint);

// Draws, through `ctx` at full opacity, what `paint` draws through a picture
// of `grid`'s pixels (made at `pixelDensity` pixels a point below the
// context's own scale) once `finish` has changed it pixel by pixel: for a
// layer that works on the pixels beneath it. What `paint` draws must cover
// the picture opaquely, as the picture replaces what lies under it.
void drawFinished(gfx::GraphicsContext& ctx, const PixelGrid& grid, double pixelDensity,
                  const std::function<void(gfx::GraphicsContext&)>& paint,
                  const std::function<void(gfx::Image&)>& finish);

// The bytes the kept pictures take.
std::size_t bytes();

}  // namespace brisel::PictureCache
