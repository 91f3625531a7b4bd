// What the host tells every view while it lays it out: the widget family, the
// rendering mode and the appearance, and the system colours and font that
// follow from them.
#pragma once

#include <string>

#include "platform/graphics/color.hpp"
#include "platform/graphics/font.hpp"

namespace brisel::ui {

// The widget sizes the host renders, and the small accessory ones.
enum class WidgetFamily {
  systemSmall,
  systemMedium,
  systemLarge,
  systemExtraLarge,
  accessoryCircular,
  accessoryRectangular,
  accessoryInline,
};
std::string rawValue(WidgetFamily family);

enum class RenderingMode { fullColor, accented, vibrant };
std::string rawValue(RenderingMode mode);

std::string rawValue(gfx::Appearance appearance);

struct Environment {
  WidgetFamily family = WidgetFamily::systemSmall;
  RenderingMode mode = RenderingMode::fullColor;
  gfx::Appearance appearance = gfx::Appearance::light;
};

// The system's label colours. In the accented and vibrant modes the host
// draws them as white and white at 0.55; in full colour they follow the
// appearance like ordinary label colours.
gfx::Color systemPrimary(RenderingMode mode);
gfx::Color systemSecondary(RenderingMode mode);

// The system font (Noto Sans) at a size and weight; 13 points is the body size.
gfx::Font systemFont(double size = 13, gfx::FontWeight weight = gfx::FontWeight::regular);

}  // namespace brisel::ui
