/*
 * Checks the geometry and attributes that layout() reports for small view trees, without drawing
 * them. A test composes a View from boxes, texts and modifiers, sends it through lay() and reads
 * frames, types and attributes off the resulting LaidOutNode tree; only the test of the system
 * colours asks for its values directly. Frames share the coordinates of the bounds passed in and
 * are not relative to the parent, so an expected origin includes the offsets of the nodes around
 * it. The tests share no state.
 */
#include <gtest/gtest.h>

#include "platform/ui/layout.hpp"
#include "platform/ui/view.hpp"

namespace brisel::ui {
namespace {

// The expected numbers in tests that pass no bounds rest on these defaults: a width of 300, for
// example, gives the spacer its 250 and three equal columns 100 each.
LaidOutNode lay(const View& v, gfx::Rect bounds = {0, 0, 300, 200}, Environment env = {}) {
  return layout(v, bounds, env);
}

// A bare Rectangle fills the space it is offered; the fixed frame around it is what makes this a
// block of known size.
View box(double w, double h) { return Rectangle({.fill = gfx::Color::white()}).frame(w, h); }

// The result refers to a node inside root, so root must outlive it: keep the tree in a variable
// and don't pass a temporary.
const LaidOutNode& only(const LaidOutNode& root, const std::string& type) {
  auto found = root.find([&](const LaidOutNode& n) { return n.type == type; });
  // A fatal ASSERT needs a function returning void, so this one only records the failure. With no
  // match, at(0) then throws and ends the test; with several, the first is returned.
  EXPECT_EQ(found.size(), 1u) << type;
  return *found.at(0);
}

TEST(Stack, SpacerPushesItsNeighboursApart) {
  auto root = lay(HStack(VerticalAlignment::center, 0, {box(20, 10), Spacer(), box(30, 40)}));
  ASSERT_EQ(root.children.size(), 3u);
  EXPECT_EQ(root.frame, (gfx::Rect{0, 0, 300, 40}));
  EXPECT_EQ(root.children[0].frame, (gfx::Rect{0, 15, 20, 10}));
  // 300 less the boxes' 20 and 30. The row is as tall as its tallest child, 40, so the 10 high box
  // sits (40 - 10) / 2 = 15 down.
  EXPECT_EQ(root.children[1].frame.width, 250);
  EXPECT_EQ(root.children[1].frame.height, 0);  // a gap has no thickness
  EXPECT_EQ(root.children[2].frame, (gfx::Rect{270, 0, 30, 40}));
}

TEST(Stack, SpacerKeepsItsMinimumAndTakesOnlyWhatIsLeft) {
  // A long text and a spacer: the text is offered everything but the
  // spacer's minimum and cut to whole letters within it; the spacer takes
  // the rest.
  auto text = Text::verbatim(std::string(200, 'x')).lineLimit(1);
  auto root = lay(HStack(VerticalAlignment::center, 0, {text, Spacer(4)}), {0, 0, 120, 50});
  // Where the cut falls depends on the width of a letter, so the text is only bounded: at most 120
  // - 4 = 116, and short of that by less than 6. The sum of both widths is exact but for rounding.
  EXPECT_LE(root.children[0].frame.width, 116);
  EXPECT_GT(root.children[0].frame.width, 110);
  EXPECT_EQ(root.children[0].attributes.value("truncated", false), true);
  EXPECT_NEAR(root.children[0].frame.width + root.children[1].frame.width, 120, 1e-9);
}

TEST(Stack, UnlimitedFramesShareTheWidthEqually) {
  std::vector<View> columns;
  // The contents differ in width on purpose: the shares must come from 300 / 3, not from what each
  // column holds.
  for (double w : {10.0, 40.0, 25.0}) columns.push_back(box(w, 5).frame({.maxWidth = infinity}));
  auto root = lay(HStack(VerticalAlignment::center, 0, columns));
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(root.children[i].frame.width, 100);
    EXPECT_DOUBLE_EQ(root.children[i].frame.x, 100 * i);
    // Each column's content is centred in its share.
    const auto& content = root.children[i].children[0];
    // The 40 wide box, for example, lies at 130 to 170 in the column from 100 to 200.
    EXPECT_DOUBLE_EQ(content.frame.midX(), root.children[i].frame.midX());
  }
}

TEST(Stack, VerticalAlignmentAndSpacing) {
  auto root = lay(VStack(HorizontalAlignment::leading, 5, {box(50, 10), box(80, 20)}), {10, 10, 300, 200});
  // The stack hugs its content: as wide as the wider box and 10 + 5 + 20 high. The second box
  // starts at 10 + 10 + 5 = 25.
  EXPECT_EQ(root.frame.size(), (gfx::Size{80, 35}));
  EXPECT_EQ(root.children[0].frame, (gfx::Rect{10, 10, 50, 10}));
  EXPECT_EQ(root.children[1].frame, (gfx::Rect{10, 25, 80, 20}));

  auto trailing = lay(VStack(HorizontalAlignment::trailing, std::nullopt, {box(50, 10), box(80, 20)}));
  EXPECT_EQ(trailing.children[0].frame.x, 30);
  EXPECT_EQ(trailing.children[1].frame.y, 18);  // the default spacing is 8
}

TEST(Stack, RowsWithUnlimitedHeightShareWhatTheHeaderLeaves) {
  std::vector<View> rows{box(10, 20)};
  for (int i = 0; i < 3; ++i) rows.push_back(box(10, 10).frame({.maxHeight = infinity}));
  auto root = lay(VStack(HorizontalAlignment::leading, 0, rows), {0, 0, 100, 200});
  // The header at index 0 keeps its 20, and the other three split 200 - 20 into 60 each.
  for (int i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(root.children[i].frame.height, 60);
  EXPECT_DOUBLE_EQ(root.children[3].frame.maxY(), 200);
}

TEST(Stack, AFixedSizeRowKeepsItsContentHeightAndLeavesTheRestToTheOthers) {
  // A card that would fill any height, fixed to its content's, above one
  // that fills what is left.
  auto card = box(10, 30).frame({.maxHeight = infinity});
  // The flags are horizontal, then vertical. Only the first card is fixed, so it stays 30 high and
  // the second gets 200 - 30 = 170.
  auto root = lay(VStack(HorizontalAlignment::leading, 0, {card.fixedSize(false, true), card}), {0, 0, 100, 200});
  EXPECT_EQ(root.children[0].frame, (gfx::Rect{0, 0, 10, 30}));
  EXPECT_EQ(root.children[1].frame, (gfx::Rect{0, 30, 10, 170}));
}

TEST(Frame, FixedFrameAlignsItsChild) {
  struct Case {
    Alignment alignment;
    double x, y;
  } cases[] = {{Alignment::center(), 20, 15},
               {Alignment::leading(), 0, 15},
               {Alignment::trailing(), 40, 15},
               {Alignment::topLeading(), 0, 0}};
  // The child leaves 40 free across and 30 down. Centring puts half of that before it, 20 and 15;
  // trailing puts the full 40 before it and still centres vertically.
  for (const auto& c : cases) {
    auto root = lay(box(20, 10).frame(60, 40, c.alignment));
    EXPECT_EQ(root.frame.size(), (gfx::Size{60, 40}));
    EXPECT_EQ(root.children[0].frame.origin(), (gfx::Point{c.x, c.y}));
  }
}

TEST(Frame, MinimumWidthGrowsButNeverShrinksTheChild) {
  auto narrow = lay(box(20, 10).frame({.minWidth = 40, .alignment = Alignment::trailing()}));
  EXPECT_EQ(narrow.frame.width, 40);
  EXPECT_EQ(narrow.children[0].frame.x, 20);
  auto wide = lay(box(70, 10).frame({.minWidth = 40}));
  EXPECT_EQ(wide.frame.width, 70);
}

TEST(Padding, PerEdgeAndNegative) {
  // The edges run top, leading, bottom, trailing: 20 + 4 + 6 = 30 wide, 10 + 3 + 5 = 18 high, with
  // the child 4 right and 3 down from the bounds' origin.
  auto root = lay(box(20, 10).padding({3, 4, 5, 6}), {100, 100, 300, 200});
  EXPECT_EQ(root.frame.size(), (gfx::Size{30, 18}));
  EXPECT_EQ(root.children[0].frame.origin(), (gfx::Point{104, 103}));

  // The negative top edge shrinks the second row to 28, so the stack is 10 + 28 = 38 high. The
  // padded frame still starts at 10; only its content rises.
  auto up = lay(VStack(HorizontalAlignment::leading, 0, {box(10, 10), box(10, 30).padding({-2, 0, 0, 0})}));
  EXPECT_EQ(up.frame.height, 38);
  EXPECT_EQ(up.children[1].frame.y, 10);
  EXPECT_EQ(up.children[1].children[0].frame.y, 8);  // moved 2 points up, over its neighbour
}

TEST(Decoration, BackgroundCoversTheContentAndIsDrawnFirst) {
  auto root = lay(box(20, 10).padding(6).background(Rectangle({.fill = gfx::Color::black(0.28)})), {0, 0, 300, 200});
  ASSERT_EQ(root.type, "background");
  EXPECT_EQ(root.children[0].type, "rectangle");
  EXPECT_EQ(root.children[0].frame, root.children[1].frame);
  // The padding belongs to the content here, as it was applied before the background: 20 + 12 by
  // 10 + 12. An opacity of 0.28 is 71 of 255, hex 47.
  EXPECT_EQ(root.children[0].frame.size(), (gfx::Size{32, 22}));
  EXPECT_EQ(root.children[0].attributes["color"], "#00000047");

  auto over = lay(box(20, 10).overlay(box(4, 4), Alignment::topLeading()));
  EXPECT_EQ(over.children[1].frame.origin(), over.children[0].frame.origin());
}

TEST(ForEach, ItemsAreSplicedIntoTheStackWithTheirIDs) {
  std::vector<int> items{1, 2, 3};
  auto each = ForEach(
      items, [](int i) { return "item" + std::to_string(i); },
      [](int i, std::size_t index) {
        std::vector<View> views;
        // Every item but the first brings an extra view, so three items give 1 + 2 + 2 = 5
        // children, and both views of an item carry its ID.
        if (index > 0) views.push_back(box(5, 1));
        views.push_back(box(10, double(i)));
        return views;
      });
  auto root = lay(VStack(HorizontalAlignment::leading, 0, {box(1, 1), each}));
  ASSERT_EQ(root.children.size(), 6u);
  EXPECT_FALSE(root.children[0].attributes.contains("id"));
  std::vector<std::string> ids;
  for (std::size_t i = 1; i < 6; ++i) ids.push_back(root.children[i].attributes["id"].get<std::string>());
  EXPECT_EQ(ids, (std::vector<std::string>{"item1", "item2", "item2", "item3", "item3"}));
}

TEST(Shapes, StrokeIsDrawnInsideAndReported) {
  auto root =
      lay(Rectangle({.fill = gfx::Color::rgb(1, 0, 0), .stroke = gfx::Color::black(), .lineWidth = 1}).frame(7, 9));
  const auto& r = only(root, "rectangle");
  EXPECT_EQ(r.frame.size(), (gfx::Size{7, 9}));
  EXPECT_EQ(r.attributes["color"], "#FF0000FF");
  EXPECT_EQ(r.attributes["stroke"], "#000000FF");
  // Without a frame around it the shape is itself the root, so no search is needed.
  auto rounded = lay(RoundedRectangle(7, {.fill = gfx::Color::white()}));
  EXPECT_EQ(rounded.type, "roundedRectangle");
  EXPECT_EQ(rounded.attributes["cornerRadius"], 7);
}

TEST(Modifiers, LinkOpacityOffsetAndNames) {
  // Each modifier wraps what stands before it, so the name is outermost and the offset innermost;
  // link and opacity keep nodes of their own in between.
  auto root = lay(box(10, 10).offset(3, -2).opacity(0.5).link("brisel://place?id=1").named("Row", {{"k", 1}}));
  EXPECT_EQ(root.type, "Row");
  EXPECT_EQ(root.attributes["k"], 1);
  const auto& link = only(root, "link");
  EXPECT_EQ(link.attributes["url"], "brisel://place?id=1");
  const auto& opacity = only(root, "opacity");
  EXPECT_EQ(opacity.opacity, 0.5);
  const auto& offset = only(root, "offset");
  // The offset node keeps its place and only its child moves.
  EXPECT_EQ(offset.frame.origin(), (gfx::Point{0, 0}));
  EXPECT_EQ(offset.children[0].frame.origin(), (gfx::Point{3, -2}));
}

TEST(Environment, ReaderBuildsFromTheHostsValues) {
  // The closure receives the environment given to layout, and the text it returns becomes the root
  // itself, with no node for the reader.
  auto v = EnvironmentReader(
      [](const Environment& env) { return Text::verbatim(rawValue(env.family) + "/" + rawValue(env.mode)).view(); });
  auto root = lay(v, {0, 0, 300, 100}, {WidgetFamily::systemLarge, RenderingMode::vibrant, gfx::Appearance::dark});
  EXPECT_EQ(root.attributes["text"], "systemLarge/vibrant");
}

TEST(Environment, SystemColoursPerMode) {
  // Outside full colour the system colours are white in light and dark alike; the secondary
  // differs only in its alpha, hex 8C or about 55 per cent.
  for (auto mode : {RenderingMode::accented, RenderingMode::vibrant}) {
    for (auto appearance : {gfx::Appearance::light, gfx::Appearance::dark}) {
      EXPECT_EQ(systemPrimary(mode).resolved(appearance).hexString(), "#FFFFFFFF");
      EXPECT_EQ(systemSecondary(mode).resolved(appearance).hexString(), "#FFFFFF8C");
    }
  }
  EXPECT_NE(systemPrimary(RenderingMode::fullColor).resolved(gfx::Appearance::light),
            systemPrimary(RenderingMode::fullColor).resolved(gfx::Appearance::dark));
}

}  // namespace
}  // namespace brisel::ui
