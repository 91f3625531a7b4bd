// The outline Cairo's stroker gives a thin ellipse, for drawing such strokes
// straight into pixels as Cairo would: the pixel layer's splash rings.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/graphics/geometry.hpp"

namespace brisel::raster {

using gfx::Point;

// Appends to `points` the outlines of the stroke, `halfWidth` to either
// side, of the ellipse with semi-axes `a` across and `b` down around
// `center` (pixels), as Cairo's stroker draws it: the points it reaches
// outside the ellipse, then, from the index returned (the end when there is
// none), the hole it leaves inside. Both are convex.
std::size_t addEllipseStroke(Point center, double a, double b, double halfWidth, std::vector<Point>& points);

// Narrows, for each of `rows` rows of samples, evenly spaced down the pixel
// whose top edge is at `py`, [lo, hi] to where the row crosses the convex
// polygon `points`[0, count); rows that miss it keep lo > hi.
void convexRowSpans(const Point* points, std::size_t count, double py, int rows, double* lo, double* hi);

}  // namespace brisel::raster
