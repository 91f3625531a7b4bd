// The tree dump: what the host writes beside each picture, read by tests and
// users, so its text is fixed down to the order of keys and how numbers are
// written. And the typed values a host reads off the laid-out tree instead.
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "platform/ui/layout.hpp"
#include "platform/ui/tree_json.hpp"
#include "platform/ui/view.hpp"

namespace brisel::ui {
namespace {

// A view of fixed size, so the frames expected below follow from arithmetic and not from font
// metrics.
View box(double w, double h) { return Rectangle({.fill = gfx::Color::white()}).frame(w, h); }

TEST(TreeJson, WritesTypeFrameHelpFieldsAndChildrenInThatOrder) {
  LaidOutNode leaf;
  leaf.type = "text";
  // The dump trims these to 0.3, 0.0 and 10.0. The minus sign must go as well, or a tiny negative
  // offset would be written as -0.0.
  leaf.frame = {0.1 + 0.2, -0.0001, 10.00049, 2};  // float noise and a negative zero
  LaidOutNode root;
  root.type = "Row";
  root.frame = {1, 2, 3, 4};
  root.attributes["name"] = "x";
  root.help = "Tip";
  root.attributes["flag"] = true;
  root.attributes["whole"] = 7;
  // The number's kind survives in the dump: the int above is written as 7 and this double as 7.0.
  root.attributes["number"] = 7.0;
  root.attributes["pair"] = std::vector<double>{0, 12.5};
  root.attributes["edges"] = std::vector<std::string>{"top"};
  root.attributes["none"] = FieldValue();
  root.attributes["name"] = "y";  // replaced in its place, as a JSON object would
  // The empty second child shows that a node with defaults still writes its type and frame, while
  // help and children are left out when there are none.
  root.children = {leaf, LaidOutNode{}};
  EXPECT_EQ(treeJson(root).dump(),
            R"({"type":"Row","frame":[1.0,2.0,3.0,4.0],"help":"Tip","name":"y","flag":true,"whole":7,)"
            R"("number":7.0,"pair":[0.0,12.5],"edges":["top"],"none":null,"children":[)"
            R"({"type":"text","frame":[0.3,0.0,10.0,2.0]},{"type":"","frame":[0.0,0.0,0.0,0.0]}]})");
}

TEST(TreeJson, LeavesWriteTheirStyle) {
  // The expected text is a prefix that mostly stops where the children open, so a case checks a
  // node's own fields without repeating its content.
  struct Case {
    const char* what;
    View view;
    const char* json;
  };
  // Insets 1, 2, 3, 4 around a 4 by 4 box give a width of 4 + 2 + 4 = 10 and a height of 4 + 1 + 3
  // = 8. An infinite maximum width takes all of the 300 offered and is written as a string,
  // because JSON has no infinity.
  const std::vector<Case> cases = {
      {"padding", box(4, 4).padding({1, 2, 3, 4}),
       R"({"type":"padding","frame":[0.0,0.0,10.0,8.0],"insets":[1.0,2.0,3.0,4.0],"children":[)"},
      {"flexible frame", box(4, 4).frame({.minWidth = 2, .maxWidth = infinity}),
       R"({"type":"frame","frame":[0.0,0.0,300.0,4.0],"minWidth":2.0,"maxWidth":"infinity","children":[)"},
      {"named", box(4, 4).named("Row", {{"id", "a"}, {"n", 3}, {"on", false}}),
       R"({"type":"Row","frame":[0.0,0.0,4.0,4.0],"id":"a","n":3,"on":false,"children":[)"},
      {"canvas", Canvas("Sky", {{"kind", "rain"}, {"isDay", true}}, nullptr).frame(5, 5),
       R"({"type":"frame","frame":[0.0,0.0,5.0,5.0],"width":5.0,"height":5.0,"children":[{"type":"canvas",)"
       R"("frame":[0.0,0.0,5.0,5.0],"name":"Sky","kind":"rain","isDay":true}]})"},
      {"help", box(4, 4).help("Refresh"), R"({"type":"help","frame":[0.0,0.0,4.0,4.0],"help":"Refresh","children":[)"},
  };
  for (const auto& c : cases) {
    const std::string json = treeJson(layout(c.view, {0, 0, 300, 200})).dump();
    EXPECT_EQ(json.substr(0, std::string(c.json).size()), c.json) << c.what;
  }
}

TEST(Anchor, MarksTheNodeWithoutChangingTheTree) {
  const View plain = HStack(VerticalAlignment::center, 0, {box(10, 10), box(20, 5).named("Slot", {{"widget", "now"}})});
  const View anchored = HStack(VerticalAlignment::center, 0,
                               {box(10, 10), box(20, 5).named("Slot", {{"widget", "now"}}).anchor("slot/now")});
  const LaidOutNode a = layout(plain, {0, 0, 100, 50}), b = layout(anchored, {0, 0, 100, 50});
  // The anchor is kept on the node for the host to search by, and must leave no trace in the dump.
  EXPECT_EQ(treeJson(b).dump(), treeJson(a).dump());
  auto found = b.find([](const LaidOutNode& n) { return n.anchor == "slot/now"; });
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->type, "Slot");
  // The slot starts after the 10-point box, and its height of 5 is centred in a row of 10, hence y
  // = (10 − 5) / 2 = 2.5.
  EXPECT_EQ(found[0]->frame, (gfx::Rect{10, 2.5, 20, 5}));
  // The identities below stay those of the unmarked view, so view states
  // kept under them carry over.
  std::vector<std::string> identities[2];
  // A predicate that accepts everything lists the nodes of both trees in the same order, so their
  // identities can be compared one by one.
  for (int i = 0; i < 2; ++i)
    for (auto* n : (i ? b : a).find([](const LaidOutNode&) { return true; })) identities[i].push_back(n->identity);
  EXPECT_EQ(identities[1], identities[0]);
}

TEST(Canvas, CarriesTheValueItDrawsFrom) {
  struct Scene {
    int kind;
  };
  const LaidOutNode root = layout(Canvas("Sky", {}, nullptr, Scene{3}), {0, 0, 10, 10});
  // The pointer form of any_cast gives null on a type mismatch instead of throwing, so this
  // assertion also guards the dereference below.
  ASSERT_NE(std::any_cast<Scene>(&root.content), nullptr);
  EXPECT_EQ(std::any_cast<Scene>(&root.content)->kind, 3);
  // Without a value the content stays empty, so a host can tell the two cases apart.
  EXPECT_FALSE(layout(Canvas("Sky", {}, nullptr), {0, 0, 10, 10}).content.has_value());
}

TEST(Fields, ValuesCompareByKindAndNumbersByValue) {
  // Integers and doubles count as one kind for comparison, although the dump writes them
  // differently. Booleans and strings never equal a number.
  EXPECT_EQ(FieldValue(7), FieldValue(7.0));
  EXPECT_EQ(FieldValue(7.0).get<double>(), 7);
  EXPECT_EQ(FieldValue(7).get<double>(), 7);
  EXPECT_NE(FieldValue(1), FieldValue(true));
  EXPECT_NE(FieldValue("1"), FieldValue(1));
  EXPECT_NE(FieldValue(), FieldValue(""));
  const Fields fields{{"on", true}, {"name", "a"}};
  EXPECT_TRUE(fields.value("on", false));
  EXPECT_EQ(fields.value("name", ""), "a");
  // The fallback also sets the type being asked for: a boolean read as a string yields the
  // fallback, not a converted value.
  EXPECT_EQ(fields.value("on", "none"), "none");  // of another kind
  EXPECT_FALSE(fields.value("missing", false));
  // Looking up a missing name gives a null value and, on these const fields, adds no entry.
  EXPECT_TRUE(fields["missing"].isNull());
  EXPECT_FALSE(fields.contains("missing"));
}

}  // namespace
}  // namespace brisel::ui
