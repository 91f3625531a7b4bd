#include "platform/graphics/cairo_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

#include <pango/pangocairo.h>

#include "platform/graphics/fingerprint.hpp"
#include "platform/graphics/kept_pictures.hpp"
#include "platform/graphics/pango_text.hpp"

namespace brisel::gfx {

namespace {
bool invertible(const cairo_matrix_t& m) {
  cairo_matrix_t copy = m;
  const double det = m.xx * m.yy - m.xy * m.yx;
  return std::isfinite(det) && det != 0 && cairo_matrix_invert(&copy) == CAIRO_STATUS_SUCCESS;
}

cairo_operator_t cairoOperator(BlendMode mode) {
  switch (mode) {
    case BlendMode::screen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::plusLighter: return CAIRO_OPERATOR_ADD;
    case BlendMode::destinationOut: return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::destinationIn: return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::sourceAtop: return CAIRO_OPERATOR_ATOP;
    case BlendMode::saturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::darken: return CAIRO_OPERATOR_DARKEN;
    case BlendMode::normal: break;
  }
  return CAIRO_OPERATOR_OVER;
}

cairo_line_cap_t cairoCap(LineCap cap) {
  switch (cap) {
    case LineCap::round: return CAIRO_LINE_CAP_ROUND;
    case LineCap::square: return CAIRO_LINE_CAP_SQUARE;
    case LineCap::butt: break;
  }
  return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t cairoJoin(LineJoin join) {
  switch (join) {
    case LineJoin::round: return CAIRO_LINE_JOIN_ROUND;
    case LineJoin::bevel: return CAIRO_LINE_JOIN_BEVEL;
    case LineJoin::miter: break;
  }
  return CAIRO_LINE_JOIN_MITER;
}
}  // namespace

void appendPath(cairo_t* cr, const Path& path) {
  using Type = Path::Element::Type;
  for (const auto& e : path.elements()) {
    switch (e.type) {
      case Type::move: cairo_move_to(cr, e.a.x, e.a.y); break;
      case Type::line: cairo_line_to(cr, e.a.x, e.a.y); break;
      case Type::quad: {
        // The exact cubic of a quadratic: controls two thirds of the way
        // from each end towards the quadratic control point.
        double x0 = e.a.x, y0 = e.a.y;
        if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &x0, &y0);
        cairo_curve_to(cr, x0 + 2.0 / 3.0 * (e.a.x - x0), y0 + 2.0 / 3.0 * (e.a.y - y0),
                       e.b.x + 2.0 / 3.0 * (e.a.x - e.b.x), e.b.y + 2.0 / 3.0 * (e.a.y - e.b.y), e.b.x, e.b.y);
        break;
      }
      case Type::cubic: cairo_curve_to(cr, e.a.x, e.a.y, e.b.x, e.b.y, e.c.x, e.c.y); break;
      case Type::arc:
        if (e.c.y > 0)
          cairo_arc(cr, e.a.x, e.a.y, e.c.x, e.b.x, e.b.y);
        else
          cairo_arc_negative(cr, e.a.x, e.a.y, e.c.x, e.b.x, e.b.y);
        break;
      case Type::close: cairo_close_path(cr); break;
      case Type::rect: cairo_rectangle(cr, e.a.x, e.a.y, e.b.x, e.b.y); break;
      case Type::ellipse: {
        const double rx = std::abs(e.b.x) / 2, ry = std::abs(e.b.y) / 2;
        if (!(rx > 0 && ry > 0) || !std::isfinite(rx) || !std::isfinite(ry)) break;
        // A unit circle under a scale: an ellipse with Cairo's own arc accuracy.
        cairo_matrix_t saved;
        cairo_get_matrix(cr, &saved);
        cairo_translate(cr, e.a.x + e.b.x / 2, e.a.y + e.b.y / 2);
        cairo_scale(cr, rx, ry);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_close_path(cr);
        cairo_set_matrix(cr, &saved);
        break;
      }
    }
  }
}

namespace {
// Whether a path is all horizontal and vertical lines. Cairo covers such a
// fill or stroke by exact pixel areas when nothing clips it, but samples it
// like any other shape through a clip that is not a rectangle; the two can
// differ by a few levels along edges between pixels, so it keeps its clip.
bool rectilinear(const Path& path) {
  using Type = Path::Element::Type;
  Point current{}, start{};
  for (const auto& e : path.elements()) {
    switch (e.type) {
      case Type::move: current = start = e.a; break;
      case Type::line:
        if (e.a.x != current.x && e.a.y != current.y) return false;
        current = e.a;
        break;
      case Type::close: current = start; break;
      case Type::rect: current = start = e.a; break;
      default: return false;
    }
  }
  return true;
}

// One drawing operation's Cairo state: saved on entry and restored on exit,
// with the path cleared too (Cairo does not save it).
class OperationScope {
 public:
  explicit OperationScope(cairo_t* cr) : saved_(cr), cr_(cr) {}
  ~OperationScope() { cairo_new_path(cr_); }
  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;

