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

}  // namespace
}  // namespace brisel::app
