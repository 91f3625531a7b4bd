#include "views/palette.hpp"

#include "design/tokens.hpp"

namespace brisel {

gfx::Color Palette::foreground() const { return isFullColor() ? gfx::Color::white() : ui::systemPrimary(mode); }
gfx::Color Palette::muted() const { return isFullColor() ? gfx::Color::white(0.62) : ui::systemSecondary(mode); }
gfx::Color Palette::highlight() const { return isFullColor() ? V3::signal() : ui::systemPrimary(mode); }

}  // namespace brisel
