// A text shaped in one font and broken into lines, ready to be measured and
// drawn through a graphics context. Pango sets it, behind this interface.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/font.hpp"
#include "platform/graphics/geometry.hpp"

namespace brisel::gfx {

// The room a text is set in. Without a width the text keeps its own lines;
// a width narrower than the text wraps it. At most `lineLimit` lines are
// kept, or without a limit what fits `height`; a cut text ends with "…".
struct TextBounds {
  std::optional<double> width = std::nullopt;
  std::optional<double> height = std::nullopt;
  std::optional<int> lineLimit = std::nullopt;
};

class TextLayout {
 public:
  TextLayout() = default;  // no text: no size, draws nothing
  // `text` is plain text, never markup; `tracking` is extra space between
  // letters in points.
  TextLayout(std::string text, Font font, double tracking = 0, TextBounds bounds = {});

  const std::string& text() const { return text_; }
  const Font& font() const { return font_; }
  double tracking() const { return tracking_; }
  // The lines' extent in points, the origin being the top-left corner. Each
  // line is as tall as the ink of accented Latin letters in the font, not
  // the font's ascent and descent, which make room for other scripts.
  Size size() const { return size_; }
  // Where the glyphs' ink lies, in the same coordinates as `size`.
  Rect inkBounds() const;
  // The text of each line as set; the last of a cut text ends in "…".
  std::vector<std::string> lines() const;
  // Whether lines or the end of a line were cut to fit the bounds.
  bool isTruncated() const { return truncated_; }
  bool isEmpty() const { return !shaped_; }

 private:
  friend struct TextLayoutAccess;
  struct Shaped;  // the text engine's layout
  std::shared_ptr<const Shaped> shaped_;
  std::string text_;
  Font font_;
  double tracking_ = 0;
  Size size_;
  bool truncated_ = false;
};

}  // namespace brisel::gfx
