// The fills the Cairo backend computes by other means than Cairo's general
// path machinery, for shapes the sky draws many of: linear and concentric
// radial gradients made straight into pixels, and strokes of many separate
// segments filled as the union of their outlines.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/graphics/cairo_drawing.hpp"
#include "platform/graphics/gradient_raster.hpp"

namespace brisel::gfx {

bool CairoBackend::fillComputedGradient(const Shading& shading, const DrawState& state) {
  const bool linear = shading.kind == Shading::Kind::linearGradient;
  if (linear) {
    if (shading.start == shading.end) return false;
  } else if (shading.kind != Shading::Kind::radialGradient || shading.start != shading.end ||
             !(shading.endRadius > shading.startRadius) || !std::isfinite(shading.endRadius)) {
    return false;
  }
  cairo_surface_t* target = cairo_get_target(cr());
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
    return false;

  std::vector<RGBA> colors;
  std::vector<double> locations;
  for (const auto& stop : shading.gradient.stops) {
    colors.push_back(stop.color.resolved(state.appearance));
    locations.push_back(stop.location);
  }
  if (!std::is_sorted(locations.begin(), locations.end())) return false;
  const GradientTable table(colors, locations, state.opacity);

  // The device box the fill can reach: the path within the clip, and within
  // the end circle when beyond it the gradient is clear and the blend mode
  // leaves the destination alone where the source is clear.
  double ux0, uy0, ux1, uy1;
  cairo_fill_extents(cr(), &ux0, &uy0, &ux1, &uy1);
  double cx0, cy0, cx1, cy1;
  cairo_clip_extents(cr(), &cx0, &cy0, &cx1, &cy1);
  ux0 = std::max(ux0, cx0), uy0 = std::max(uy0, cy0), ux1 = std::min(ux1, cx1), uy1 = std::min(uy1, cy1);
  if (!linear && table.endsClear()) {
    const double r = shading.endRadius;
    ux0 = std::max(ux0, shading.start.x - r), uy0 = std::max(uy0, shading.start.y - r);
    ux1 = std::min(ux1, shading.start.x + r), uy1 = std::min(uy1, shading.start.y + r);
  }
  if (!(ux0 < ux1 && uy0 < uy1)) return true;
  double dx0 = INFINITY, dy0 = INFINITY, dx1 = -INFINITY, dy1 = -INFINITY;
  for (double x : {ux0, ux1}) {
    for (double y : {uy0, uy1}) {
      double px = x, py = y;
      cairo_user_to_device(cr(), &px, &py);
      dx0 = std::min(dx0, px), dx1 = std::max(dx1, px), dy0 = std::min(dy0, py), dy1 = std::max(dy1, py);
    }
  }
  double offsetX = 0, offsetY = 0;
  cairo_surface_get_device_offset(target, &offsetX, &offsetY);
  const double width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
  const double bx0 = std::clamp(std::floor(dx0), -offsetX, width - offsetX);
  const double bx1 = std::clamp(std::ceil(dx1), -offsetX, width - offsetX);
  const double by0 = std::clamp(std::floor(dy0), -offsetY, height - offsetY);
  const double by1 = std::clamp(std::ceil(dy1), -offsetY, height - offsetY);
  if (!(bx0 < bx1 && by0 < by1)) return true;
  // The pixels are made a band of rows at a time, so a gradient over a large
  // canvas never needs a second canvas-sized buffer. Every blend mode in use
  // is bounded (it leaves the destination alone where the source is clear),
  // so clipping each pass to its band gives the same pixels as one pass.
  const int w = static_cast<int>(bx1 - bx0), h = static_cast<int>(by1 - by0);
  const int bandRows = std::min(h, std::max(16, (256 << 10) / (4 * w)));
  const CairoSurface band = makeImageSurface(w, bandRows);
  if (!band) return false;
  cairo_surface_t* pixels = band.get();
  cairo_matrix_t toUser;
  cairo_get_matrix(cr(), &toUser);
  cairo_matrix_invert(&toUser);  // drawable() made sure it is invertible
  cairo_matrix_t user;
  cairo_get_matrix(cr(), &user);
  const std::unique_ptr<cairo_path_t, void (*)(cairo_path_t*)> path(cairo_copy_path(cr()), cairo_path_destroy);
  for (int top = 0; top < h; top += bandRows) {
    const int rows = std::min(bandRows, h - top);
    const double y0 = by0 + top;
    // Pixel (x, y) of the band is device pixel (bx0 + x, y0 + y).
    const PixelToUser map{toUser.xx,
                          toUser.yx,
                          toUser.xy,
                          toUser.yy,
                          toUser.xx * bx0 + toUser.xy * y0 + toUser.x0,
                          toUser.yx * bx0 + toUser.yy * y0 + toUser.y0};
    cairo_surface_flush(pixels);
    if (linear)
      rasterize(cairo_image_surface_get_data(pixels), cairo_image_surface_get_stride(pixels), 0, 0, w, rows, map,
                LinearGradient{shading.start.x, shading.start.y, shading.end.x, shading.end.y, &table});
    else
      rasterize(cairo_image_surface_get_data(pixels), cairo_image_surface_get_stride(pixels), 0, 0, w, rows, map,
                ConcentricGradient{shading.start.x, shading.start.y, shading.startRadius, shading.endRadius, &table},
                GradientWrite::replace);
    cairo_surface_mark_dirty(pixels);
    CairoSavedState saved(cr());
    cairo_identity_matrix(cr());
    cairo_new_path(cr());
    cairo_rectangle(cr(), bx0, y0, w, rows);
    cairo_clip(cr());
    cairo_set_source_surface(cr(), pixels, bx0, y0);
    cairo_pattern_set_filter(cairo_get_source(cr()), CAIRO_FILTER_NEAREST);
    cairo_set_matrix(cr(), &user);
    cairo_append_path(cr(), path.get());
    cairo_fill(cr());
  }
  return true;
}

namespace {
// A batch of separate straight segments (move, line, move, line…), the shape
// of rain, frost and streak batches. A lone segment (a symbol's ray, a
// leaf's midrib) saves nothing on the faster route, so it keeps Cairo's own
// stroke and its exact caps.
bool onlySegments(const Path& path) {
  using Type = Path::Element::Type;
  const auto& e = path.elements();
  if (e.size() < 4 || e.size() % 2 != 0) return false;
  // Zero-length segments keep Cairo's own rules for their caps.
  for (std::size_t i = 0; i < e.size(); i += 2)
    if (e[i].type != Type::move || e[i + 1].type != Type::line || e[i].a == e[i + 1].a) return false;
  return true;
}

// Appends, in device space, the outline a stroke of one segment covers: a
// rectangle along it, stretched by half the width for square caps or ended
// with half circles for round caps. All outlines wind the same way, so a
// non-zero fill of them is the union a stroke would cover.
void appendSegmentOutline(cairo_t* cr, Point a, Point b, double halfWidth, LineCap cap, int arcSteps) {
  double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  if (!(length > 0)) return;
  dx /= length, dy /= length;
  const double nx = -dy * halfWidth, ny = dx * halfWidth;
  if (cap == LineCap::square) {
    a = {a.x - dx * halfWidth, a.y - dy * halfWidth};
    b = {b.x + dx * halfWidth, b.y + dy * halfWidth};
  }
  cairo_move_to(cr, a.x + nx, a.y + ny);
  cairo_line_to(cr, b.x + nx, b.y + ny);
  if (cap == LineCap::round) {
    for (int k = 1; k < arcSteps; ++k) {
      const double angle = std::numbers::pi * k / arcSteps;
      const double c = std::cos(angle), s = std::sin(angle);
      cairo_line_to(cr, b.x + nx * c + dx * halfWidth * s, b.y + ny * c + dy * halfWidth * s);
    }
  }
  cairo_line_to(cr, b.x - nx, b.y - ny);
  cairo_line_to(cr, a.x - nx, a.y - ny);
  if (cap == LineCap::round) {
    for (int k = 1; k < arcSteps; ++k) {
      const double angle = std::numbers::pi * k / arcSteps;
      const double c = std::cos(angle), s = std::sin(angle);
      cairo_line_to(cr, a.x - nx * c - dx * halfWidth * s, a.y - ny * c - dy * halfWidth * s);
    }
  }
  cairo_close_path(cr);
}
}  // namespace

bool CairoBackend::fillSegmentOutlines(const Path& path, const StrokeStyle& style) {
  // Cairo's general stroker spends most of its time on bookkeeping that
  // separate straight segments do not need; under a transform that keeps
  // circles round, their outlines can be filled directly instead.
  if (!onlySegments(path)) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr(), &m);
  const double scale = std::hypot(m.xx, m.yx);
  if (std::abs(std::hypot(m.xy, m.yy) - scale) > 1e-9 * scale ||
      std::abs(m.xx * m.xy + m.yx * m.yy) > 1e-9 * scale * scale)
    return false;
  const double halfWidth = style.lineWidth * scale / 2;
  // Enough steps that a half circle strays less than Cairo's tolerance.
  const double tolerance = cairo_get_tolerance(cr());
  int arcSteps = 2;
  while (arcSteps < 256 && halfWidth * (1 - std::cos(std::numbers::pi / (2 * arcSteps))) > tolerance / 8) arcSteps *= 2;
  cairo_identity_matrix(cr());
  const auto& e = path.elements();
  for (std::size_t i = 0; i < e.size(); i += 2) {
    Point a = e[i].a, b = e[i + 1].a;
    cairo_matrix_transform_point(&m, &a.x, &a.y);
    cairo_matrix_transform_point(&m, &b.x, &b.y);
    appendSegmentOutline(cr(), a, b, halfWidth, style.lineCap, arcSteps);
  }
  cairo_set_matrix(cr(), &m);
  cairo_set_fill_rule(cr(), CAIRO_FILL_RULE_WINDING);
  return true;
}

}  // namespace brisel::gfx
