// A vector path in points: subpaths of lines and curves, plus rectangles and
// ellipses kept as whole shapes so that they can be drawn exactly.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/graphics/geometry.hpp"

namespace brisel::gfx {

class Path {
 public:
  struct Element {
    enum class Type { move, line, quad, cubic, close, rect, ellipse };
    Type type;
    // move/line: a = the point. quad: a = control, b = end. cubic: a, b =
    // controls, c = end. rect/ellipse: a = origin, b = (width, height).
    Point a{}, b{}, c{};
  };

  Path() = default;
  static Path rect(Rect r);
  static Path ellipse(Rect r);
  static Path roundedRect(Rect r, Size cornerSize);

  void move(Point p);
  void addLine(Point p);
  // A line from the current point; starts a subpath there when there is none.
  void addQuadCurve(Point end, Point control);
  void addCurve(Point end, Point control1, Point control2);
  void closeSubpath();
  void addRect(Rect r);
  // The ellipse inscribed in `r`.
  void addEllipse(Rect r);
  // A rounded rectangle with continuous ("squircle") corners: each corner
  // eases into the straight edges instead of meeting them at a circular arc.
  void addRoundedRect(Rect r, Size cornerSize);

  void reserve(std::size_t elements) { elements_.reserve(elements); }
  const std::vector<Element>& elements() const { return elements_; }
  bool isEmpty() const { return elements_.empty(); }
  // Subpaths started by a move, a rectangle or an ellipse.
  std::size_t subpathCount() const;
  bool operator==(const Path&) const;

 private:
  std::vector<Element> elements_;
  Point start_{}, current_{};
  bool hasCurrent_ = false;
};

}  // namespace brisel::gfx
