// Paths of the toolkit's shapes, emitted on a cairo context.
#pragma once

#include <cairo.h>

#include "platform/graphics/geometry.hpp"

namespace brisel::ui::shapes {

// A rounded rectangle with continuous corners: each corner eases from the
// straight edge into the arc over about 1.53 × the radius, the smooth
// curvature of the platform's "continuous" style. The radius is limited to
// what the rectangle can hold.
void continuousRoundedRect(cairo_t* cr, gfx::Rect rect, double radius);

}  // namespace brisel::ui::shapes
