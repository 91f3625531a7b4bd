// Rows of text cells laid out in aligned columns for a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace brisel::app {

// One line per row; every column but the last is padded to its widest cell
// (measured in terminal columns, so CJK names line up) and columns are
// separated by two spaces. Trailing blanks are dropped. Control characters
// become spaces and a cell wider than maxCellWidth is cut with "…".
inline constexpr std::size_t maxCellWidth = 40;
std::string formatTable(const std::vector<std::vector<std::string>>& rows);

}  // namespace brisel::app
