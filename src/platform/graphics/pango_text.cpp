// Text layouts set by Pango with fontconfig fonts, measured in points.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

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

// The line box of a font: how far it reaches above and below the baseline.
// The fonts' own ascent and descent make room for stacked diacritics of
// scripts the widgets never show (Noto's is 1.36 em tall), which would push
// the widgets' stacks out of their frames; the box spans the ink of Latin
// letters with their accents instead, measured once per font.
struct LineBox {
  double ascent = 0, descent = 0;  // points
  double height() const { return ascent + descent; }
};

LineBox lineBox(const Font& font) {
  using Key = std::tuple<std::string, FontWeight, FontStretch, double>;
  thread_local std::map<Key, LineBox> cache;
  const Key key{font.family, font.weight, font.stretch, font.size};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::unique_ptr<PangoLayout, GObjectUnref> probe(pango_layout_new(context()));
  pango_layout_set_text(probe.get(), "ÁÅÉbdfhklgjpqy", -1);
  pango_layout_set_font_description(probe.get(), description(font).get());
  PangoRectangle ink;
  pango_layout_get_extents(probe.get(), &ink, nullptr);
  const double baseline = pango_layout_get_baseline(probe.get());
  LineBox box{(baseline - ink.y) / PANGO_SCALE, (ink.y + ink.height - baseline) / PANGO_SCALE};
  cache.emplace(key, box);
  return box;
}

double logicalWidth(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return std::max(0, logical.x + logical.width) / double(PANGO_SCALE);
}

// Lines one line box apart: the first baseline sits `ascent` below the top.
void spaceLines(PangoLayout* layout, const LineBox& box) {
  PangoRectangle logical;
  pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &logical);
  if (logical.height > 0) pango_layout_set_line_spacing(layout, float(box.height() * PANGO_SCALE / logical.height));
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string withoutTrailingSpace(std::string s) {
  while (!s.empty() && isSpace(s.back())) s.pop_back();
  return s;
}

// Cuts `text` to at most `lines` lines of the layout's width, ending in "…"
// right after the last letter kept (Pango's own ellipsis may leave a space
// before it). Returns the text set in the layout.
std::string ellipsize(PangoLayout* layout, const std::string& text, int lines) {
  const int start = pango_layout_get_line_readonly(layout, lines - 1)->start_index;
  const std::string kept = text.substr(0, std::size_t(start));
  // Cursor positions of the last line's text, in bytes.
  int count = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &count);
  std::vector<std::size_t> cuts;
  const char* base = text.c_str();
  const char* p = base;
  for (int i = 0; i < count && std::size_t(p - base) <= text.size(); ++i) {
    const auto at = std::size_t(p - base);
    if (at > std::size_t(start) && attrs[i].is_cursor_position) cuts.push_back(at);
    if (at >= text.size()) break;
    p = g_utf8_next_char(p);
  }
  auto candidate = [&](std::size_t cut) {
    std::string head = kept + text.substr(std::size_t(start), cut - std::size_t(start));
    return withoutTrailingSpace(head) + "\xE2\x80\xA6";
  };
  auto fits = [&](const std::string& s) {
    pango_layout_set_text(layout, s.c_str(), -1);
    return pango_layout_get_line_count(layout) <= lines;
  };
  // The longest cut that still fits; fitting shrinks as the cut grows.
  std::size_t lo = 0, hi = cuts.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi + 1) / 2;
    if (fits(candidate(cuts[mid - 1])))
      lo = mid;
    else
      hi = mid - 1;
  }
  std::string shown = lo > 0 ? candidate(cuts[lo - 1]) : withoutTrailingSpace(kept) + "\xE2\x80\xA6";
  pango_layout_set_text(layout, shown.c_str(), -1);
  return shown;
}

}  // namespace

struct TextLayout::Shaped {
  std::unique_ptr<PangoLayout, GObjectUnref> layout;
  double top = 0;  // where the line box starts in the Pango layout, points
};

