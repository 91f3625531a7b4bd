// Text measured and compared the way a person reads it: columns a terminal
// gives a UTF-8 text, and equality that ignores letter case in any script.
#pragma once

#include <cstddef>
#include <string_view>

namespace brisel::platform::text {

// Wide and fullwidth characters (CJK) take two columns, combining marks and
// format characters none, everything else one; a malformed byte takes one.
std::size_t displayWidth(std::string_view utf8);

// Equal after Unicode case folding ("Zürich" and "ZÜRICH").
bool equalIgnoringCase(std::string_view a, std::string_view b);

}  // namespace brisel::platform::text
