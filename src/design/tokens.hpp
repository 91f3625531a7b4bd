// The shared design vocabulary: colour constructors and tokens, radii,
// animation curves and the two font constructors.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/graphics/color.hpp"
#include "platform/graphics/font.hpp"
#include "platform/ui/animation.hpp"

namespace brisel {

using gfx::dynamic;
using gfx::hex;

// An animation as data: a timing curve and a duration (the toolkit's own).
using Animation = ui::Animation;

namespace V3 {
const gfx::Color& desk();
const gfx::Color& paper();
const gfx::Color& paperSoft();
const gfx::Color& ink();
const gfx::Color& mute();
const gfx::Color& whisper();
const gfx::Color& line();
const gfx::Color& lineStrong();
const gfx::Color& inverse();
const gfx::Color& signal();
const gfx::Color& signalWash();
const gfx::Color& done();
const gfx::Color& night();

inline constexpr double radiusCard = 7;
inline constexpr double radiusControl = 2;

namespace Motion {
const Animation& fast();
const Animation& base();
const Animation& slow();
}  // namespace Motion
}  // namespace V3

namespace V3Font {
enum class Weight { ultraLight, regular, medium, demiBold };

std::string rawValue(Weight weight);
std::optional<Weight> weightFromRaw(const std::string& raw);

// The system font's monospaced design (JetBrains Mono on Linux).
gfx::Font mono(double size, gfx::FontWeight weight = gfx::FontWeight::semibold);
// "AvenirNextCondensed-<Weight>", substituted on Linux by Noto Sans
// Condensed: UltraLight → ExtraLight, DemiBold → SemiBold.
gfx::Font condensed(double size, Weight weight);
}  // namespace V3Font

}  // namespace brisel
