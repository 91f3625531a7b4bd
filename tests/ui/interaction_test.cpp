#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/animation.hpp"
#include "platform/ui/interaction.hpp"
#include "platform/ui/view.hpp"

namespace brisel::ui {
namespace {

View box(double w, double h) { return Rectangle({.fill = gfx::Color::white()}).frame(w, h); }

// Buttons that write their name into `log` when clicked.
struct Clicks {
  std::vector<std::string> log;
  View button(const std::string& name, View label) {
    return Button(std::move(label), [this, name] { log.push_back(name); });
  }
};

// Which button a click at a point reaches, in trees that overlap, pad, move
// and hide their buttons.
TEST(HitTest, TheFrontMostViewUnderThePointTakesTheClick) {
  struct Case {
    const char* what;
    std::function<View(Clicks&)> tree;
    gfx::Point point;
    const char* expected;  // "" for none
  } cases[] = {
      {"later sibling is in front",
       [](Clicks& c) {
         return ZStack(Alignment::topLeading(), {c.button("back", box(50, 50)), c.button("front", box(30, 30))});
       },
       {10, 10},
       "front"},
      {"the one behind shows past the front one",
       [](Clicks& c) {
         return ZStack(Alignment::topLeading(), {c.button("back", box(50, 50)), c.button("front", box(30, 30))});
       },
       {40, 40},
       "back"},
      {"an overlay is in front of its content",
       [](Clicks& c) { return c.button("content", box(50, 50)).overlay(c.button("overlay", box(20, 20))); },
       {25, 25},
       "overlay"},
      {"a nested button is in front of the button around it",
       [](Clicks& c) { return c.button("outer", c.button("inner", box(20, 20)).padding(15)); },
       {25, 25},
       "inner"},
      {"padding outside a button is not the button",
       [](Clicks& c) { return c.button("padded", box(20, 20)).padding(10); },
       {5, 5},
       ""},
      {"padding inside a button is the button",
       [](Clicks& c) { return c.button("padded", box(20, 20).padding(10)); },
       {5, 5},
       "padded"},
      {"an offset moves the target",
       [](Clicks& c) { return c.button("moved", box(20, 20)).offset(100, 0).frame(200, 40, Alignment::topLeading()); },
       {105, 5},
       "moved"},
      {"an offset leaves nothing behind",
       [](Clicks& c) { return c.button("moved", box(20, 20)).offset(100, 0).frame(200, 40, Alignment::topLeading()); },
       {5, 5},
       ""},
      {"opacity 0 hides the front button from the pointer",
       [](Clicks& c) {
         return ZStack(Alignment::topLeading(),
                       {c.button("back", box(50, 50)), c.button("front", box(50, 50)).opacity(0)});
       },
       {10, 10},
       "back"},
      {"a faint button still takes clicks",
       [](Clicks& c) {
         return ZStack(Alignment::topLeading(),
                       {c.button("back", box(50, 50)), c.button("front", box(50, 50)).opacity(0.05)});
       },
       {10, 10},
       "front"},
      {"a view outside its parent's frame is hit by its own frame",
       [](Clicks& c) {
         return HStack(VerticalAlignment::top, 0,
                       {c.button("wide", box(120, 20)).frame(40, 20, Alignment::leading()), box(10, 10)});
       },
       {100, 10},
       "wide"},
      {"a frame's edge belongs to the view after it",
       [](Clicks& c) {
         return HStack(VerticalAlignment::top, 0, {c.button("a", box(20, 20)), c.button("b", box(20, 20))});
       },
       {20, 10},
       "b"},
  };
  for (const auto& c : cases) {
    Clicks clicks;
    ViewHost host({0, 0, 300, 200});
    host.show(c.tree(clicks).frame(300, 200, Alignment::topLeading()), 0);
    const bool ran = host.click(c.point, 0);
    EXPECT_EQ(ran, std::string(c.expected) != "") << c.what;
    EXPECT_EQ(clicks.log,
              std::string(c.expected).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected})
        << c.what;
  }
}

TEST(HitTest, ViewsThatTakeNoInputAreNeverHit) {
  auto root = layout(ZStack(Alignment::topLeading(), {box(50, 50), Text::verbatim("label")}), {0, 0, 100, 100});
  EXPECT_TRUE(hitTest(root, {10, 10}).empty());
}

TEST(ViewHost, AClickRunsTheActionOnceAndOnlyInsideTheTarget) {
  Clicks clicks;
  ViewHost host({0, 0, 100, 100});
  host.show(clicks.button("b", box(40, 40)).frame(100, 100, Alignment::topLeading()), 0);
  EXPECT_EQ(host.tree().find([](const LaidOutNode& n) { return n.type == "button"; }).at(0)->attributes["clickTarget"],
            (std::vector<double>{0, 0, 40, 40}));
  EXPECT_TRUE(host.click({39.5, 0}, 0));
  EXPECT_EQ(clicks.log.size(), 1u);
  EXPECT_FALSE(host.click({40, 10}, 1));
  EXPECT_FALSE(host.click({-1, 10}, 1));
  // Pressed inside, released outside (and the other way round): no click.
  host.pointerDown({10, 10}, 2);
  EXPECT_FALSE(host.pointerUp({60, 60}, 2));
  host.pointerDown({60, 60}, 3);
  EXPECT_FALSE(host.pointerUp({10, 10}, 3));
  // A release without a press does nothing either.
  EXPECT_FALSE(host.pointerUp({10, 10}, 4));
  EXPECT_EQ(clicks.log.size(), 1u);
}

// A view that counts its hover changes and clicks in its own state.
struct Counter {
  int clicks = 0;
  int enters = 0, leaves = 0;
  bool hover = false;
};
View counter(double size = 40) {
  return WithState(Counter{}, [size](const std::shared_ptr<Counter>& s, double) {
    return Button(Text::verbatim(std::to_string(s->clicks) + (s->hover ? " hover" : "")).view().frame(size, size),
                  [s] { ++s->clicks; })
        .onHover([s](bool inside, double) {
          s->hover = inside;
          ++(inside ? s->enters : s->leaves);
        });
  });
}
std::vector<std::string> texts(const LaidOutNode& root) {
  std::vector<std::string> out;
  for (const auto* n : root.find([](const LaidOutNode& n) { return n.type == "text"; }))
    out.push_back(n->attributes["text"].get<std::string>());
  return out;
}

TEST(ViewHost, HoverEntersOnceAndLeavesWhenThePointerGoes) {
  ViewHost host({0, 0, 200, 100});
  host.show(HStack(VerticalAlignment::top, 10, {counter(), counter()}).frame(200, 100, Alignment::topLeading()), 0);
  EXPECT_EQ(texts(host.tree()), (std::vector<std::string>{"0", "0"}));
  host.pointerMoved({5, 5}, 1);
  host.pointerMoved({30, 30}, 1.1);  // still inside: no second enter
  EXPECT_EQ(texts(host.tree()), (std::vector<std::string>{"0 hover", "0"}));
  EXPECT_EQ(host.hovered().size(), 1u);
  host.pointerMoved({55, 5}, 2);  // into the second
  EXPECT_EQ(texts(host.tree()), (std::vector<std::string>{"0", "0 hover"}));
  host.pointerMoved({45, 5}, 2.5);  // the gap between them
  EXPECT_EQ(texts(host.tree()), (std::vector<std::string>{"0", "0"}));
  host.pointerMoved({55, 5}, 3);
  host.pointerExited(4);
  EXPECT_EQ(texts(host.tree()), (std::vector<std::string>{"0", "0"}));
  EXPECT_TRUE(host.hovered().empty());
}

TEST(ViewHost, StateFollowsTheViewsIdentityAcrossLayouts) {
  ViewHost host({0, 0, 300, 100});
  auto row = [](std::vector<std::string> keys) {
    return HStack(VerticalAlignment::top, 0,
                  {ForEach(
                      keys, [](const std::string& k) { return k; },
                      [](const std::string&, std::size_t) { return counter(50); })})
        .frame(300, 100, Alignment::topLeading());
  };
  host.show(row({"a", "b", "c"}), 0);
  host.click({75, 10}, 0);  // b
  host.click({75, 10}, 0);
  host.click({125, 10}, 0);  // c
  host.pointerExited(0);
  EXPECT_EQ(texts(host.tree()), (std::vector<std::string>{"0", "2", "1"}));
  // A new value of the same tree keeps every state.
  host.show(row({"a", "b", "c"}), 1);
  EXPECT_EQ(texts(host.tree()), (std::vector<std::string>{"0", "2", "1"}));
  // Items keep theirs by key when others go; a new item starts afresh.
  host.show(row({"b", "c", "d"}), 2);
  EXPECT_EQ(texts(host.tree()), (std::vector<std::string>{"2", "1", "0"}));
  // A view that disappears loses its state.
  host.show(row({"c", "d"}), 3);
  host.show(row({"b", "c", "d"}), 4);
  EXPECT_EQ(texts(host.tree()), (std::vector<std::string>{"0", "1", "0"}));
}

TEST(ViewHost, HoverFollowsTheTreeWhenItChangesUnderAStillPointer) {
  ViewHost host({0, 0, 200, 100});
  auto at = [](double x) { return counter().offset(x, 0).frame(200, 100, Alignment::topLeading()); };
  host.show(at(0), 0);
  host.pointerMoved({10, 10}, 0);
  EXPECT_EQ(texts(host.tree()), (std::vector<std::string>{"0 hover"}));
  host.show(at(100), 1);  // moved away from under the pointer
  EXPECT_EQ(texts(host.tree()), (std::vector<std::string>{"0"}));
}

TEST(ViewHost, AnimatingUntilTheLastAnimationEnds) {
  struct Fade {
    AnimatedValue value;
    bool isAnimating(double now) const { return value.isAnimating(now); }
  };
  ViewHost host({0, 0, 100, 100});
  auto view = WithState(Fade{}, [](const std::shared_ptr<Fade>& s, double now) {
    return Button(Rectangle({.fill = gfx::Color::white(s->value.valueAt(now))}),
                  [s, now] { s->value.animate(1, Animation::easeOut(0.5), now); });
  });
  // The action's moment is the layout's: clicks start the fade at 10.
  host.show(view, 10);
  EXPECT_FALSE(host.isAnimating(10));
  host.click({5, 5}, 10);
  EXPECT_TRUE(host.isAnimating(10.4));
  EXPECT_FALSE(host.isAnimating(10.5));
  host.update(10.25);
  auto color = host.tree().find([](const LaidOutNode& n) { return n.type == "rectangle"; }).at(0)->attributes["color"];
  EXPECT_NE(color, "#FFFFFF00");
  EXPECT_NE(color, "#FFFFFFFF");
  host.update(11);
  EXPECT_EQ(host.tree().find([](const LaidOutNode& n) { return n.type == "rectangle"; }).at(0)->attributes["color"],
            "#FFFFFFFF");
}

TEST(ViewHost, TooltipsComeFromTheNearestHelp) {
  Clicks clicks;
  ViewHost host({0, 0, 200, 100});
  host.show(HStack(VerticalAlignment::top, 0,
                   {clicks.button("a", box(50, 50)).help("Refresh"), clicks.button("b", box(50, 50))})
                .help("Toolbar")
                .frame(200, 100, Alignment::topLeading()),
            0);
  EXPECT_EQ(host.help({10, 10}), "Refresh");
  EXPECT_EQ(host.help({60, 10}), "Toolbar");
  EXPECT_EQ(host.help({150, 10}), std::nullopt);  // nothing takes input there
  auto helps = host.tree().find([](const LaidOutNode& n) { return n.help.has_value(); });
  ASSERT_EQ(helps.size(), 2u);
  EXPECT_EQ(helps[1]->help, "Refresh");
}

}  // namespace
}  // namespace brisel::ui
