// The status-bar line of a Now widget entry, in the formats bars read:
// waybar's JSON object (its text and tooltip are Pango markup), an i3bar
// block for i3blocks, and one plain line for polybar, tmux and terminals.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bar/glyphs.hpp"
#include "model/entry.hpp"
#include "platform/foundation/localization.hpp"

namespace brisel::bar {

// The data's licence (CC BY 4.0) asks for this next to it.
inline constexpr const char* kCredit = N_("Weather data by Open-Meteo.com");

enum class Format { waybar, i3blocks, text };
std::optional<Format> formatFromRaw(std::string_view raw);

// One line without its line break. The primary place's reading at the
// entry's date, or the placeholder when it has no forecast.
std::string line(const BriselEntry& entry, Format format, Icons icons);

// `&`, `<` and `>` as Pango markup entities.
std::string escapeMarkup(std::string_view text);

}  // namespace brisel::bar