 private:
  CairoSavedState saved_;
  cairo_t* cr_;
};
}  // namespace

CairoBackend::CairoBackend(cairo_t* cr) : cr_(cairo_reference(cr)) { cairo_get_matrix(cr, &base_); }

void CairoBackend::setMatrix(const AffineTransform& t) {
  cairo_matrix_t user{t.a, t.b, t.c, t.d, t.tx, t.ty}, m;
  cairo_matrix_multiply(&m, &user, &base_);
  cairo_set_matrix(cr(), &m);
}

bool CairoBackend::coversTarget(const ClipPath& clip) const {
  // A view clipped to its own bounds on a canvas of its own size: Cairo
  // would composite through a clip that removes nothing.
  const auto& e = clip.path.elements();
  if (e.size() != 1 || e[0].type != Path::Element::Type::rect) return false;
  cairo_surface_t* target = cairo_get_target(cr());
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const AffineTransform& t = clip.transform;
  cairo_matrix_t user{t.a, t.b, t.c, t.d, t.tx, t.ty}, m;
  cairo_matrix_multiply(&m, &user, &base_);
  if (m.xy != 0 || m.yx != 0) return false;
  double x0 = e[0].a.x, y0 = e[0].a.y, x1 = x0 + e[0].b.x, y1 = y0 + e[0].b.y;
  cairo_matrix_transform_point(&m, &x0, &y0);
  cairo_matrix_transform_point(&m, &x1, &y1);
  double offsetX = 0, offsetY = 0;
  cairo_surface_get_device_offset(target, &offsetX, &offsetY);
  const double w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
  // The target's own clip (set before this backend) still applies.
  return std::min(x0, x1) <= -offsetX && std::min(y0, y1) <= -offsetY && std::max(x0, x1) >= w - offsetX &&
         std::max(y0, y1) >= h - offsetY;
}

bool CairoBackend::drawable(const DrawState& state) const {
  if (cairo_status(cr()) != CAIRO_STATUS_SUCCESS || !(state.opacity > 0)) return false;
  auto mapped = [&](const AffineTransform& t) {
    cairo_matrix_t user{t.a, t.b, t.c, t.d, t.tx, t.ty}, m;
    cairo_matrix_multiply(&m, &user, &base_);
    return m;
  };
  if (!invertible(mapped(state.transform))) return false;
  if (state.clip)
    for (const auto& clip : *state.clip)
      if (!invertible(mapped(clip.transform))) return false;
  return true;
}

bool CairoBackend::holds(const ClipPath& clip, const DrawState& state, const Rect& reach) const {
  // The reach in device pixels, out to whole pixels and one more: Cairo
  // multiplies a pixel's coverage by the clip's, so the clip must cover
  // every pixel the operation touches completely, not just its shape.
  const AffineTransform toDevice = state.transform.then({base_.xx, base_.yx, base_.xy, base_.yy, base_.x0, base_.y0});
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (Point p : {reach.origin(), Point{reach.maxX(), reach.minY()}, Point{reach.minX(), reach.maxY()},
                  Point{reach.maxX(), reach.maxY()}}) {
    const Point d = toDevice.apply(p);
    x0 = std::min(x0, d.x), y0 = std::min(y0, d.y), x1 = std::max(x1, d.x), y1 = std::max(y1, d.y);
  }
  if (!std::isfinite(x0 + y0 + x1 + y1)) return false;
  x0 = std::floor(x0) - 1, y0 = std::floor(y0) - 1, x1 = std::ceil(x1) + 1, y1 = std::ceil(y1) + 1;
  // Into the clip's own space; a turned clip sees the box round the turned pixels.
  const AffineTransform& t = clip.transform;
  cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty}, clipToDevice;
  cairo_matrix_multiply(&clipToDevice, &m, &base_);
  if (cairo_matrix_invert(&clipToDevice) != CAIRO_STATUS_SUCCESS) return false;
  double u0 = INFINITY, v0 = INFINITY, u1 = -INFINITY, v1 = -INFINITY;
  for (double x : {x0, x1}) {
    for (double y : {y0, y1}) {
      double u = x, v = y;
      cairo_matrix_transform_point(&clipToDevice, &u, &v);
      u0 = std::min(u0, u), v0 = std::min(v0, v), u1 = std::max(u1, u), v1 = std::max(v1, v);
    }
  }
  return clip.path.contains({u0, v0, u1 - u0, v1 - v0});
}

