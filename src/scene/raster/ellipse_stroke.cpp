#include "scene/raster/ellipse_stroke.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace brisel::raster {

namespace {
// Where Cairo's stroker offsets the outline of the ellipse with semi-axes
// `a` across and `b` down around `center`: the points, and outward normals,
// of the outline flattened all the way round from angle 0 (x = a). Cairo
// draws it as arcs of a scaled unit circle, cubics of up to half a turn
// each, and flattens those into chords 0.1 pixel from their curve at most,
// halving them in its fixed point of 256ths of a pixel; a stroke measured
// against the true ellipse comes out a few levels brighter on every larger
// ring, and its rounding decides how many chords end a small one, so the
// same chords are taken here.
struct Face {
  Point at, normal;
};
constexpr double cairoTolerance = 0.1;  // Cairo's default, in pixels
void addCairoEllipse(Point center, double a, double b, std::vector<Face>& faces) {
  // The widest arc one cubic may take for a given error of a unit circle.
  static constexpr std::array<std::pair<double, double>, 11> arcs{{
      {std::numbers::pi / 1.0, 0.0185185185185185036127},
      {std::numbers::pi / 2.0, 0.000272567143730179811158},
      {std::numbers::pi / 3.0, 2.38647043651461047433e-05},
      {std::numbers::pi / 4.0, 4.2455377443222443279e-06},
      {std::numbers::pi / 5.0, 1.11281001494389081528e-06},
      {std::numbers::pi / 6.0, 3.72662000942734705475e-07},
      {std::numbers::pi / 7.0, 1.47783685574284411325e-07},
      {std::numbers::pi / 8.0, 6.63240432022601149057e-08},
      {std::numbers::pi / 9.0, 3.2715520137536980553e-08},
      {std::numbers::pi / 10.0, 1.73863223499021216974e-08},
      {std::numbers::pi / 11.0, 9.81410988043554039085e-09},
  }};
  double widest = std::numbers::pi / 11;
  for (const auto& [angle, error] : arcs) {
    if (error < cairoTolerance / std::max(a, b)) {
      widest = angle;
      break;
    }
  }
  const int cubics = static_cast<int>(std::ceil(std::numbers::pi / widest));
  struct Fixed {
    std::int64_t x, y;
  };
  auto fixed = [](double x, double y) {
    return Fixed{static_cast<std::int64_t>(std::nearbyint(x * 256)),
                 static_cast<std::int64_t>(std::nearbyint(y * 256))};
  };
  auto add = [&](Fixed at, Fixed toward) {
    const double dx = static_cast<double>(toward.x - at.x), dy = static_cast<double>(toward.y - at.y);
    const double length = std::hypot(dx, dy);
    const Point p{at.x / 256.0, at.y / 256.0};
    if (!(length > 0) || (!faces.empty() && faces.back().at.x == p.x && faces.back().at.y == p.y)) return;
    faces.push_back({p, {dy / length, -dx / length}});
  };
  // Halves a cubic until both its inner control points lie within the
  // tolerance of the chord between its ends, adding a face at the start of
  // every piece.
  auto flatten = [&](auto& self, Fixed p0, Fixed p1, Fixed p2, Fixed p3, int depth) -> void {
    auto distanceSquared = [&](Fixed q) {
      double qx = (q.x - p0.x) / 256.0, qy = (q.y - p0.y) / 256.0;
      if (p0.x != p3.x || p0.y != p3.y) {
        const double dx = (p3.x - p0.x) / 256.0, dy = (p3.y - p0.y) / 256.0, v = dx * dx + dy * dy;
        const double u = qx * dx + qy * dy;
        if (u >= v)
          qx -= dx, qy -= dy;
        else if (u > 0)
          qx -= u / v * dx, qy -= u / v * dy;
      }
      return qx * qx + qy * qy;
    };
    if (depth >= 16 || std::max(distanceSquared(p1), distanceSquared(p2)) < cairoTolerance * cairoTolerance) {
      add(p0, p1);
      return;
    }
    auto half = [](Fixed u, Fixed v) { return Fixed{u.x + ((v.x - u.x) >> 1), u.y + ((v.y - u.y) >> 1)}; };
    const Fixed ab = half(p0, p1), bc = half(p1, p2), cd = half(p2, p3), abc = half(ab, bc), bcd = half(bc, cd);
    const Fixed m = half(abc, bcd);
    self(self, p0, ab, abc, m, depth + 1);
    self(self, m, bcd, cd, p3, depth + 1);
  };
  auto point = [&](double x, double y) { return fixed(center.x + a * x, center.y + b * y); };
  // Cairo draws a whole turn as two halves.
  for (const double start : {0.0, std::numbers::pi}) {
    const double step = std::numbers::pi / cubics;
    double from = start;
    for (int i = 0; i < cubics; ++i, from += step) {
      const double to = i + 1 == cubics ? start + std::numbers::pi : from + step;
      const double h = 4.0 / 3.0 * std::tan((to - from) / 4);
      const double c0 = std::cos(from), s0 = std::sin(from), c1 = std::cos(to), s1 = std::sin(to);
      const Fixed p0 = point(c0, s0), p1 = point(c0 - h * s0, s0 + h * c0);
      const Fixed p2 = point(c1 + h * s1, s1 - h * c1), p3 = point(c1, s1);
      flatten(flatten, p0, p1, p2, p3, 0);
      add(p3, {2 * p3.x - p2.x, 2 * p3.y - p2.y});
    }
  }
}
}  // namespace

