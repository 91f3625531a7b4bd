#include "platform/graphics/path.hpp"

#include <algorithm>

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
  elements_.push_back({Element::Type::move, p});
  start_ = current_ = p;
  hasCurrent_ = true;
}

void Path::addLine(Point p) {
  if (!hasCurrent_) {
    move(p);
    return;
  }
  elements_.push_back({Element::Type::line, p});
  current_ = p;
}

void Path::addQuadCurve(Point end, Point control) {
  if (!hasCurrent_) move(control);
  elements_.push_back({Element::Type::quad, control, end});
  current_ = end;
}

void Path::addCurve(Point end, Point control1, Point control2) {
  if (!hasCurrent_) move(control1);
  elements_.push_back({Element::Type::cubic, control1, control2, end});
  current_ = end;
}

void Path::closeSubpath() {
  if (!hasCurrent_) return;
  elements_.push_back({Element::Type::close});
  current_ = start_;
}

void Path::addRect(Rect r) {
  elements_.push_back({Element::Type::rect, {r.x, r.y}, {r.width, r.height}});
  start_ = current_ = {r.x, r.y};
  hasCurrent_ = true;
}

void Path::addEllipse(Rect r) {
  elements_.push_back({Element::Type::ellipse, {r.x, r.y}, {r.width, r.height}});
  start_ = current_ = {r.x + r.width, r.y + r.height / 2};
  hasCurrent_ = true;
}

void Path::addRoundedRect(Rect r, Size cornerSize) {
  // Continuous corners reach further along each edge than a circular arc of
  // the same radius (about 1.53 times) and bend gradually; one cubic per
  // corner with both controls near the corner gives that eased shape while
  // crossing the diagonal where the circular arc would.
  double rx = std::max(0.0, cornerSize.width), ry = std::max(0.0, cornerSize.height);
  double w = std::abs(r.width), h = std::abs(r.height);
  double x0 = std::min(r.x, r.x + r.width), y0 = std::min(r.y, r.y + r.height);
  double ex = std::min(1.528 * rx, w / 2), ey = std::min(1.528 * ry, h / 2);
  if (ex <= 0 || ey <= 0) {
    addRect({x0, y0, w, h});
    return;
  }
  // Keep the corner's depth on the diagonal at that of the circular arc,
  // scaled down with the extent when the sides are too short for it.
  auto control = [](double e, double radius) {
    double depth = std::min(radius, e / 1.528) * 0.29289321881345254;  // 1 − 1/√2
    return std::clamp((4 * e - 8 * depth) / 3, 0.0, e);
  };
  double cx = control(ex, rx), cy = control(ey, ry);
  double x1 = x0 + w, y1 = y0 + h;
  move({x0 + ex, y0});
  addLine({x1 - ex, y0});
  addCurve({x1, y0 + ey}, {x1 - ex + cx, y0}, {x1, y0 + ey - cy});
  addLine({x1, y1 - ey});
  addCurve({x1 - ex, y1}, {x1, y1 - ey + cy}, {x1 - ex + cx, y1});
  addLine({x0 + ex, y1});
  addCurve({x0, y1 - ey}, {x0 + ex - cx, y1}, {x0, y1 - ey + cy});
  addLine({x0, y0 + ey});
  addCurve({x0 + ex, y0}, {x0, y0 + ey - cy}, {x0 + ex - cx, y0});
  closeSubpath();
}

std::size_t Path::subpathCount() const {
  return static_cast<std::size_t>(std::count_if(elements_.begin(), elements_.end(), [](const Element& e) {
    return e.type == Element::Type::move || e.type == Element::Type::rect || e.type == Element::Type::ellipse;
  }));
}

bool Path::operator==(const Path& other) const {
  return std::equal(elements_.begin(), elements_.end(), other.elements_.begin(), other.elements_.end(),
                    [](const Element& l, const Element& r) {
                      return l.type == r.type && l.a == r.a && l.b == r.b && l.c == r.c;
                    });
}

}  // namespace brisel::gfx