PangoLayout* TextLayoutAccess::layout(const TextLayout& text) {
  return text.shaped_ ? text.shaped_->layout.get() : nullptr;
}

double TextLayoutAccess::top(const TextLayout& text) { return text.shaped_ ? text.shaped_->top : 0; }

namespace {

// A text in its own lines, as Pango sets it without a width.
std::unique_ptr<PangoLayout, GObjectUnref> naturalLayout(const std::string& text, const Font& font, double tracking) {
  std::unique_ptr<PangoLayout, GObjectUnref> owned(pango_layout_new(context()));
  PangoLayout* layout = owned.get();
  // Plain text only: names and headlines come from users and services.
  pango_layout_set_text(layout, text.c_str(), -1);
  pango_layout_set_font_description(layout, description(font).get());
  std::unique_ptr<PangoAttrList, AttrListUnref> attrs(pango_attr_list_new());
  if (tracking != 0)
    pango_attr_list_insert(attrs.get(), pango_attr_letter_spacing_new(static_cast<int>(tracking * PANGO_SCALE)));
  if (font.monospacedDigits) pango_attr_list_insert(attrs.get(), pango_attr_font_features_new("tnum"));
  // Names are shown as written: a long word breaks without a hyphen.
  pango_attr_list_insert(attrs.get(), pango_attr_insert_hyphens_new(FALSE));
  pango_layout_set_attributes(layout, attrs.get());
  spaceLines(layout, lineBox(font));
  return owned;
}

// What setting a text produced; layouts are shared, never changed once set.
struct Setting {
  std::shared_ptr<const TextLayoutAccess::Shaped> shaped;
  Size size;
  bool truncated = false;
  double natural = 0;  // the width of the text in its own lines
  int lines = 0;
};

Setting finish(std::unique_ptr<PangoLayout, GObjectUnref> owned, const LineBox& box, double natural, bool truncated) {
  PangoLayout* layout = owned.get();
  const int lines = pango_layout_get_line_count(layout);
  const double firstBaseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
  const double top = firstBaseline - box.ascent;
  Setting out;
  out.size = {std::min(logicalWidth(layout), natural), lines * box.height()};
  out.truncated = truncated;
  out.natural = natural;
  out.lines = lines;
  out.shaped = std::make_shared<const TextLayoutAccess::Shaped>(TextLayoutAccess::Shaped{std::move(owned), top});
  return out;
}

// Shaping is most of what a layout pass costs, and a pass asks for the same
// text under many proposals, then again to place and draw it. Settings are
// kept per thread, like the Pango context they are made in: a text in its
// own lines, and the same text wrapped at a width (in Pango units) and cut
// to a number of lines. A cache that outgrows its bound starts over.
class SettingCache {
 public:
  // Called before a lookup, never between two that depend on each other.
  void trim() {
    if (natural_.size() + wrapped_.size() < bound) return;
    wrapped_.clear();
    natural_.clear();
  }

  const Setting& natural(const std::string& text, const Font& font, double tracking) {
    NaturalKey key{text, font.family, font.weight, font.stretch, font.size, font.monospacedDigits, tracking};
    if (auto it = natural_.find(key); it != natural_.end()) return it->second;
    auto owned = naturalLayout(text, font, tracking);
    const double width = logicalWidth(owned.get());
    return natural_.emplace(std::move(key), finish(std::move(owned), lineBox(font), width, false)).first->second;
  }

  const Setting& wrapped(const std::string& text, const Font& font, double tracking, const Setting& natural, int width,
                         int limit) {
    WrappedKey key{natural.shaped.get(), width, limit};
    if (auto it = wrapped_.find(key); it != wrapped_.end()) return it->second;
    auto owned = naturalLayout(text, font, tracking);
    PangoLayout* layout = owned.get();
    pango_layout_set_width(layout, width);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    bool truncated = false;
    if (pango_layout_get_line_count(layout) > limit) {
      ellipsize(layout, text, limit);
      truncated = true;
    }
    Setting setting = finish(std::move(owned), lineBox(font), natural.natural, truncated);
    return wrapped_.emplace(key, std::move(setting)).first->second;
  }