void CairoBackend::apply(const DrawState& state, const std::optional<Rect>& reach) {
  cairo_new_path(cr());
  cairo_set_fill_rule(cr(), CAIRO_FILL_RULE_WINDING);
  cairo_set_antialias(cr(), CAIRO_ANTIALIAS_DEFAULT);
  if (state.clip) {
    for (const auto& clip : *state.clip) {
      // A clip round the whole widget touches only what comes near its
      // corners; left in, Cairo would build its coverage for every operation.
      // An operation that clears beyond its shape reaches the whole clip.
      const bool bounded = state.blendMode != BlendMode::destinationIn;
      if (coversTarget(clip) || (reach && bounded && holds(clip, state, *reach))) continue;
      setMatrix(clip.transform);
      appendPath(cr(), clip.path);
      cairo_clip(cr());
    }
  }
  setMatrix(state.transform);
  cairo_set_operator(cr(), cairoOperator(state.blendMode));
}

void CairoBackend::setSource(const Shading& shading, const DrawState& state) {
  if (shading.kind == Shading::Kind::color) {
    RGBA c = shading.color.resolved(state.appearance);
    cairo_set_source_rgba(cr(), c.red, c.green, c.blue, c.alpha * state.opacity);
    return;
  }
  CairoPattern pattern(shading.kind == Shading::Kind::linearGradient
                           ? cairo_pattern_create_linear(shading.start.x, shading.start.y, shading.end.x, shading.end.y)
                           : cairo_pattern_create_radial(shading.start.x, shading.start.y, shading.startRadius,
                                                         shading.end.x, shading.end.y, shading.endRadius));
  for (const auto& stop : shading.gradient.stops) {
    RGBA c = stop.color.resolved(state.appearance);
    cairo_pattern_add_color_stop_rgba(pattern.get(), stop.location, c.red, c.green, c.blue, c.alpha * state.opacity);
  }
  // Canvas gradients keep their end colours beyond their ends.
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
  cairo_set_source(cr(), pattern.get());
}

void CairoBackend::fill(const Path& path, const Shading& shading, const DrawState& state) {
  if (!drawable(state)) return;
  OperationScope scope(cr());
  apply(state, rectilinear(path) ? std::nullopt : std::optional<Rect>(path.bounds()));
  appendPath(cr(), path);
  if (fillComputedGradient(shading, state)) return;
  setSource(shading, state);
  cairo_fill(cr());
}

void CairoBackend::stroke(const Path& path, const Shading& shading, const StrokeStyle& style, const DrawState& state) {
  if (!(style.lineWidth > 0) || !drawable(state)) return;
  OperationScope scope(cr());
  // How far the outline can stand off the path: half the width, further at
  // square caps and mitred corners.
  const double spread = style.lineWidth / 2 *
                        std::max({1.0, style.lineJoin == LineJoin::miter ? style.miterLimit : 1.0,
                                  style.lineCap == LineCap::square ? std::numbers::sqrt2 : 1.0});
  const Rect b = path.bounds();
  apply(state, rectilinear(path) ? std::nullopt
                                 : std::optional<Rect>(
                                       Rect{b.x - spread, b.y - spread, b.width + 2 * spread, b.height + 2 * spread}));
  if (shading.kind == Shading::Kind::color && fillSegmentOutlines(path, style)) {
    setSource(shading, state);
    cairo_fill(cr());
    return;
  }
  appendPath(cr(), path);
  setSource(shading, state);
  cairo_set_line_width(cr(), style.lineWidth);
  cairo_set_line_cap(cr(), cairoCap(style.lineCap));
  cairo_set_line_join(cr(), cairoJoin(style.lineJoin));
  cairo_set_miter_limit(cr(), style.miterLimit);
  cairo_stroke(cr());
}

