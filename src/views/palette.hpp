// The three colour roles of the widget views, from the host's rendering mode:
// our own colours in full colour, the system's label colours otherwise.
#pragma once

#include "platform/graphics/color.hpp"
#include "platform/ui/view.hpp"

namespace brisel {

struct Palette {
  ui::RenderingMode mode = ui::RenderingMode::fullColor;

  bool isFullColor() const { return mode == ui::RenderingMode::fullColor; }
  // Numbers, names, conditions, glyph ink.
  gfx::Color foreground() const;
  // Secondary labels: later hour times, lows, H/L lines, row conditions.
  gfx::Color muted() const;
  // Degree signs, "Now", the location arrow, square marks.
  gfx::Color highlight() const;
};

}  // namespace brisel