 private:
  static constexpr std::size_t bound = 1024;
  using NaturalKey = std::tuple<std::string, std::string, FontWeight, FontStretch, double, bool, double>;
  // The natural setting stands for its text, font and tracking; it stays
  // alive in the cache for as long as settings derived from it do.
  using WrappedKey = std::tuple<const void*, int, int>;

  std::map<NaturalKey, Setting> natural_;
  std::map<WrappedKey, Setting> wrapped_;
};

SettingCache& settings() {
  thread_local SettingCache cache;
  return cache;
}

}  // namespace

namespace {

// Pango takes only valid UTF-8 (it warns and sets something else); broken
// bytes from outside become U+FFFD here, so the text set is the text kept.
// Explicit directional embeddings, overrides and isolates (U+202A-U+202E,
// U+2066-U+2069) are left out: a text is laid out on its own, so they could
// only reverse a name, and Pango 1.50 fails an assertion on some of them in
// a narrow width. Marks (U+200E, U+200F) stay.
std::string settable(std::string text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    text = valid;
    g_free(valid);
  }
  std::string out;
  out.reserve(text.size());
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) continue;
    out.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
  }
  return out;
}

}  // namespace

TextLayout::TextLayout(std::string text, Font font, double tracking, TextBounds bounds)
    : text_(settable(std::move(text))), font_(std::move(font)), tracking_(tracking) {
  SettingCache& cache = settings();
  cache.trim();
  const Setting& natural = cache.natural(text_, font_, tracking_);
  const LineBox box = lineBox(font_);
  // A limit never makes the text taller than the height it is offered, but
  // one line always shows.
  int limit = bounds.lineLimit ? std::max(1, *bounds.lineLimit) : std::numeric_limits<int>::max();
  if (bounds.height && std::isfinite(*bounds.height) && box.height() > 0)
    limit = std::min(limit, std::max(1, int(std::floor(*bounds.height / box.height() + 1e-6))));
  const bool fitsWidth = !bounds.width || !std::isfinite(*bounds.width) || *bounds.width >= natural.natural - 1e-6;
  const Setting* setting = &natural;
  if (!fitsWidth || natural.lines > limit) {
    // Pango 1.50 fails an assertion when it wraps some texts (a combining
    // mark after a space, then spaces) into a width of a point or less; no
    // text is set that narrow, so the width is never less than an em.
    const double width = fitsWidth ? natural.natural : std::max(font_.size, *bounds.width);
    setting =
        &cache.wrapped(text_, font_, tracking_, natural, static_cast<int>(std::floor(width * PANGO_SCALE)), limit);
  }
  shaped_ = setting->shaped;
  size_ = setting->size;
  truncated_ = setting->truncated;
}

std::vector<std::string> TextLayout::lines() const {
  if (!shaped_) return {};
  PangoLayout* layout = shaped_->layout.get();
  const std::string shown = pango_layout_get_text(layout);
  std::vector<std::string> out;
  for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
    const auto* line = static_cast<PangoLayoutLine*>(l->data);
    out.push_back(shown.substr(std::size_t(line->start_index), std::size_t(line->length)));
  }
  return out;
}

Rect TextLayout::inkBounds() const {
  if (!shaped_) return {};
  PangoRectangle ink;
  pango_layout_get_extents(shaped_->layout.get(), &ink, nullptr);
  return {ink.x / double(PANGO_SCALE), ink.y / double(PANGO_SCALE) - shaped_->top, ink.width / double(PANGO_SCALE),
          ink.height / double(PANGO_SCALE)};
}

}  // namespace brisel::gfx

// Fontconfig keeps its pattern and font caches for the life of the process
// (Pango and cairo hold on to them), so the leak checker of sanitizer builds
// reports them at exit. They are not leaks of ours; every program that sets
// text links this file, so the checker is told here to ignore them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
