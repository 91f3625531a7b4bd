#include "platform/graphics/cairo_drawing.hpp"

#include <cmath>
#include <numbers>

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

CairoBackend::CairoBackend(cairo_t* cr) : cr_(cairo_reference(cr)) { cairo_get_matrix(cr_, &base_); }

CairoBackend::~CairoBackend() { cairo_destroy(cr_); }

void CairoBackend::setMatrix(const AffineTransform& t) {
  cairo_matrix_t user{t.a, t.b, t.c, t.d, t.tx, t.ty}, m;
  cairo_matrix_multiply(&m, &user, &base_);
  cairo_set_matrix(cr_, &m);
}

bool CairoBackend::begin(const DrawState& state) {
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS || !(state.opacity > 0)) return false;
  const AffineTransform& t = state.transform;
  cairo_matrix_t user{t.a, t.b, t.c, t.d, t.tx, t.ty}, m;
  cairo_matrix_multiply(&m, &user, &base_);
  if (!invertible(m)) return false;
  if (state.clip) {
    for (const auto& clip : *state.clip) {
      cairo_matrix_t cu{clip.transform.a, clip.transform.b, clip.transform.c, clip.transform.d, clip.transform.tx,
                        clip.transform.ty}, cm;
      cairo_matrix_multiply(&cm, &cu, &base_);
      if (!invertible(cm)) return false;
    }
  }
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
  if (state.clip) {
    for (const auto& clip : *state.clip) {
      setMatrix(clip.transform);
      appendPath(cr_, clip.path);
      cairo_clip(cr_);
    }
  }
  cairo_set_matrix(cr_, &m);
  cairo_set_operator(cr_, cairoOperator(state.blendMode));
  return true;
}

void CairoBackend::end() {
  cairo_new_path(cr_);
  cairo_restore(cr_);
}

void CairoBackend::setSource(const Shading& shading, const DrawState& state) {
  if (shading.kind == Shading::Kind::color) {
    RGBA c = shading.color.resolved(state.appearance);
    cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha * state.opacity);
    return;
  }
  cairo_pattern_t* pattern =
      shading.kind == Shading::Kind::linearGradient
          ? cairo_pattern_create_linear(shading.start.x, shading.start.y, shading.end.x, shading.end.y)
          : cairo_pattern_create_radial(shading.start.x, shading.start.y, shading.startRadius, shading.end.x,
                                        shading.end.y, shading.endRadius);
  for (const auto& stop : shading.gradient.stops) {
    RGBA c = stop.color.resolved(state.appearance);
    cairo_pattern_add_color_stop_rgba(pattern, stop.location, c.red, c.green, c.blue, c.alpha * state.opacity);
  }
  // Canvas gradients keep their end colours beyond their ends.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_set_source(cr_, pattern);
  cairo_pattern_destroy(pattern);
}

void CairoBackend::fill(const Path& path, const Shading& shading, const DrawState& state) {
  if (!begin(state)) return;
  appendPath(cr_, path);
  setSource(shading, state);
  cairo_fill(cr_);
  end();
}

void CairoBackend::stroke(const Path& path, const Shading& shading, const StrokeStyle& style,
                          const DrawState& state) {
  if (!(style.lineWidth > 0) || !begin(state)) return;
  appendPath(cr_, path);
  setSource(shading, state);
  cairo_set_line_width(cr_, style.lineWidth);
  cairo_set_line_cap(cr_, cairoCap(style.lineCap));
  cairo_set_line_join(cr_, cairoJoin(style.lineJoin));
  cairo_set_miter_limit(cr_, style.miterLimit);
  cairo_stroke(cr_);
  end();
}

void CairoBackend::drawImage(const Image& image, const Rect& rect, const DrawState& state) {
  const int pw = image.pixelWidth(), ph = image.pixelHeight();
  if (pw <= 0 || ph <= 0 || rect.width == 0 || rect.height == 0) return;
  if (!std::isfinite(rect.x + rect.y + rect.width + rect.height)) return;
  if (!begin(state)) return;
  cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
  cairo_clip(cr_);
  cairo_translate(cr_, rect.x, rect.y);
  cairo_scale(cr_, rect.width / pw, rect.height / ph);
  cairo_set_source_surface(cr_, image.cairoSurface(), 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr_);
  // Edge pixels repeat outwards so a scaled image keeps crisp borders; the
  // clip above keeps it inside its rectangle.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
  cairo_paint_with_alpha(cr_, state.opacity);
  end();
}

}  // namespace brisel::gfx
