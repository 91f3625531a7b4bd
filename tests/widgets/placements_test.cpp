// The desktop widgets' record: what it reads back exactly, and what it refuses.
#include <gtest/gtest.h>

#include "platform/foundation/json.hpp"
#include "widgets/host/placements.hpp"

namespace brisel::wk {
namespace {

// The entries cover three families, three appearances, an empty monitor and a zero coordinate, and
// their ids are out of order, so a field lost on the way breaks the equality.
TEST(Placements, EncodedListReadsBackTheSame) {
  Placements list{{
      {1, "now", ui::WidgetFamily::systemSmall, "HDMI-1", 40, 60, false, PlacedAppearance::follow},
      {7, "cities", ui::WidgetFamily::systemLarge, "", 0, 1200, true, PlacedAppearance::dark},
      {3, "now", ui::WidgetFamily::systemMedium, "DP-2", 5, 5, true, PlacedAppearance::light},
  }};
  EXPECT_EQ(decodePlacements(encodePlacements(list)), list);
  // One past the highest id, wherever it stands: ids 1, 7, 3 give 8, while counting the entries or
  // taking the last one would give 4, then collide later.
  EXPECT_EQ(list.nextID(), 8);
  // Numbering starts at 1, in keeping with the refusal of id 0 below.
  EXPECT_EQ(Placements{}.nextID(), 1);
}

TEST(Placements, OptionalKeysTakeTheirDefaults) {
  // Only the required keys are given; the unknown "later" must be ignored, not refused.
  auto list = decodePlacements(R"({"widgets":[{"id":2,"kind":"cities","family":"medium","x":1,"y":2}],"later":1})");
  // Stops here on a wrong count, since the next line indexes the list.
  ASSERT_EQ(list.widgets.size(), 1u);
  const Placement& p = list.widgets[0];
  EXPECT_EQ(p.monitor, "");
  EXPECT_FALSE(p.animate);
  EXPECT_EQ(p.appearance, PlacedAppearance::follow);
}

TEST(Placements, AnythingButAPlacementListIsRefused) {
  // The inside of one item without its braces, so a case can repeat it or append a single bad key.
  const std::string good = R"("id":1,"kind":"now","family":"small","x":0,"y":0)";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"truncated", R"({"widgets":[{)"},
      {"not an object", "[]"},
      {"no list", "{}"},
      {"list of the wrong type", R"({"widgets":{}})"},
      {"item not an object", R"({"widgets":[3]})"},
      {"missing id", R"({"widgets":[{"kind":"now","family":"small","x":0,"y":0}]})"},
      {"id zero", R"({"widgets":[{"id":0,"kind":"now","family":"small","x":0,"y":0}]})"},
      {"one id twice", "{\"widgets\":[{" + good + "},{" + good + "}]}"},
      {"unknown kind", R"({"widgets":[{"id":1,"kind":"clock","family":"small","x":0,"y":0}]})"},
      {"extra large", R"({"widgets":[{"id":1,"kind":"now","family":"extraLarge","x":0,"y":0}]})"},
      {"fractional x", R"({"widgets":[{"id":1,"kind":"now","family":"small","x":0.5,"y":0}]})"},
      {"x too large", R"({"widgets":[{"id":1,"kind":"now","family":"small","x":1e12,"y":0}]})"},
      {"y as text", R"({"widgets":[{"id":1,"kind":"now","family":"small","x":0,"y":"0"}]})"},
      {"animate as number", "{\"widgets\":[{" + good + ",\"animate\":1}]}"},
      {"unknown appearance", "{\"widgets\":[{" + good + ",\"appearance\":\"auto\"}]}"},
  };
  // Another exception type fails too, and the remaining cases still run.
  for (const auto& c : cases) EXPECT_THROW(decodePlacements(c.text), platform::json::DecodingError) << c.what;
}

}  // namespace
}  // namespace brisel::wk
