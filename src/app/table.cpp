#include "app/table.hpp"

#include <algorithm>

#include "platform/foundation/text.hpp"

namespace brisel::app {

std::string formatTable(const std::vector<std::vector<std::string>>& table) {
  // Cells come from outside (names from a search or a file): what would
  // steer the terminal goes, and one long name cannot push the other
  // columns off the screen.
  std::vector<std::vector<std::string>> rows = table;
  for (auto& row : rows)
    for (auto& cell : row) cell = platform::text::clippedToWidth(platform::text::printable(cell), maxCellWidth);
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    widths.resize(std::max(widths.size(), row.size()), 0);
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], platform::text::displayWidth(row[c]));
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) line += "  ";
      line += row[c];
      if (c + 1 < row.size()) line.append(widths[c] - platform::text::displayWidth(row[c]), ' ');
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

}  // namespace brisel::app