std::size_t addEllipseStroke(Point center, double a, double b, double halfWidth, std::vector<Point>& points) {
  thread_local std::vector<Face> faces;
  faces.clear();
  addCairoEllipse(center, a, b, faces);
  if (faces.size() < 3) return points.size();
  const double hw = halfWidth;
  // Where the outline turns sharply from one point to the next, at the ends
  // of a flat ellipse, Cairo fills the turn outside with the corners of its
  // pen, a regular polygon of the half width within its tolerance.
  const double cusp = 2 * (1 - cairoTolerance / hw) * (1 - cairoTolerance / hw) - 1;
  int corners = 4;
  if (cairoTolerance < hw) {
    corners = static_cast<int>(std::ceil(2 * std::numbers::pi / std::acos(1 - cairoTolerance / hw)));
    corners = std::max(4, corners + corners % 2);
  }
  const double turn = 2 * std::numbers::pi / corners;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const Face& f = faces[i];
    if (i > 0) {
      const Face& e = faces[i - 1];
      if (e.normal.x * f.normal.x + e.normal.y * f.normal.y < cusp) {
        // Around the outline the normal turns the way its angle grows; the
        // corners are those from the one facing the way the turn starts up
        // to, not including, the one facing the way it ends.
        const double from = std::atan2(e.normal.y, e.normal.x);
        double to = std::atan2(f.normal.y, f.normal.x);
        if (to < from) to += 2 * std::numbers::pi;
        const int stop = static_cast<int>(std::lround(to / turn));
        for (int k = static_cast<int>(std::lround(from / turn)); k < stop; ++k)
          points.push_back({e.at.x + hw * std::cos(k * turn), e.at.y + hw * std::sin(k * turn)});
      }
    }
    points.push_back({f.at.x + hw * f.normal.x, f.at.y + hw * f.normal.y});
  }
  const std::size_t hole = points.size();

  // The inner offset, where the ellipse bends more tightly than the half
  // width (at the ends of its longer axis), loops back beyond that axis,
  // and the stroke covers the loop: the hole's edge is cut where it meets
  // the axis, keeping the points on their own side of both axes (of the
  // centre as Cairo rounds it, which the ends of the axes lie on).
  const Point c{std::nearbyint(center.x * 256) / 256, std::nearbyint(center.y * 256) / 256};
  auto inner = [&](std::size_t i) {
    return Point{faces[i].at.x - hw * faces[i].normal.x, faces[i].at.y - hw * faces[i].normal.y};
  };
  auto side = [](double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
  auto kept = [&](std::size_t i) {
    const Point q = inner(i), p = faces[i].at;
    const int sx = side(p.x - c.x), sy = side(p.y - c.y);
    return sy != 0 && side(q.y - c.y) == sy && (sx == 0 || side(q.x - c.x) == sx);
  };
  // Where the chord from kept `u` to dropped `v` leaves the kept side.
  auto cut = [&](Point u, Point v) {
    if (side(v.y - c.y) != side(u.y - c.y)) return Point{u.x + (v.x - u.x) * (c.y - u.y) / (v.y - u.y), c.y};
    return Point{c.x, u.y + (v.y - u.y) * (c.x - u.x) / (v.x - u.x)};
  };
  const std::size_t n = faces.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t before = (i + n - 1) % n;
    const bool keep = kept(i), keptBefore = kept(before);
    if (keep && !keptBefore) points.push_back(cut(inner(i), inner(before)));
    if (!keep && keptBefore) points.push_back(cut(inner(before), inner(i)));
    if (keep) points.push_back(inner(i));
  }
  return hole;  // none kept: the stroke covers the whole inside
}

void convexRowSpans(const Point* points, std::size_t count, double py, int rows, double* lo, double* hi) {
  for (std::size_t k = 0; k < count; ++k) {
    const Point a = points[k], b = points[k + 1 == count ? 0 : k + 1];
    const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    if (a.y == b.y || y1 <= py || y0 >= py + 1) continue;
    const double slope = (b.x - a.x) / (b.y - a.y);
    for (int sy = 0; sy < rows; ++sy) {
      const double y = py + (sy + 0.5) / rows;
      if (y < y0 || y >= y1) continue;
      const double x = a.x + (y - a.y) * slope;
      lo[sy] = std::min(lo[sy], x), hi[sy] = std::max(hi[sy], x);
    }
  }
}

}  // namespace brisel::raster
