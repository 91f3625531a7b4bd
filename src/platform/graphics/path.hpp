// A vector path in points: subpaths of lines, curves and circular arcs, plus
// rectangles and ellipses kept as whole shapes so that they can be drawn exactly.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/graphics/geometry.hpp"

namespace brisel::gfx {

// The way an arc turns as seen on screen (y grows downwards): clockwise
// runs through increasing angles, counter-clockwise through decreasing ones.
enum class ArcDirection { clockwise, counterclockwise };

class Path {
 public:
  struct Element {
    enum class Type { move, line, quad, cubic, arc, close, rect, ellipse };
    Type type;
    // move/line: a = the point. quad: a = control, b = end. cubic: a, b =
    // controls, c = end. rect/ellipse: a = origin, b = (width, height).
    // arc: a = centre, b = (start angle, end angle) in radians, c = (radius,
    // +1 clockwise or −1 counter-clockwise).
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
  // A circular arc; angles in radians from the +x axis towards +y. A line
  // joins the current point to the arc's start (or a subpath starts there).
  // An end angle short of the start in the arc's direction gains whole
  // turns, so an arc never runs backwards.
  void addArc(Point center, double radius, double startAngle, double endAngle,
              ArcDirection direction = ArcDirection::clockwise);
  void closeSubpath();
  void addRect(Rect r);
  // The ellipse inscribed in `r`.
  void addEllipse(Rect r);
  // A rounded rectangle with continuous corners: each corner eases from the
  // straight edge into its curve over about 1.53 × the corner size instead
  // of meeting the edge at a circular arc. Corners too large for the sides
  // shrink, keeping their proportions.
  void addRoundedRect(Rect r, Size cornerSize);

  void reserve(std::size_t elements) { elements_.reserve(elements); }
  const std::vector<Element>& elements() const { return elements_; }
  bool isEmpty() const { return elements_.empty(); }
  // Subpaths started by a move, a rectangle or an ellipse.
  std::size_t subpathCount() const;
  bool operator==(const Path&) const;

  // A box that holds every point the path's fill can reach (its points,
  // curve controls and whole arc circles); empty for an empty path.
  Rect bounds() const;
  // Whether the fill (non-zero rule) is known to cover all of `r`: only a
  // path of one rectangle or one rounded rectangle ever answers yes, so a
  // clip that cannot matter can be left out.
  bool contains(Rect r) const;

 private:
  // The rounded rectangle the path is, when it was made as one alone.
  struct Rounded {
    double minX, minY, maxX, maxY;
    double reachX, reachY;  // how far each corner's curve runs along the edges
  };
  void changed() { rounded_ = false; }

  std::vector<Element> elements_;
  Rounded shape_{};
  bool rounded_ = false;
  Point start_{}, current_{};
  bool hasCurrent_ = false;
};

}  // namespace brisel::gfx