void CairoBackend::drawImage(const Image& image, const Rect& rect, const DrawState& state) {
  const int pw = image.pixelWidth(), ph = image.pixelHeight();
  if (pw <= 0 || ph <= 0 || rect.width == 0 || rect.height == 0) return;
  if (!std::isfinite(rect.x + rect.y + rect.width + rect.height)) return;
  if (!drawable(state)) return;
  OperationScope scope(cr());
  apply(state, Rect{std::min(rect.x, rect.maxX()), std::min(rect.y, rect.maxY()), std::abs(rect.width),
                    std::abs(rect.height)});
  cairo_translate(cr(), rect.x, rect.y);
  cairo_scale(cr(), rect.width / pw, rect.height / ph);
  cairo_matrix_t m;
  cairo_get_matrix(cr(), &m);
  if (m.xy == 0 && m.yx == 0) {
    // Upright: clipped to the whole device pixels the image covers. Cairo
    // composites a pixel-aligned clip directly but an unaligned one through
    // a coverage mask, a tenth or more of a cloudy frame; the edge pixels
    // this moves are at most one wide and lie in the sprites' clear rims.
    double x0 = 0, y0 = 0, x1 = pw, y1 = ph;
    cairo_user_to_device(cr(), &x0, &y0);
    cairo_user_to_device(cr(), &x1, &y1);
    cairo_identity_matrix(cr());
    const double left = std::round(std::min(x0, x1)), top = std::round(std::min(y0, y1));
    cairo_rectangle(cr(), left, top, std::round(std::max(x0, x1)) - left, std::round(std::max(y0, y1)) - top);
    cairo_clip(cr());
    cairo_set_matrix(cr(), &m);
  } else {
    cairo_rectangle(cr(), 0, 0, pw, ph);
    cairo_clip(cr());
  }
  cairo_set_source_surface(cr(), ImageAccess::surface(image), 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr());
  // Edge pixels repeat outwards so a scaled image keeps crisp borders; the
  // clip above keeps it inside its rectangle.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
  cairo_paint_with_alpha(cr(), state.opacity);
}

void CairoBackend::drawText(const TextLayout& text, Point origin, const Shading& shading, const DrawState& state) {
  PangoLayout* layout = TextLayoutAccess::layout(text);
  if (!layout || !drawable(state)) return;
  OperationScope scope(cr());
  const Rect ink = text.inkBounds();
  apply(state, Rect{origin.x + ink.x, origin.y + ink.y, ink.width, ink.height});
  setSource(shading, state);
  cairo_move_to(cr(), origin.x, origin.y - TextLayoutAccess::top(text));
  pango_cairo_show_layout(cr(), layout);
}

void CairoBackend::drawLayer(const DrawState& state, const std::function<void()>& content) {
  if (!drawable(state)) return;
  OperationScope scope(cr());
  // The clip is in place before the group starts, so the group is only as
  // large as what can show.
  apply(state);
  CairoPattern layer;
  {
    CairoGroup group(cr());
    content();
    layer = group.pop();
  }
  cairo_set_source(cr(), layer.get());
  cairo_paint_with_alpha(cr(), state.opacity);
}

namespace {
// Pictures larger than this many pixels a side are drawn every time: the
// kept ones are for symbols and marks, not for whole views.
constexpr int largestPicture = 256;
}  // namespace

