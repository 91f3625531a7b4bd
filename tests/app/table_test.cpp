#include "app/table.hpp"

#include <gtest/gtest.h>

namespace brisel::app {
namespace {

TEST(Table, AlignsColumnsByTerminalWidth) {
  // 東京 takes four columns; the combining acute in "Zu\u0301rich" none.
  EXPECT_EQ(formatTable({{"1", "東京", "Japan"}, {"2", "Zu\u0301rich", ""}, {"10", "Oslo", "Norway"}}),
            "1   東京    Japan\n"
            "2   Zu\u0301rich\n"
            "10  Oslo    Norway\n");
  EXPECT_EQ(formatTable({}), "");
}

// Cells come from a search service or a file: nothing in them may steer the
// terminal, and one long name may not push the other columns away.
TEST(Table, DefusesAndCapsWhatCameFromOutside) {
  const struct {
    const char* cell;
    const char* shown;
  } cases[] = {
      {"Evil\x1b]0;title\x07!", "Evil ]0;title !"},
      {"Two\r\nLines\tTab", "Two  Lines Tab"},
      {"Abc\u202edef\u2066x\u2069!", "Abc def x !"},
      {"\xc2\x9b"
       "31m",
       " 31m"},  // the one-byte CSI of C1
      {"Zürich", "Zürich"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatTable({{"1", c.cell}}), std::string("1  ") + c.shown + "\n") << c.cell;

  const std::string longName(300, 'a');
  const std::string shown = formatTable({{longName, "next"}});
  EXPECT_EQ(shown, std::string(maxCellWidth - 1, 'a') + "…  next\n");
  // Wide characters count two columns each and are never split.
  EXPECT_EQ(formatTable({{std::string(30, 'x') + "東京東京東京", "|"}}), std::string(30, 'x') + "東京東京…  |\n");
}

}  // namespace
}  // namespace brisel::app
