// Brisel's application icon: a sun behind a cloud from our own symbol set on
// a sky-coloured rounded square, drawn to any size.
#pragma once

#include "platform/graphics/graphics_context.hpp"

namespace brisel::app {

void drawIcon(gfx::GraphicsContext& ctx, gfx::Size size);

}  // namespace brisel::app
