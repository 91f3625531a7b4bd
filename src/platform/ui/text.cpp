#include "platform/ui/text.hpp"

#include <pango/pangocairo.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cmath>

#include "platform/foundation/localization.hpp"
#include "platform/foundation/numbers.hpp"

namespace brisel::ui::text {
namespace {

// One font map and context per thread: Pango objects are not thread-safe,
// and the host may render on several threads. Resolution 72 makes one
// device unit one point; unhinted metrics keep the layout identical at
// every scale factor the picture is drawn at.
PangoContext* context() {
  thread_local std::unique_ptr<PangoContext, void (*)(gpointer)> ctx{nullptr, g_object_unref};
  if (!ctx) {
    PangoFontMap* map = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72);
    PangoContext* c = pango_font_map_create_context(map);
    g_object_unref(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(c, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(c, FALSE);
    ctx.reset(c);
  }
  return ctx.get();
}

PangoFontDescription* description(const gfx::Font& font) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, font.family.c_str());
  pango_font_description_set_weight(d, static_cast<PangoWeight>(gfx::numericWeight(font.weight)));
  pango_font_description_set_stretch(
      d, font.stretch == gfx::FontStretch::condensed ? PANGO_STRETCH_CONDENSED : PANGO_STRETCH_NORMAL);
  pango_font_description_set_absolute_size(d, font.size * PANGO_SCALE);
  return d;
}

std::shared_ptr<PangoLayout> makeLayout(const Text::Style& style, const std::string& shown) {
  PangoLayout* layout = pango_layout_new(context());
  // Plain text only: names and headlines come from users and services.
  pango_layout_set_text(layout, shown.c_str(), -1);
  PangoFontDescription* d = description(style.font);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  PangoAttrList* attrs = pango_attr_list_new();
  if (style.tracking != 0)
    pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(static_cast<int>(style.tracking * PANGO_SCALE)));
  if (style.font.monospacedDigits) pango_attr_list_insert(attrs, pango_attr_font_features_new("tnum"));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  return {layout, [](PangoLayout* l) { g_object_unref(l); }};
}

gfx::Size extent(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return {std::max(0, logical.x + logical.width) / double(PANGO_SCALE), logical.height / double(PANGO_SCALE)};
}

}  // namespace

Measured measure(const Text::Style& style, const std::string& shown, ProposedSize proposal) {
  auto layout = makeLayout(style, shown);
  gfx::Size natural = extent(layout.get());
  // Pango counts a line limit only when it may cut lines; a proposal at
  // least as wide as the natural width leaves the text on its own lines.
  int lines = pango_layout_get_line_count(layout.get());
  bool fitsWidth = !proposal.width || !std::isfinite(*proposal.width) || *proposal.width >= natural.width - 1e-6;
  bool fitsLines = !style.lineLimit || lines <= *style.lineLimit;
  if (fitsWidth && fitsLines) return {natural, false, layout};

  double width = fitsWidth ? natural.width : std::max(0.0, *proposal.width);
  pango_layout_set_width(layout.get(), static_cast<int>(std::floor(width * PANGO_SCALE)));
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
  if (style.lineLimit) {
    pango_layout_set_height(layout.get(), -std::max(1, *style.lineLimit));
  } else if (proposal.height && std::isfinite(*proposal.height)) {
    pango_layout_set_height(layout.get(), static_cast<int>(std::max(0.0, *proposal.height) * PANGO_SCALE));
  } else {
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_NONE);
  }
  gfx::Size size = extent(layout.get());
  size.width = std::min(size.width, natural.width);
  return {size, pango_layout_is_ellipsized(layout.get()) != 0, layout};
}

void drawLayout(cairo_t* cr, PangoLayout* layout, gfx::Point origin, const gfx::RGBA& color) {
  cairo_save(cr);
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
  cairo_move_to(cr, origin.x, origin.y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

std::string shownText(const Text::Style& style) {
  std::string text = style.localized ? format(platform::localized(style.text), style.arguments) : style.text;
  return style.uppercase ? uppercase(text) : text;
}

std::string format(const std::string& pattern, const std::vector<std::int64_t>& arguments) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.compare(i, 4, "%lld") == 0) {
      out += next < arguments.size() ? std::to_string(arguments[next]) : std::string("%lld");
      ++next;
      i += 3;
    } else if (pattern.compare(i, 2, "%%") == 0) {
      out += '%';
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string uppercase(const std::string& text) {
  std::string out;
  icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

std::string fontLabel(const gfx::Font& font) {
  static const char* weights[] = {"UltraLight", "Thin",     "Light", "Regular", "Medium",
                                  "Semibold",   "Bold",     "Heavy", "Black"};
  std::string name = font.name.rfind("AvenirNextCondensed-", 0) == 0
                         ? font.name
                         : (font.name.empty() ? font.family : font.name) + "-" +
                               weights[static_cast<int>(font.weight)];
  // Sizes are computed (14 × 0.7); a thousandth of a point is precision enough.
  return name + " " + platform::shortestRoundTrip(std::round(font.size * 1000) / 1000);
}

}  // namespace brisel::ui::text

// Fontconfig keeps its pattern and font caches for the life of the process
// (Pango and cairo hold on to them), so the leak checker of sanitizer builds
// reports them at exit. They are not leaks of ours; every program that sets
// text links this file, so the checker is told here to ignore them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
