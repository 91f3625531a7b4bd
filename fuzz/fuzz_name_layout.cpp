// Lays out arbitrary bytes as a place name is laid out in the widgets: capped
// as names are when read, in the widgets' condensed type, cut to a width and
// a number of lines. Hostile names (long, control characters, bidirectional
// overrides, stacks of combining marks, broken UTF-8) must lay out without a
// crash, and the lines must come from the text that was set.
#include <cstddef>
#include <cstdint>
#include <string>

#include "design/tokens.hpp"
#include "model/place.hpp"
#include "platform/graphics/text_layout.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the bounds, the rest is the name.
  const unsigned pick = data[0];
  const std::string name = brisel::cappedName(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  const double widths[] = {0, 1, 40, 138, 332};
  brisel::gfx::TextBounds bounds;
  bounds.width = widths[pick % 5];
  bounds.lineLimit = 1 + (pick >> 3) % 3;
  if (pick & 4) bounds.height = 20.0 * (1 + (pick >> 5));
  const brisel::gfx::TextLayout layout(name, brisel::V3Font::condensed(15.6, brisel::V3Font::Weight::demiBold),
                                       (pick & 1) ? 0.4 : 0, bounds);
  std::size_t shown = 0;
  for (const auto& line : layout.lines()) shown += line.size();
  // Every line is text that was set: the name (a broken byte becomes the
  // three of U+FFFD), or a cut of it and "…".
  if (shown > 3 * name.size() + 3 * layout.lines().size()) __builtin_trap();
  return 0;
}
