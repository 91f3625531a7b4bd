// Text measured and compared the way a person reads it: columns a terminal
// gives a UTF-8 text, and equality that ignores letter case in any script.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brisel::platform::text {

// Wide and fullwidth characters (CJK) take two columns, combining marks and
// format characters none, everything else one; a malformed byte takes one.
std::size_t displayWidth(std::string_view utf8);

// The text as a terminal may show it: control characters (C0, DEL, C1)
// and the bidirectional embeddings, overrides and isolates become spaces,
// so a name cannot move the cursor, ring, set the title or reverse what
// follows it.
std::string printable(std::string_view utf8);

// The text set apart for drawing within a line of other text: when it holds
// right-to-left letters or directional controls, wrapped in U+2068 (first
// strong isolate) and U+2069 (pop directional isolate), so that it cannot
// reorder what follows it; otherwise unchanged.
std::string isolated(std::string_view utf8);

// The text cut to at most `columns` terminal columns, ending in "…" when
// it was cut; whole characters only.
std::string clippedToWidth(std::string_view utf8, std::size_t columns);

// Equal after Unicode case folding ("Zürich" and "ZÜRICH").
bool equalIgnoringCase(std::string_view a, std::string_view b);

}  // namespace brisel::platform::text
