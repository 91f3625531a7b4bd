/*
 * Builds a path as an ordered list of elements and answers questions about its extent, coverage
 * and equality from that list. The adders append an element and keep a start point and a current
 * point, so the next segment knows where it begins and a close knows where to return. Each adder
 * also drops the remembered rounded rectangle, which addRoundedRect records again as its last step
 * and contains relies on for its quick answer.
 */
#include "platform/graphics/path.hpp"

#include <algorithm>
#include <cmath>

namespace brisel::gfx {

Path Path::rect(Rect r) {
  Path p;
  p.addRect(r);
  return p;
}

Path Path::ellipse(Rect r) {
  Path p;
  p.addEllipse(r);
  return p;
}

Path Path::roundedRect(Rect r, Size cornerSize) {
  Path p;
  p.addRoundedRect(r, cornerSize);
  return p;
}

void Path::move(Point p) {
  changed();
  elements_.push_back({Element::Type::move, p});
  start_ = current_ = p;
  hasCurrent_ = true;
}

// With no current point the line shrinks to a move to p, so nothing is drawn until a second point
// is added.
void Path::addLine(Point p) {
  changed();
  if (!hasCurrent_) {
    move(p);
    return;
  }
  elements_.push_back({Element::Type::line, p});
  current_ = p;
}

void Path::addQuadCurve(Point end, Point control) {
  changed();
  // Without a current point the curve starts at its own control point; addCurve does the same with
  // its first control.
  if (!hasCurrent_) move(control);
  elements_.push_back({Element::Type::quad, control, end});
  current_ = end;
}

void Path::addCurve(Point end, Point control1, Point control2) {
  changed();
  if (!hasCurrent_) move(control1);
  elements_.push_back({Element::Type::cubic, control1, control2, end});
  current_ = end;
}

void Path::closeSubpath() {
  changed();
  if (!hasCurrent_) return;
  elements_.push_back({Element::Type::close});
  // The current point stays set after a close, so a following line continues from the subpath's
  // start without a new move element.
  current_ = start_;
}

void Path::addRect(Rect r) {
  changed();
  elements_.push_back({Element::Type::rect, {r.x, r.y}, {r.width, r.height}});
  start_ = current_ = {r.x, r.y};
  hasCurrent_ = true;
}

void Path::addEllipse(Rect r) {
  changed();
  elements_.push_back({Element::Type::ellipse, {r.x, r.y}, {r.width, r.height}});
  // The current point becomes the ellipse's rightmost point, where angle 0 lies: (10, 2) for a box
  // of 10 × 4 at the origin.
  start_ = current_ = {r.x + r.width, r.y + r.height / 2};
  hasCurrent_ = true;
}

void Path::addArc(Point center, double radius, double startAngle, double endAngle, ArcDirection direction) {
  changed();
  const Point from{center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle)};
  if (!hasCurrent_) move(from);
  const double sign = direction == ArcDirection::clockwise ? 1 : -1;
  elements_.push_back({Element::Type::arc, center, {startAngle, endAngle}, {radius, sign}});
  current_ = {center.x + radius * std::cos(endAngle), center.y + radius * std::sin(endAngle)};
}

void Path::addRoundedRect(Rect r, Size cornerSize) {
  // The corner of the widely used approximation of continuous corners:
  // three cubics and two short lines, as offsets (a, b) × the corner size,
  // `a` along the edge the corner leaves and `b` along the edge it enters.
  constexpr double reach = 1.52866483;
  // A curve uses all six values as control, control and end pairs; a line uses the first pair
  // alone.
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
  const double w = std::abs(r.width), h = std::abs(r.height);
  const double minX = std::min(r.x, r.x + r.width), minY = std::min(r.y, r.y + r.height);
  double rx = std::max(0.0, cornerSize.width), ry = std::max(0.0, cornerSize.height);
  if (rx > 0 && ry > 0) {
    // Both radii shrink by one factor until two corners fit on each side. For 100 × 40 with
    // corners of 20 the height decides: 20 / 1.52866 / 20 ≈ 0.654, so the radii become about 13.1
    // and each corner reaches 20, half the height.
    const double fit = std::min({1.0, w / 2 / reach / rx, h / 2 / reach / ry});
    rx *= fit, ry *= fit;
  }
  // Tested again after the fit, because a side of zero length brings the radii to zero, and
  // contains divides by the reach derived from them.
  if (!(rx > 0 && ry > 0)) {
    addRect({minX, minY, w, h});
    return;
  }
  // Must be read before the first move below, which makes the list non-empty.
  const bool alone = elements_.empty();
  const double maxX = minX + w, maxY = minY + h;
  auto map = [&](int which, double a, double b) -> Point {
    switch (which) {
      case 0: return {maxX - a * rx, minY + b * ry};   // top trailing
      case 1: return {maxX - b * rx, maxY - a * ry};   // bottom trailing
      case 2: return {minX + a * rx, maxY - b * ry};   // bottom leading
      default: return {minX + b * rx, minY + a * ry};  // top leading
    }
  };
  move({minX + reach * rx, minY});
  for (int c = 0; c < 4; ++c) {
    addLine(map(c, reach, 0));
    for (const auto& s : corner) {
      if (s.curve)
        addCurve(map(c, s.v[4], s.v[5]), map(c, s.v[0], s.v[1]), map(c, s.v[2], s.v[3]));
      else
        addLine(map(c, s.v[0], s.v[1]));
    }
  }
  closeSubpath();
  // Set last, since each call above clears the flag through changed().
  if (alone) {
    shape_ = {minX, minY, maxX, maxY, reach * rx, reach * ry};
    rounded_ = true;
  }
}

