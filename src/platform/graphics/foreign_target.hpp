// Our pictures laid into a Cairo context that another toolkit owns (GTK's
// drawing nodes), so that its renderer takes the pixels as they are instead
// of converting them. The context is known here only by its type's name.
#pragma once

#include "platform/graphics/geometry.hpp"
#include "platform/graphics/image.hpp"

extern "C" {
typedef struct _cairo cairo_t;
}

namespace brisel::gfx {

// Draws `image` over `at` (in the context's units) and releases `target`.
void paintAndRelease(cairo_t* target, const Image& image, Rect at);

}  // namespace brisel::gfx
