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

void Path::addArc(Point center, double radius, double startAngle, double endAngle, ArcDirection direction) {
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
    const double fit = std::min({1.0, w / 2 / reach / rx, h / 2 / reach / ry});
    rx *= fit, ry *= fit;
  }
  if (!(rx > 0 && ry > 0)) {
    addRect({minX, minY, w, h});
    return;
  }
  const double maxX = minX + w, maxY = minY + h;
  auto map = [&](int which, double a, double b) -> Point {
    switch (which) {
      case 0: return {maxX - a * rx, minY + b * ry};  // top trailing
      case 1: return {maxX - b * rx, maxY - a * ry};  // bottom trailing
      case 2: return {minX + a * rx, maxY - b * ry};  // bottom leading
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
