/*
 * Checks the controls by laying them out in a view host and reading attributes and frames from the
 * resulting tree. A test usually puts one control on a Stage, sends it pointer moves or clicks,
 * and moves the host to a chosen time. Times are plain seconds passed in by the test, so
 * animations are checked at exact moments without waiting. Expected colours come from the palette
 * functions, resolved for the appearance on show, while sizes, fonts and timings are written out.
 * One test draws real pixels, because a shadow's direction shows only there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls.hpp"
#include "platform/graphics/render.hpp"
#include "platform/ui/interaction.hpp"

namespace brisel {
namespace {

using gfx::Appearance;
using ui::LaidOutNode;

// The result points into the given tree and does not copy it, so it must not be used after that
// tree is gone.
std::vector<const LaidOutNode*> ofType(const LaidOutNode& root, const std::string& type) {
  return root.find([&](const LaidOutNode& n) { return n.type == type; });
}
// A wrong count is recorded as a failure without stopping the test. With several matches the first
// is returned, and with none at(0) throws, which ends the test instead of reading past the end.
const LaidOutNode& one(const LaidOutNode& root, const std::string& type) {
  auto found = ofType(root, type);
  EXPECT_EQ(found.size(), 1u) << type;
  return *found.at(0);
}
// A palette colour has a value per appearance, while the tree holds finished hex strings.
// Resolving it first makes the two comparable.
std::string hexOf(const gfx::Color& c, Appearance a) { return c.resolved(a).hexString(); }
std::vector<std::string> texts(const LaidOutNode& root) {
  std::vector<std::string> out;
  for (auto* n : ofType(root, "text")) out.push_back(n->attributes["text"].get<std::string>());
  return out;
}

// A host showing one control at the top-leading corner of a 300 × 200 area.
struct Stage {
  // Keeps hover and animation state between calls to show, which the animation tests need. Tests
  // that run through a table make a new Stage per case, so a pointer left over one control cannot
  // colour the next.
  ui::ViewHost host;
  explicit Stage(Appearance appearance = Appearance::light)
      : host({0, 0, 300, 200}, {ui::WidgetFamily::systemSmall, ui::RenderingMode::fullColor, appearance}) {}
  // The outer frame fills the host and pins the control to its corner, so host coordinates are
  // also the control's own: {15, 15} is the middle of a 30-point button. A later call with the
  // same kind of control counts as a change to it, not as a new one.
  const LaidOutNode& show(const ui::View& control, double now = 0) {
    return host.show(control.frame(300, 200, ui::Alignment::topLeading()), now);
  }
};

TEST(SquareButton, ColoursByStateInBothAppearances) {
  struct Case {
    bool filled, hover;
    // Hover overrides the filled state: the last two rows expect the same colours whether the
    // button is filled or not.
    gfx::Color icon, fill, border;
  } cases[] = {
      {false, false, V3::ink(), V3::paper(), V3::lineStrong()},
      {true, false, V3::inverse(), V3::ink(), V3::ink()},
      {false, true, V3::ink(), V3::signal(), V3::ink()},
      {true, true, V3::ink(), V3::signal(), V3::ink()},
  };
  for (Appearance appearance : {Appearance::light, Appearance::dark})
    for (const auto& c : cases) {
      Stage stage(appearance);
      stage.show(SquareButton{"arrow.clockwise", "Refresh", 30, c.filled});
      if (c.hover) stage.host.pointerMoved({15, 15}, 0);
      const auto& tree = stage.host.update(1);  // past the hover animation
      const std::string what = std::string(c.filled ? "filled" : "plain") + (c.hover ? " hover " : " ") +
                               (appearance == Appearance::dark ? "dark" : "light");
      const auto& symbol = one(tree, "symbol");
      EXPECT_EQ(symbol.attributes["color"], hexOf(c.icon, appearance)) << what;
      EXPECT_EQ(symbol.attributes["rendering"], "monochrome") << what;
      EXPECT_EQ(symbol.attributes["font"], "System-Semibold 10.8") << what;
      const auto& shape = one(tree, "roundedRectangle");
      EXPECT_EQ(shape.attributes["cornerRadius"], 2) << what;
      EXPECT_EQ(shape.attributes["color"], hexOf(c.fill, appearance)) << what;
      EXPECT_EQ(shape.attributes["stroke"], hexOf(c.border, appearance)) << what;
      EXPECT_EQ(shape.attributes["lineWidth"], 1) << what;
      EXPECT_EQ(shape.frame, (gfx::Rect{0, 0, 30, 30})) << what;
      EXPECT_EQ(one(tree, "SquareButton").attributes["hover"], c.hover) << what;
      EXPECT_EQ(one(tree, "help").help, "Refresh") << what;
    }
}

TEST(SquareButton, HoverFadesInOverTheFastMotionAndOutAgain) {
  Stage stage;
  stage.show(SquareButton{"plus", "Add", 40});
  // The hover starts at 10. The colour has not moved at that moment, is between the two ends at
  // 10.06, and has arrived by 10.121, when the host no longer reports an animation.
  stage.host.pointerMoved({20, 20}, 10);
  auto fill = [&](double t) { return one(stage.host.update(t), "roundedRectangle").attributes["color"]; };
  const std::string paper = hexOf(V3::paper(), Appearance::light), signal = hexOf(V3::signal(), Appearance::light);
  EXPECT_EQ(fill(10), paper);
  EXPECT_TRUE(stage.host.isAnimating(10.06));
  EXPECT_NE(fill(10.06), paper);
  EXPECT_NE(fill(10.06), signal);
  EXPECT_EQ(fill(10.121), signal);
  EXPECT_FALSE(stage.host.isAnimating(10.121));
  // The button is 40 points wide, so x = 41 is just outside. The hover flag drops at once, before
  // any update, while the colour still needs its fade and is back to paper by 11.121.
  stage.host.pointerMoved({41, 20}, 11);  // out again
  EXPECT_EQ(one(stage.host.tree(), "SquareButton").attributes["hover"], false);
  EXPECT_EQ(fill(11.121), paper);
}

TEST(BarButton, ColoursByKindAndHover) {
  const gfx::Color black = gfx::Color::black();
  // Hover swaps to the opposite look and does not just tint the bar: a plain bar turns ink, an ink
  // bar turns signal, and a signal bar turns ink.
  struct Case {
    BarButton::Kind kind;
    gfx::Color text, background, hoverText, hoverBackground;
  } cases[] = {
      {BarButton::Kind::plain, V3::ink(), V3::paper(), V3::inverse(), V3::ink()},
      {BarButton::Kind::ink, V3::inverse(), V3::ink(), black, V3::signal()},
      {BarButton::Kind::signal, black, V3::signal(), V3::inverse(), V3::ink()},
  };
  for (Appearance appearance : {Appearance::light, Appearance::dark})
    for (const auto& c : cases)
      for (bool hover : {false, true}) {
        Stage stage(appearance);
        stage.show(BarButton{"Add place", c.kind});
        // The middle of the offered width, which works because the bar stretches across the whole
        // stage.
        if (hover) stage.host.pointerMoved({150, 10}, 0);
        const auto& tree = stage.host.update(1);
        const std::string what = rawValue(c.kind) + (hover ? " hover" : "");
        const auto& text = one(tree, "text");
        // The title is given as "Add place", so the bar itself turns it into capitals. The chip
        // further down leaves its title alone.
        EXPECT_EQ(text.attributes["text"], "ADD PLACE") << what;
        EXPECT_EQ(text.attributes["font"], "SystemMono-Bold 8.5") << what;
        EXPECT_EQ(text.attributes["tracking"], 1.5) << what;
        EXPECT_EQ(text.attributes["color"], hexOf(hover ? c.hoverText : c.text, appearance)) << what;
        const auto& bar = one(tree, "rectangle");
        EXPECT_EQ(bar.attributes["color"], hexOf(hover ? c.hoverBackground : c.background, appearance)) << what;
        // The whole width offered, 38 points high, all of it clickable.
        EXPECT_EQ(bar.frame, (gfx::Rect{0, 0, 300, 38})) << what;
        EXPECT_EQ(one(tree, "button").attributes["clickTarget"], (std::vector<double>{0, 0, 300, 38})) << what;
      }
}

TEST(Chip, ColoursByStateWithoutAnimation) {
  // A chip that is on ignores the pointer, so its two rows are equal. Only a chip that is off
  // takes the signal fill on hover.
  struct Case {
    bool on, hover;
    gfx::Color text, fill, border;
  } cases[] = {
      {false, false, V3::ink(), V3::paper(), V3::lineStrong()},
      {false, true, V3::ink(), V3::signal(), V3::ink()},
      {true, false, V3::inverse(), V3::ink(), V3::ink()},
      {true, true, V3::inverse(), V3::ink(), V3::ink()},
  };
  for (Appearance appearance : {Appearance::light, Appearance::dark})
    for (const auto& c : cases) {
      Stage stage(appearance);
      stage.show(Chip{"Celsius", c.on});
      if (c.hover) stage.host.pointerMoved({5, 5}, 3);
      // At the moment of the hover itself: chips do not animate it.
      const auto& tree = stage.host.tree();
      const std::string what = std::string(c.on ? "on" : "off") + (c.hover ? " hover" : "");
      const auto& text = one(tree, "text");
      EXPECT_EQ(text.attributes["text"], "Celsius") << what;  // case as given
      EXPECT_EQ(text.attributes["font"], "SystemMono-Bold 8.5") << what;
      EXPECT_EQ(text.attributes["tracking"], 1) << what;
      EXPECT_EQ(text.attributes["color"], hexOf(c.text, appearance)) << what;
      const auto& shape = one(tree, "roundedRectangle");
      EXPECT_EQ(shape.attributes["color"], hexOf(c.fill, appearance)) << what;
      EXPECT_EQ(shape.attributes["stroke"], hexOf(c.border, appearance)) << what;
      EXPECT_EQ(shape.attributes["cornerRadius"], 2) << what;
      EXPECT_FALSE(stage.host.isAnimating(3)) << what;
    }
}

TEST(Chip, PaddedOnlyWithoutAFixedWidth) {
  Stage stage;
  const auto& free = stage.show(Chip{"C", false});
  const auto& text = one(free, "text");
  const auto& shape = one(free, "roundedRectangle");
  EXPECT_EQ(one(free, "padding").attributes["insets"], (std::vector<double>{0, 10, 0, 10}));
  // The chip is as wide as its text plus 10 points on either side. The text is measured from the
  // tree, so the check does not depend on the font's actual widths.
  EXPECT_DOUBLE_EQ(shape.frame.width, text.frame.width + 20);
  EXPECT_EQ(shape.frame.height, 26);

  // With a fixed width the padding is still in the tree but all zero, so the chip measures exactly
  // 64 × 22 and not 20 points more.
  const auto& fixed = stage.show(Chip{"C", false, 64, 22});
  EXPECT_EQ(one(fixed, "padding").attributes["insets"], (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(one(fixed, "roundedRectangle").frame, (gfx::Rect{0, 0, 64, 22}));
  // A title wider than the chip is cut rather than widening it.
  const auto& narrow = stage.show(Chip{"A VERY LONG TITLE", false, 30});
  EXPECT_EQ(one(narrow, "roundedRectangle").frame.width, 30);
}

TEST(Controls, AClickRunsTheActionOnceAndOnlyInsideTheControl) {
  int runs = 0;
  // Captures the counter by reference, so the copies of this action held by the three controls all
  // add to the same variable. It is set back to zero for each case.
  auto count = [&runs] { ++runs; };
  // The target is the rectangle that must react to clicks, in stage coordinates. For the bar it
  // spans all 300 points, far beyond its short title.
  struct Case {
    const char* what;
    ui::View control;
    gfx::Rect target;
  } cases[] = {
      {"square", SquareButton{"plus", "Add", 30, false, false, count}, {0, 0, 30, 30}},
      {"bar", BarButton{"Save", BarButton::Kind::ink, 38, count}, {0, 0, 300, 38}},
      {"chip", Chip{"F", true, 40, 26, count}, {0, 0, 40, 26}},
  };
  for (const auto& c : cases) {
    runs = 0;
    Stage stage;
    const auto& tree = stage.show(c.control);
    const auto& r = c.target;
    EXPECT_EQ(one(tree, "button").attributes["clickTarget"], (std::vector<double>{r.x, r.y, r.width, r.height}))
        << c.what;
    // Half a point inside the far corner. For the square button this is {29.5, 29.5}, and the two
    // misses below are at 30.5, once to the right and once underneath, so the edges are held to
    // within half a point.
    EXPECT_TRUE(stage.host.click({r.maxX() - 0.5, r.maxY() - 0.5}, 0)) << c.what;
    EXPECT_EQ(runs, 1) << c.what;
    for (gfx::Point outside : {gfx::Point{r.maxX() + 0.5, 1}, gfx::Point{1, r.maxY() + 0.5}})
      EXPECT_FALSE(stage.host.click(outside, 1)) << c.what;
    EXPECT_EQ(runs, 1) << c.what;
  }
}

double angle(const LaidOutNode& tree) { return one(tree, "SquareButton").attributes["angle"].get<double>(); }

TEST(SquareButton, SpinsOnlyAfterSpinningChangesAndEasesBackToUpright) {
  Stage stage;
  auto button = [](bool spinning) { return SquareButton{"arrow.clockwise", "Refresh", 30, false, spinning}; };
  // The button must first be shown at rest, because it is the change to spinning that starts the
  // turn.
  stage.show(button(false), 0);
  EXPECT_EQ(angle(stage.host.update(0.5)), 0);
  // Turned on at 1: a linear turn every 0.9 s, round and round.
  stage.show(button(true), 1);
  // The angle is the time since 1 divided by 0.9, times 360: 1.225 gives 90. At 2.125 one full
  // turn and a quarter have passed, so it is 90 again. The end of a turn reads 360 and not 0, also
  // after ten more turns.
  struct Moment {
    double t, degrees;
  } spinning[] = {{1, 0}, {1.225, 90}, {1.45, 180}, {1.9, 360}, {2.125, 90}, {1.9 + 0.9 * 10, 360}};
  for (const auto& m : spinning) {
    EXPECT_NEAR(angle(stage.host.update(m.t)), m.degrees, 1e-3) << m.t;
    EXPECT_TRUE(stage.host.isAnimating(m.t));
  }
  // Turned off half-way round (180°): eases out back to 0 over 0.3 s.
  stage.show(button(false), 2.35);
  // 1.35 s of spinning is one and a half turns. Switching off must take over from that angle
  // without a jump.
  EXPECT_NEAR(angle(stage.host.tree()), 180, 1e-3);
  // Half of the 0.3 s has passed, but an ease-out is quick at first and has covered 0.68464 of the
  // way. About 57 of the 180 degrees are left.
  EXPECT_NEAR(angle(stage.host.update(2.5)), 180 * (1 - 0.68464), 0.05);
  EXPECT_TRUE(stage.host.isAnimating(2.6));
  EXPECT_EQ(angle(stage.host.update(2.651)), 0);
  EXPECT_FALSE(stage.host.isAnimating(2.651));
  // The rotation turns the icon about its centre.
  const auto& rotation = one(stage.host.update(1.225 + 0.9 * 5), "rotation");
  EXPECT_EQ(rotation.children.at(0).type, "symbol");
}

TEST(SquareButton, ShownSpinningFromTheStartDoesNotSpin) {
  Stage stage;
  auto button = [](bool spinning) { return SquareButton{"arrow.clockwise", "Refresh", 30, true, spinning}; };
  stage.show(button(true), 0);
  // A spin begun at 0 would give 80, 180 and 120 degrees at these times, so none of them could
  // pass as upright by chance.
  for (double t : {0.2, 0.45, 3.0}) EXPECT_EQ(angle(stage.host.update(t)), 0) << t;
  EXPECT_FALSE(stage.host.isAnimating(3));
  stage.show(button(false), 4);  // already upright: stays so
  EXPECT_EQ(angle(stage.host.update(4.1)), 0);
  stage.show(button(true), 5);  // a real change now starts it
  // Half of a 0.9 s turn after the change at 5. The earlier showing as spinning must not have left
  // anything behind that blocks this.
  EXPECT_NEAR(angle(stage.host.update(5.45)), 180, 1e-3);
}

TEST(ShimmerBar, OpacityBreathesBetweenItsPhases) {
  Stage stage;
  auto bar = ShimmerBar{}.body().frame(200, 8);
  stage.show(bar, 5);
  // The opacity rises from 0.4 to 1 in one second and falls back in the next, so it repeats every
  // two. The curve starts slowly: a quarter of the way in time gives only 0.12916 of the change,
  // about 0.477 at 5.25, and the fall at 6.25 mirrors it. After 100.5 s, fifty full rounds and
  // half a rise have passed, which gives 0.7.
  struct Moment {
    double t, opacity;
  } moments[] = {
      {5, 0.4},        {5.25, 0.4 + 0.6 * 0.12916}, {5.5, 0.7}, {6, 1.0}, {6.25, 1 - 0.6 * 0.12916}, {7, 0.4}, {8, 1.0},
      {5 + 100.5, 0.7}};
  for (const auto& m : moments) {
    const auto& tree = stage.host.update(m.t);
    EXPECT_NEAR(one(tree, "opacity").opacity, m.opacity, 1e-4) << m.t;
    EXPECT_TRUE(stage.host.isAnimating(m.t));
  }
  const auto& fill = one(stage.host.tree(), "rectangle");
  EXPECT_EQ(fill.attributes["color"], hexOf(V3::paperSoft(), Appearance::light));
  EXPECT_EQ(fill.frame.size(), (gfx::Size{200, 8}));
  // Gone from the tree, it stops; shown again, it starts over.
  stage.show(ui::View(), 200);
  EXPECT_FALSE(stage.host.isAnimating(200));
  stage.show(bar, 300);
  EXPECT_NEAR(one(stage.host.update(300.5), "opacity").opacity, 0.7, 1e-4);
}

TEST(WidgetCard, HeaderWithAndWithoutStatus) {
  // An empty status must leave out its text node entirely, so the list of texts is one shorter and
  // holds no empty string.
  struct Case {
    std::string status;
    std::vector<std::string> texts;
  } cases[] = {
      {"", {"SAVED PLACES", "Innsbruck"}},
      {"Updated 10:20", {"SAVED PLACES", "Innsbruck", "UPDATED 10:20"}},
  };
  for (const auto& c : cases) {
    Stage stage(Appearance::dark);
    auto card = WidgetCard("Saved places", "Innsbruck", c.status, V3::done(), SquareButton{"plus", "Add"},
                           ui::Rectangle({.fill = gfx::Color::white()}).frame(40, 40));
    const auto& tree = stage.show(card.body().frame(280, 180));
    EXPECT_EQ(texts(tree), c.texts) << c.status;
    // value() supplies an empty text for nodes that have none, so they simply fail to match. The
    // search uses capitals because the card changes the given "Saved places".
    auto eyebrow = tree.find([](const LaidOutNode& n) { return n.attributes.value("text", "") == "SAVED PLACES"; });
    EXPECT_EQ(eyebrow.at(0)->attributes["font"], "SystemMono-Semibold 7.5");
    EXPECT_NEAR(eyebrow.at(0)->attributes["tracking"].get<double>(), 1.95, 1e-12);
    EXPECT_EQ(eyebrow.at(0)->attributes["color"], hexOf(V3::whisper(), Appearance::dark));
    auto title = tree.find([](const LaidOutNode& n) { return n.attributes.value("text", "") == "Innsbruck"; });
    EXPECT_EQ(title.at(0)->attributes["font"], "AvenirNextCondensed-Regular 20");
    EXPECT_EQ(title.at(0)->attributes["lineLimit"], 1);
    EXPECT_EQ(title.at(0)->attributes["color"], hexOf(V3::ink(), Appearance::dark));
    if (!c.status.empty()) {
      auto status = tree.find([](const LaidOutNode& n) { return n.attributes.value("text", "") == "UPDATED 10:20"; });
      EXPECT_EQ(status.at(0)->attributes["color"], hexOf(V3::done(), Appearance::dark));
      EXPECT_EQ(status.at(0)->attributes["font"], "SystemMono-Semibold 7.5");
    }
    // The header: 60 high, 17 points in on both sides, a hairline at its foot;
    // the accessory at its trailing end; the content below, from the top.
    const auto& hairline = one(tree, "hairline");
    EXPECT_EQ(hairline.frame, (gfx::Rect{0, 0, 280, 60}));
    auto lines = hairline.find([](const LaidOutNode& n) { return n.type == "rectangle"; });
    ASSERT_EQ(lines.size(), 1u);
    // One point high at y = 59, so the line lies inside the 60-point header and does not push the
    // content down.
    EXPECT_EQ(lines[0]->frame, (gfx::Rect{0, 59, 280, 1}));
    EXPECT_EQ(lines[0]->attributes["color"], hexOf(V3::line(), Appearance::dark));
    // The button's left edge is 280 − 17 − 30 = 233. Its top is at 15 because 30 points centred in
    // a header of 60 leave 15 above and below.
    EXPECT_EQ(one(tree, "SquareButton").frame, (gfx::Rect{280 - 17 - 30, 15, 30, 30}));
    auto content = tree.find([](const LaidOutNode& n) { return n.type == "rectangle" && n.frame.width == 40; });
    ASSERT_EQ(content.size(), 1u);
    // The content starts where the header ends and is centred across the card: (280 − 40) / 2 =
    // 120. Its width of 40 tells it apart from the card's other rectangles in the search above.
    EXPECT_EQ(content[0]->frame, (gfx::Rect{120, 60, 40, 40}));
  }
}

TEST(WidgetCard, WithoutAnAccessoryTheStatusEndsTheRow) {
  Stage stage;
  const auto& tree = stage.show(WidgetCard("Now", "Vienna", "Live", V3::mute(), ui::View()).body().frame(200, 100));
  EXPECT_TRUE(ofType(tree, "SquareButton").empty());
  auto status = tree.find([](const LaidOutNode& n) { return n.attributes.value("text", "") == "LIVE"; }).at(0);
  // With an empty view as accessory, no gap may remain on its behalf: the status ends right at the
  // 17-point inset, at 183. The tolerance allows for rounding in text widths.
  EXPECT_NEAR(status->frame.maxX(), 200 - 17, 1e-9);
  EXPECT_EQ(status->attributes["color"], hexOf(V3::mute(), Appearance::light));
}

TEST(Modifiers, PaperCardSurface) {
  for (Appearance appearance : {Appearance::light, Appearance::dark}) {
    Stage stage(appearance);
    const auto& tree = stage.show(paperCard(ui::View().frame(100, 50)));
    const auto& clip = one(tree, "clip");
    EXPECT_EQ(clip.attributes["cornerRadius"], 7);
    // Searched for inside the clip node and not in the whole tree, which shows that the paper
    // itself is cut to the rounded corners.
    EXPECT_EQ(one(clip, "rectangle").attributes["color"], hexOf(V3::paper(), appearance));
    const auto& border = one(tree, "roundedRectangle");
    EXPECT_EQ(border.attributes["stroke"], hexOf(V3::lineStrong(), appearance));
    EXPECT_EQ(border.attributes["lineWidth"], 1);
    EXPECT_EQ(border.attributes["cornerRadius"], 7);
    EXPECT_FALSE(border.attributes.contains("color"));  // a border only
    const auto& shadow = one(tree, "shadow");
    // The last two digits are the opacity: 1A is 26 of 255, about a tenth. Black is expected in
    // both appearances.
    EXPECT_EQ(shadow.attributes["color"], "#0000001A");
    EXPECT_EQ(shadow.attributes["radius"], 22);
    EXPECT_EQ(shadow.attributes["offset"], (std::vector<double>{0, 12}));
  }
}

TEST(Modifiers, PaperCardDrawsItsShadowBelowAndItsCornersRound) {
  Stage stage;
  // The padding leaves room for the shadow inside the image. The card covers x from 40 to 140 and
  // y from 40 to 90 of the 180 × 130 points.
  const auto& tree = stage.show(paperCard(ui::View().frame(100, 50)).padding(40));
  auto image = gfx::renderImage({180, 130}, 1, [&](gfx::GraphicsContext& ctx, gfx::Size) { ui::draw(tree, ctx); });
  auto bytes = image.rgbaBytes();
  // Pixels are stored row by row with four bytes each, and alpha is the fourth. The row length of
  // 180 must match the image width above.
  auto alphaAt = [&](int x, int y) { return bytes[(static_cast<std::size_t>(y) * 180 + x) * 4 + 3]; };
  EXPECT_EQ(alphaAt(90, 65), 255);               // the paper
  EXPECT_LT(alphaAt(40, 40), 20);                // the corner is cut: only shadow there
  EXPECT_GT(alphaAt(90, 100), 8);                // the shadow below the card, 10 points down
  EXPECT_LT(alphaAt(90, 100), 26);               // never darker than black at 0.1
  // y = 36 is only 4 points above the card, while y = 100 is 10 points below it. The nearer point
  // is still the lighter one, because the shadow is shifted down by 12.
  EXPECT_LT(alphaAt(90, 36), alphaAt(90, 100));  // and it falls down, not up
}

TEST(Modifiers, EyebrowHairlineAndTag) {
  Stage stage;
  const auto& label = one(stage.show(eyebrow(ui::Text::verbatim("Hourly"))), "text");
  EXPECT_EQ(label.attributes["text"], "HOURLY");
  EXPECT_EQ(label.attributes["font"], "SystemMono-Semibold 8");
  // Letter spacing grows with the font size, at 0.26 of it: 2.08 for 8 points here, 1.95 for the
  // card's 7.5 and 1.69 for the tag's 6.5. These products are not exact in binary, hence the
  // tolerance.
  EXPECT_NEAR(label.attributes["tracking"].get<double>(), 2.08, 1e-12);
  EXPECT_EQ(label.attributes["color"], hexOf(V3::whisper(), Appearance::light));

  // The lines lie inside the 100 × 50 view, so the bottom one is at y = 49 and the trailing one at
  // x = 99. With two edges both keep their full length and overlap in the corner. The order of the
  // rectangles is compared too, and an empty set draws none.
  struct Case {
    Edges edges;
    std::vector<gfx::Rect> lines;
  } cases[] = {
      {Edge::top, {{0, 0, 100, 1}}},
      {Edge::bottom, {{0, 49, 100, 1}}},
      {Edge::leading, {{0, 0, 1, 50}}},
      {Edge::trailing, {{99, 0, 1, 50}}},
      {{Edge::top, Edge::trailing}, {{0, 0, 100, 1}, {99, 0, 1, 50}}},
      {Edges({}), {}},
  };
  for (const auto& c : cases) {
    const auto& tree = stage.show(hairline(ui::View().frame(100, 50), c.edges, V3::done()));
    std::vector<gfx::Rect> lines;
    for (auto* n : ofType(tree, "rectangle")) {
      lines.push_back(n->frame);
      EXPECT_EQ(n->attributes["color"], hexOf(V3::done(), Appearance::light));
    }
    // The edge bits are printed to identify the failing case, which has no name of its own.
    EXPECT_EQ(lines, c.lines) << int(c.edges.bits);
  }

  const auto& tag = stage.show(SignalTag{"New"});
  const auto& text = one(tag, "text");
  EXPECT_EQ(text.attributes["text"], "NEW");
  EXPECT_EQ(text.attributes["font"], "SystemMono-Semibold 6.5");
  EXPECT_NEAR(text.attributes["tracking"].get<double>(), 1.69, 1e-12);
  EXPECT_EQ(text.attributes["color"], "#000000FF");
  // The values go round the tag: 3 points above and below, 5 at either side.
  EXPECT_EQ(one(tag, "padding").attributes["insets"], (std::vector<double>{3, 5, 3, 5}));
  EXPECT_EQ(one(tag, "rectangle").attributes["color"], hexOf(V3::signal(), Appearance::light));
}

}  // namespace
}  // namespace brisel
