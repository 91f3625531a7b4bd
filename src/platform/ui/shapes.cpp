#include "platform/ui/shapes.hpp"

#include <algorithm>

namespace brisel::ui::shapes {

void continuousRoundedRect(cairo_t* cr, gfx::Rect rect, double radius) {
  constexpr double reach = 1.52866483;
  double r = std::clamp(radius, 0.0, std::min(rect.width, rect.height) / 2 / reach);
  if (r <= 0) {
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    return;
  }
  // One corner as offsets (a, b) × r: a along the edge it leaves, b along
  // the edge it enters; the four corners map them by symmetry.
  struct Step {
    bool curve;
    double v[6];
  };
  static constexpr Step corner[] = {
      {true, {1.08849323, 0, 0.86840689, 0, 0.66993427, 0.06549600}},
      {false, {0.63149399, 0.07491100}},
      {true, {0.37282392, 0.16905899, 0.16905899, 0.37282392, 0.07491100, 0.63149399}},
      {false, {0.06549600, 0.66993427}},
      {true, {0, 0.86840689, 0, 1.08849323, 0, reach}},
  };
  double minX = rect.minX(), minY = rect.minY(), maxX = rect.maxX(), maxY = rect.maxY();
  auto map = [&](int which, double a, double b) -> gfx::Point {
    switch (which) {
      case 0: return {maxX - a * r, minY + b * r};  // top trailing
      case 1: return {maxX - b * r, maxY - a * r};  // bottom trailing
      case 2: return {minX + a * r, maxY - b * r};  // bottom leading
      default: return {minX + b * r, minY + a * r};  // top leading
    }
  };
  cairo_move_to(cr, minX + reach * r, minY);
  for (int c = 0; c < 4; ++c) {
    gfx::Point start = map(c, reach, 0);
    cairo_line_to(cr, start.x, start.y);
    for (const auto& s : corner) {
      if (s.curve) {
        gfx::Point p1 = map(c, s.v[0], s.v[1]), p2 = map(c, s.v[2], s.v[3]), p3 = map(c, s.v[4], s.v[5]);
        cairo_curve_to(cr, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
      } else {
        gfx::Point p = map(c, s.v[0], s.v[1]);
        cairo_line_to(cr, p.x, p.y);
      }
    }
  }
  cairo_close_path(cr);
}

}  // namespace brisel::ui::shapes
