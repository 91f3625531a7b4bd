// Drop shadows: what a drawing covers, blurred, tinted and moved, drawn
// beneath it. Cairo has no blur, so the coverage is rendered off screen and
// blurred in software.
#pragma once

#include <functional>

#include "platform/graphics/graphics_context.hpp"

namespace brisel::gfx {

struct Shadow {
  RGBA color;         // the shadow where the drawing is fully opaque
  double radius = 0;  // blur radius in points: the Gaussian's σ is half of it
  double x = 0, y = 0;
};

// Draws the shadow that `content` casts, not `content` itself. Only what
// `content` draws inside `bounds` casts one. The off-screen picture follows
// the scale of `ctx`'s transform, so the shadow is as sharp as the drawing.
void drawShadow(GraphicsContext& ctx, Rect bounds, const Shadow& shadow,
                const std::function<void(GraphicsContext&)>& content);

}  // namespace brisel::gfx
