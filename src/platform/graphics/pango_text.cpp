// Text layouts set by Pango with fontconfig fonts, measured in points.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/pango_text.hpp"

namespace brisel::gfx {
namespace {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct FontDescriptionFree {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
struct AttrListUnref {
  void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};
struct FontOptionsDestroy {
  void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};

// One font map and context per thread: Pango objects are not thread-safe,
// and the host may render on several threads. Resolution 72 makes one
// device unit one point; unhinted metrics keep the layout identical at
// every scale factor the picture is drawn at.
PangoContext* context() {
  thread_local std::unique_ptr<PangoContext, GObjectUnref> ctx;
  if (!ctx) {
    std::unique_ptr<PangoFontMap, GObjectUnref> map(pango_cairo_font_map_new());
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map.get()), 72);
    ctx.reset(pango_font_map_create_context(map.get()));
    std::unique_ptr<cairo_font_options_t, FontOptionsDestroy> options(cairo_font_options_create());
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(ctx.get(), options.get());
    pango_context_set_round_glyph_positions(ctx.get(), FALSE);
  }
  return ctx.get();
}

std::unique_ptr<PangoFontDescription, FontDescriptionFree> description(const Font& font) {
  std::unique_ptr<PangoFontDescription, FontDescriptionFree> d(pango_font_description_new());
  pango_font_description_set_family(d.get(), font.family.c_str());
  pango_font_description_set_weight(d.get(), static_cast<PangoWeight>(numericWeight(font.weight)));
  pango_font_description_set_stretch(
      d.get(), font.stretch == FontStretch::condensed ? PANGO_STRETCH_CONDENSED : PANGO_STRETCH_NORMAL);
  pango_font_description_set_absolute_size(d.get(), font.size * PANGO_SCALE);
  return d;
}

Size extent(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return {std::max(0, logical.x + logical.width) / double(PANGO_SCALE), logical.height / double(PANGO_SCALE)};
}

}  // namespace

struct TextLayout::Shaped {
  std::unique_ptr<PangoLayout, GObjectUnref> layout;
};

PangoLayout* TextLayoutAccess::layout(const TextLayout& text) {
  return text.shaped_ ? text.shaped_->layout.get() : nullptr;
}

TextLayout::TextLayout(std::string text, Font font, double tracking, TextBounds bounds)
    : text_(std::move(text)), font_(std::move(font)), tracking_(tracking) {
  std::unique_ptr<PangoLayout, GObjectUnref> owned(pango_layout_new(context()));
  PangoLayout* layout = owned.get();
  // Plain text only: names and headlines come from users and services.
  pango_layout_set_text(layout, text_.c_str(), -1);
  pango_layout_set_font_description(layout, description(font_).get());
  std::unique_ptr<PangoAttrList, AttrListUnref> attrs(pango_attr_list_new());
  if (tracking_ != 0)
    pango_attr_list_insert(attrs.get(), pango_attr_letter_spacing_new(static_cast<int>(tracking_ * PANGO_SCALE)));
  if (font_.monospacedDigits) pango_attr_list_insert(attrs.get(), pango_attr_font_features_new("tnum"));
  pango_layout_set_attributes(layout, attrs.get());

  const Size natural = extent(layout);
  size_ = natural;
  // Pango counts a line limit only when it may cut lines; bounds at least
  // as wide as the natural width leave the text on its own lines.
  const int lines = pango_layout_get_line_count(layout);
  const bool fitsWidth = !bounds.width || !std::isfinite(*bounds.width) || *bounds.width >= natural.width - 1e-6;
  const bool fitsLines = !bounds.lineLimit || lines <= *bounds.lineLimit;
  if (!fitsWidth || !fitsLines) {
    const double width = fitsWidth ? natural.width : std::max(0.0, *bounds.width);
    pango_layout_set_width(layout, static_cast<int>(std::floor(width * PANGO_SCALE)));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    if (bounds.lineLimit) {
      pango_layout_set_height(layout, -std::max(1, *bounds.lineLimit));
    } else if (bounds.height && std::isfinite(*bounds.height)) {
      pango_layout_set_height(layout, static_cast<int>(std::max(0.0, *bounds.height) * PANGO_SCALE));
    } else {
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
    }
    size_ = extent(layout);
    size_.width = std::min(size_.width, natural.width);
    truncated_ = pango_layout_is_ellipsized(layout) != 0;
  }
  shaped_ = std::make_shared<const Shaped>(Shaped{std::move(owned)});
}

}  // namespace brisel::gfx

// Fontconfig keeps its pattern and font caches for the life of the process
// (Pango and cairo hold on to them), so the leak checker of sanitizer builds
// reports them at exit. They are not leaks of ours; every program that sets
// text links this file, so the checker is told here to ignore them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
