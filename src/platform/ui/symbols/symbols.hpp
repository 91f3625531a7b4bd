// The toolkit's own symbol set: filled, rounded vector images built as paths,
// each drawn as a primary and a secondary layer so that monochrome and
// palette rendering colour them the way the views expect.
#pragma once

#include <string>
#include <vector>

#include "platform/graphics/color.hpp"
#include "platform/graphics/font.hpp"
#include "platform/graphics/geometry.hpp"
#include "platform/graphics/graphics_context.hpp"
#include "platform/graphics/path.hpp"

namespace brisel::ui::symbols {

enum class Layer { primary, secondary };

// One shape of a symbol in its design grid (24 units high). A filled shape
// with a line width is also stroked with it, which rounds its corners; a
// shape that is not filled is a stroke. Strokes have round caps and joins.
struct Shape {
  Layer layer = Layer::primary;
  gfx::Path path;
  bool filled = true;
  double lineWidth = 0;
};

struct Symbol {
  double width = 24;  // in grid units
  std::vector<Shape> shapes;
};

// The symbol of that name; null for a name the set does not have.
const Symbol* find(const std::string& name);

// Every name the set has.
const std::vector<std::string>& names();
bool exists(const std::string& name);

// The symbol's box at a font size: 1.2 × the size high, its own aspect wide.
gfx::Size size(const std::string& name, double fontSize);

// Draws the symbol into `box`. The secondary layer is drawn first with a gap
// cut around the primary shapes, then the primary layer over it, so the two
// read apart even in one colour. A weight above regular draws every shape
// with a heavier outline, one below it with a lighter one. An unknown name
// draws nothing.
void draw(gfx::GraphicsContext& ctx, const std::string& name, gfx::Rect box, const gfx::RGBA& primary,
          const gfx::RGBA& secondary, gfx::FontWeight weight = gfx::FontWeight::regular);

}  // namespace brisel::ui::symbols
