// A flash of lightning screened over a finished frame, pixel by pixel.
#pragma once

#include "platform/graphics/color.hpp"
#include "platform/graphics/geometry.hpp"
#include "platform/graphics/gradient_raster.hpp"
#include "platform/graphics/image.hpp"

namespace brisel::raster {

// Screens, over every pixel of `image` (which nothing else may be drawing
// into), the solid `wash` and then `glow`, a concentric radial gradient
// centred on `center` (in the image's pixels) from radius `r0` to `r1` that
// keeps its end colours beyond both: a flash of light over a finished frame.
// Screen brightens each channel by the source's share of what it lacks, one
// pass doing what Cairo's general blend routine takes several times longer for.
void screenFlash(gfx::Image& image, gfx::RGBA wash, gfx::Point center, double r0, double r1,
                 const gfx::GradientTable& glow);

}  // namespace brisel::raster
