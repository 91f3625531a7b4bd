// The Pango side of text layouts: the layout the Cairo backend shows.
// Internal to the graphics layer.
#pragma once

#include <pango/pango.h>

#include "platform/graphics/text_layout.hpp"

namespace brisel::gfx {

struct TextLayoutAccess {
  // Null for an empty layout.
  static PangoLayout* layout(const TextLayout& text);
};

}  // namespace brisel::gfx
