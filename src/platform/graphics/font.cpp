/*
 * Gives each named weight its number, and 400 to a value outside the enumeration.
 */
#include "platform/graphics/font.hpp"

namespace brisel::gfx {

int numericWeight(FontWeight weight) {
  switch (weight) {
    // Declaration order is not numeric order: ultraLight precedes thin but is heavier.
    case FontWeight::ultraLight: return 200;
    case FontWeight::thin: return 100;
    case FontWeight::light: return 300;
    case FontWeight::regular: return 400;
    case FontWeight::medium: return 500;
    case FontWeight::semibold: return 600;
    case FontWeight::bold: return 700;
    case FontWeight::heavy: return 800;
    case FontWeight::black: return 900;
  }
  return 400;
}

}  // namespace brisel::gfx
