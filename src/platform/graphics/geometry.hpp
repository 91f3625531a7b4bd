// Plane geometry in points: origin top-left, y grows downwards.
#pragma once

#include <algorithm>
#include <cmath>

namespace brisel::gfx {

enum class Axis { horizontal, vertical };

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;

  // The coordinate on `axis`.
  double along(Axis axis) const { return axis == Axis::horizontal ? x : y; }
};

struct Size {
  double width = 0, height = 0;
  bool operator==(const Size&) const = default;

  // The length along `axis`, and the one across it.
  double along(Axis axis) const { return axis == Axis::horizontal ? width : height; }
  double across(Axis axis) const { return axis == Axis::horizontal ? height : width; }
  // The size that is `along` long on `axis` and `across` wide across it.
  static Size onAxis(Axis axis, double along, double across) {
    return axis == Axis::horizontal ? Size{along, across} : Size{across, along};
  }
};

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;

  double minX() const { return x; }
  double minY() const { return y; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  double midX() const { return x + width / 2; }
  double midY() const { return y + height / 2; }
  Point origin() const { return {x, y}; }
  Size size() const { return {width, height}; }
  Rect insetBy(double dx, double dy) const { return {x + dx, y + dy, width - 2 * dx, height - 2 * dy}; }
};

// An affine map: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool operator==(const AffineTransform&) const = default;

  static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform rotation(double radians) {
    double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
  }
  // this applied first, then `next`.
  AffineTransform then(const AffineTransform& next) const {
    return {a * next.a + b * next.c,
            a * next.b + b * next.d,
            c * next.a + d * next.c,
            c * next.b + d * next.d,
            tx * next.a + ty * next.c + next.tx,
            tx * next.b + ty * next.d + next.ty};
  }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
};

}  // namespace brisel::gfx
