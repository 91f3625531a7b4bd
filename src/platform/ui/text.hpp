// What a text view shows and how the tree dump names its font: string-table
// lookup with "%lld" arguments, upper-casing, font labels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/font.hpp"
#include "platform/ui/view.hpp"

namespace brisel::ui::text {

// The text as shown: looked up when it is a key, then upper-cased if asked.
std::string shownText(const Text::Style& style);
// "%lld" placeholders (and "%%") replaced by `arguments` in order.
std::string format(const std::string& pattern, const std::vector<std::int64_t>& arguments);
std::string uppercase(const std::string& text);
// "AvenirNextCondensed-Medium 13.8", "SystemMono-Bold 8.6": the font as the dump names it.
std::string fontLabel(const gfx::Font& font);

}  // namespace brisel::ui::text
