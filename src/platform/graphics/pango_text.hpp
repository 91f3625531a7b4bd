// The Pango side of text layouts: the layout the Cairo backend shows.
// Internal to the graphics layer.
#pragma once

#include <pango/pango.h>

#include "platform/graphics/text_layout.hpp"

namespace brisel::gfx {

struct TextLayoutAccess {
  using Shaped = TextLayout::Shaped;
  // Null for an empty layout.
  static PangoLayout* layout(const TextLayout& text);
  // How far below the layout's top its first line box starts, in points:
  // the layout is drawn this much higher than the text's origin.
  static double top(const TextLayout& text);
};

}  // namespace brisel::gfx
