// The toolkit's own symbol set: filled, rounded vector images, each drawn as
// a primary and a secondary layer so that monochrome and palette rendering
// colour them the way the views expect.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "platform/graphics/color.hpp"
#include "platform/graphics/geometry.hpp"

namespace brisel::ui::symbols {

// Every name the set has.
const std::vector<std::string>& names();
bool exists(const std::string& name);

// The symbol's box at a font size: 1.2 × the size high, its own aspect wide.
gfx::Size size(const std::string& name, double fontSize);

// Draws the symbol into `box`. The secondary layer is drawn first with a gap
// cut around the primary shapes, then the primary layer over it, so the two
// read apart even in one colour. An unknown name draws nothing.
void draw(cairo_t* cr, const std::string& name, gfx::Rect box, const gfx::RGBA& primary,
          const gfx::RGBA& secondary);

}  // namespace brisel::ui::symbols
