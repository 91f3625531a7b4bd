// The glyph sets of the status-bar line: emoji, the weather icons of Nerd
// Fonts (private-use code points), or none at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/weather_kind.hpp"

namespace brisel::bar {

enum class Icons { emoji, nerd, none };
std::optional<Icons> iconsFromRaw(std::string_view raw);

// The glyph of a kind by day or by night; empty with Icons::none.
std::string glyph(WeatherKind kind, bool isDay, Icons icons);
// The glyph beside a place without a forecast: the placeholder's cloud.
std::string unavailableGlyph(Icons icons);

}  // namespace brisel::bar
