// Text through Pango: shaping, wrapping, line limits with tail truncation,
// tracking and monospaced digits, measured and drawn in points.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/font.hpp"
#include "platform/ui/view.hpp"

typedef struct _PangoLayout PangoLayout;

namespace brisel::ui::text {

struct Measured {
  gfx::Size size;
  bool truncated = false;
  std::shared_ptr<PangoLayout> layout;
};

// Lays `shown` out under `proposal`: wraps to a proposed width narrower than
// the text, keeps at most `style.lineLimit` lines (or what fits a proposed
// height when there is no limit) and ends a cut text with "…".
Measured measure(const Text::Style& style, const std::string& shown, ProposedSize proposal);
void drawLayout(cairo_t* cr, PangoLayout* layout, gfx::Point origin, const gfx::RGBA& color);

// The text as shown: looked up when it is a key, then upper-cased if asked.
std::string shownText(const Text::Style& style);
// "%lld" placeholders (and "%%") replaced by `arguments` in order.
std::string format(const std::string& pattern, const std::vector<std::int64_t>& arguments);
std::string uppercase(const std::string& text);
// "AvenirNextCondensed-Medium 13.8", "SystemMono-Bold 8.6": the font as the dump names it.
std::string fontLabel(const gfx::Font& font);

}  // namespace brisel::ui::text