Rect Path::bounds() const {
  using Type = Element::Type;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  auto add = [&](Point p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  };
  for (const auto& e : elements_) {
    switch (e.type) {
      case Type::move:
      case Type::line: add(e.a); break;
      case Type::quad: add(e.a), add(e.b); break;
      case Type::cubic: add(e.a), add(e.b), add(e.c); break;
      case Type::arc: {
        const double r = std::abs(e.c.x);
        // The whole circle is taken whatever the angles, so the box may be larger than the arc.
        add({e.a.x - r, e.a.y - r}), add({e.a.x + r, e.a.y + r});
        break;
      }
      case Type::rect:
      case Type::ellipse: add(e.a), add({e.a.x + e.b.x, e.a.y + e.b.y}); break;
      case Type::close: break;
    }
  }
  // With no points added the limits are still infinite and reversed, which gives the empty
  // rectangle.
  if (!(x0 <= x1 && y0 <= y1)) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

bool Path::contains(Rect r) const {
  // Negative, NaN or infinite rectangles get no, the answer that merely keeps a clip.
  if (!(r.width >= 0 && r.height >= 0) || !std::isfinite(r.x + r.y + r.width + r.height)) return false;
  if (elements_.size() == 1 && elements_[0].type == Element::Type::rect) {
    const auto& e = elements_[0];
    const double x0 = std::min(e.a.x, e.a.x + e.b.x), x1 = std::max(e.a.x, e.a.x + e.b.x);
    const double y0 = std::min(e.a.y, e.a.y + e.b.y), y1 = std::max(e.a.y, e.a.y + e.b.y);
    return r.minX() >= x0 && r.maxX() <= x1 && r.minY() >= y0 && r.maxY() <= y1;
  }
  if (!rounded_) return false;
  const Rounded& s = shape_;
  if (!(r.minX() >= s.minX && r.maxX() <= s.maxX && r.minY() >= s.minY && r.maxY() <= s.maxY)) return false;
  // The shape is convex, so it holds the rectangle when it holds its four
  // corners. Each continuous corner runs outside the quarter ellipse that
  // meets the edges where it does, so a point within that ellipse (or off
  // the corner's square altogether) is inside.
  auto inside = [&](double x, double y) {
    // Clamping finds the nearest point of the inner box, so dx or dy is zero away from the
    // corners. For a 100 × 40 shape at the origin with reaches of 20, (6, 6) gives 0.49 + 0.49 =
    // 0.98 and is inside, while (5, 5) gives 1.125 and is not.
    const double cx = std::clamp(x, s.minX + s.reachX, s.maxX - s.reachX);
    const double cy = std::clamp(y, s.minY + s.reachY, s.maxY - s.reachY);
    const double dx = (x - cx) / s.reachX, dy = (y - cy) / s.reachY;
    return dx * dx + dy * dy <= 1;
  };
  return inside(r.minX(), r.minY()) && inside(r.maxX(), r.minY()) && inside(r.minX(), r.maxY()) &&
         inside(r.maxX(), r.maxY());
}

std::size_t Path::subpathCount() const {
  return static_cast<std::size_t>(std::count_if(elements_.begin(), elements_.end(), [](const Element& e) {
    return e.type == Element::Type::move || e.type == Element::Type::rect || e.type == Element::Type::ellipse;
  }));
}

bool Path::operator==(const Path& other) const {
  // Compares the elements alone, so a rectangle traced with lines differs from one added whole.
  return std::equal(
      elements_.begin(), elements_.end(), other.elements_.begin(), other.elements_.end(),
      [](const Element& l, const Element& r) { return l.type == r.type && l.a == r.a && l.b == r.b && l.c == r.c; });
}

}  // namespace brisel::gfx