bool CairoBackend::drawPicture(const std::string& key, const Rect& bounds, const DrawState& state,
                               const std::function<void(GraphicsContext&)>& content) {
  cairo_surface_t* target = cairo_get_target(cr());
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 || state.blendMode != BlendMode::normal)
    return false;
  if (!drawable(state)) return true;
  const AffineTransform& t = state.transform;
  cairo_matrix_t user{t.a, t.b, t.c, t.d, t.tx, t.ty}, m;
  cairo_matrix_multiply(&m, &user, &base_);
  if (m.xy != 0 || m.yx != 0 || !(m.xx > 0 && m.yy > 0)) return false;
  // Where the bounds start in device pixels: a whole pixel and the phase
  // within it. The picture is drawn at that very phase, so that moved by
  // whole pixels it is what drawing there would make, pixel for pixel: Cairo
  // samples coverage on a grid that a shift of even 1/256 pixel can change.
  const double dx = m.xx * bounds.x + m.x0, dy = m.yy * bounds.y + m.y0;
  const double px = std::floor(dx), py = std::floor(dy);
  const double phaseX = dx - px, phaseY = dy - py;
  const double w = std::ceil(phaseX + m.xx * bounds.width), h = std::ceil(phaseY + m.yy * bounds.height);
  if (!(w >= 1 && h >= 1 && w <= largestPicture && h <= largestPicture) || !std::isfinite(px + py)) return false;
  // The picture is composited unclipped, so every clip must hold it whole.
  // They still shape what is drawn inside (Cairo cuts a shape against a
  // clip's outline even where the outline passes clear of it), so the
  // picture is drawn under them too, and they are part of its name.
  Fingerprint clips;
  if (state.clip) {
    for (const auto& clip : *state.clip) {
      if (!coversTarget(clip) && !holds(clip, state, bounds)) return false;
      const AffineTransform& c = clip.transform;
      cairo_matrix_t own{c.a, c.b, c.c, c.d, c.tx, c.ty}, device;
      cairo_matrix_multiply(&device, &own, &base_);
      for (double v : {device.xx, device.yx, device.xy, device.yy, device.x0 - px, device.y0 - py}) clips.add(v);
      for (const auto& e : clip.path.elements()) {
        clips.add(double(e.type));
        for (double v : {e.a.x, e.a.y, e.b.x, e.b.y, e.c.x, e.c.y}) clips.add(v);
      }
    }
  }

  char parameters[200];
  std::snprintf(parameters, sizeof parameters, "|%a|%a|%a|%a|%a|%a|%a|%d|%016llx", m.xx, m.yy, bounds.width,
                bounds.height, phaseX, phaseY, state.opacity, int(state.appearance),
                static_cast<unsigned long long>(clips.value()));
  const std::string name = key + parameters;
  std::shared_ptr<const kept::Picture> picture = kept::find(name);
  if (!picture) {
    CairoSurface surface = makeImageSurface(int(w), int(h));
    if (!surface) return false;
    {
      // The picture's pixels are the device's moved by whole pixels.
      CairoContext pcr(cairo_create(surface.get()));
      cairo_matrix_t base = base_;
      base.x0 -= px, base.y0 -= py;
      cairo_set_matrix(pcr.get(), &base);
      DrawState inside;
      inside.transform = state.transform;
      inside.opacity = state.opacity;
      inside.appearance = state.appearance;
      inside.clip = state.clip;
      GraphicsContext g(std::make_shared<CairoBackend>(pcr.get()), inside);
      g.clip(Path::rect(bounds));
      content(g);
    }
    cairo_surface_flush(surface.get());
    auto made = std::make_shared<kept::Picture>();
    made->width = int(w), made->height = int(h), made->stride = cairo_image_surface_get_stride(surface.get());
    const std::uint8_t* data = cairo_image_surface_get_data(surface.get());
    made->pixels.assign(data, data + std::size_t(made->stride) * std::size_t(made->height));
    picture = made;
    kept::keep(name, picture);
  }
  // The kept pixels are shared and never written: this surface only reads them.
  CairoSurface source(cairo_image_surface_create_for_data(const_cast<unsigned char*>(picture->pixels.data()),
                                                          CAIRO_FORMAT_ARGB32, picture->width, picture->height,
                                                          picture->stride));
  OperationScope scope(cr());
  apply(DrawState{state.transform, 1, BlendMode::normal, state.appearance, nullptr});
  cairo_identity_matrix(cr());
  cairo_set_source_surface(cr(), source.get(), px, py);
  cairo_pattern_set_filter(cairo_get_source(cr()), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr(), px, py, picture->width, picture->height);
  cairo_fill(cr());
  return true;
}

}  // namespace brisel::gfx
