// The window's cards without GTK: every control, clicked through the view
// host where it is drawn, hands its own action to the dispatcher; and the
// cards ask for frames only while something on them moves.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/live_preview.hpp"
#include "app/window_painter.hpp"
#include "app/window_view.hpp"
#include "platform/graphics/render.hpp"
#include "platform/ui/interaction.hpp"
#include "support/pixels.hpp"
#include "views/sky_view.hpp"

namespace brisel::app {
namespace {

Place place(const std::string& name, double lat, double lon) {
  return Place{name, std::nullopt, std::nullopt, lat, lon, false};
}

wk::Placement placed(int id, const std::string& widget, ui::WidgetFamily family, std::string monitor = "") {
  wk::Placement p;
  p.id = id;
  p.kind = widget;
  p.family = family;
  p.monitor = std::move(monitor);
  p.x = 40;
  p.y = 20 * id;
  return p;
}

// Three saved places, the middle one selected, two search results of
// which the second is saved already, and two widgets on the desktop.
WindowState sampleState() {
  WindowState s;
  s.snapshot.places = {place("Graz", 47, 15), place("Linz", 48, 14), place("Wels", 48.1, 14.1)};
  s.snapshot.selectedID = s.snapshot.places[1].id();
  s.query = "Gr";
  s.results = {place("Gries", 47.5, 11.5), s.snapshot.places[0]};
  s.desktop = {placed(3, "cities", ui::WidgetFamily::systemLarge, "HDMI-1"),
               placed(5, "now", ui::WidgetFamily::systemSmall)};
  return s;
}

const gfx::Rect bounds{0, 0, contentWidth, contentHeight};

TEST(WindowContent, EveryControlDispatchesItsOwnAction) {
  std::vector<std::string> dispatched;
  ui::ViewHost host(bounds);
  host.show(windowContent(sampleState(), [&](const Action& action) { dispatched.push_back(action.detailed()); }), 0);

  std::vector<std::pair<std::string, gfx::Rect>> controls;
  for (const auto* node : host.tree().find([](const ui::LaidOutNode& n) { return n.type == "Action"; }))
    controls.emplace_back(node->attributes["action"].get<std::string>(), node->frame);
  std::vector<std::string> names;
  for (const auto& [name, _] : controls) names.push_back(name);
  const std::string graz = "('47.000,15.000')", linz = "('48.000,14.000')", wels = "('48.100,14.100')";
  // No way up from the top, none down from the bottom; a saved result has
  // nothing to add.
  EXPECT_EQ(names, (std::vector<std::string>{"refresh",
                                             "select" + graz,
                                             "move-down" + graz,
                                             "remove" + graz,
                                             "select" + linz,
                                             "move-up" + linz,
                                             "move-down" + linz,
                                             "remove" + linz,
                                             "select" + wels,
                                             "move-up" + wels,
                                             "remove" + wels,
                                             "unit('celsius')",
                                             "unit('fahrenheit')",
                                             "add(uint32 0)",
                                             "remove-widget(uint32 0)",
                                             "remove-widget(uint32 1)",
                                             "size('small')",
                                             "size('medium')",
                                             "size('large')",
                                             "add-to-desktop(('now', 'medium'))",
                                             "add-to-desktop(('cities', 'medium'))"}));

  for (const auto& [name, frame] : controls) {
    dispatched.clear();
    EXPECT_TRUE(host.click({frame.midX(), frame.midY()}, 1)) << name;
    EXPECT_EQ(dispatched, std::vector<std::string>{name});
  }
  // A press that is released elsewhere does nothing.
  dispatched.clear();
  host.pointerDown({controls[0].second.midX(), controls[0].second.midY()}, 2);
  host.pointerUp({1, 1}, 2);
  EXPECT_TRUE(dispatched.empty());
}

// The window's frame clock runs while the painter says something moves, so
// that must end when the motion does.
TEST(WindowContent, AnimatesOnlyWhileSomethingMoves) {
  WindowPainter painter;
  painter.setSize({contentWidth, contentHeight}, 1);
  WindowState s = sampleState();
  painter.update(s, 0);
  EXPECT_FALSE(painter.isAnimating(0));
  EXPECT_FALSE(painter.previewsLive());  // no forecast yet: no sky to move

  s.searching = true;  // placeholders breathe for as long as the search runs
  painter.update(s, 1);
  EXPECT_TRUE(painter.isAnimating(60));
  s.searching = false;
  painter.update(s, 60);
  EXPECT_FALSE(painter.isAnimating(60));

  s.fetching = true;  // the refresh button spins until the fetch is back
  painter.update(s, 70);
  EXPECT_TRUE(painter.isAnimating(130));
  s.fetching = false;
  painter.update(s, 130);
  EXPECT_TRUE(painter.isAnimating(130.1));  // winding down
  EXPECT_FALSE(painter.isAnimating(131));

  // Frames of standing cards leave their pixels alone, so the window need
  // not hand them over again.
  ASSERT_NE(painter.paintChrome(131), nullptr);
  const auto version = painter.chromeVersion();
  painter.paintChrome(132);
  EXPECT_EQ(painter.chromeVersion(), version);
  s.searching = true;
  painter.update(s, 133);
  painter.paintChrome(133);
  painter.paintChrome(133.1);
  EXPECT_EQ(painter.chromeVersion(), version + 2);
}

TEST(WindowContent, PreviewSlotsAreFoundByTheirWidget) {
  ui::ViewHost host(bounds);
  WindowState s = sampleState();
  s.nowFamily = ui::WidgetFamily::systemLarge;
  host.show(windowContent(s), 0);
  const auto now = previewSlot(host.tree(), "now"), cities = previewSlot(host.tree(), "cities");
  ASSERT_TRUE(now && cities);
  EXPECT_EQ(now->size(), ui::familySize(ui::WidgetFamily::systemLarge));
  EXPECT_EQ(cities->size(), ui::familySize(citiesPreviewFamily));
  EXPECT_GE(cities->y, now->maxY());  // Cities stands under Now
  EXPECT_EQ(previewSlot(host.tree(), "bar"), std::nullopt);
}

const ui::LaidOutNode* frameOf(const ui::LaidOutNode& tree, const Action& action) {
  for (const auto* node : tree.find([&](const ui::LaidOutNode& n) {
         return n.type == "Action" && n.attributes["action"].get<std::string>() == action.detailed();
       }))
    return node;
  return nullptr;
}

// Two columns side by side when wide, one above the other when narrow; at
// every width the content, the large preview among it, stays inside.
TEST(WindowContent, FitsEveryWidthInOneOrTwoColumns) {
  WindowState s = sampleState();
  s.nowFamily = ui::WidgetFamily::systemLarge;
  s.entry = BriselEntry::sample(true);
  for (double width : {340.0, 360.0, 699.0, 700.0, 820.0, 1280.0}) {
    const ui::LaidOutNode tree = ui::layout(windowContent(s, nullptr, width), {0, 0, width, 2000});
    const auto now = previewSlot(tree, "now");
    const auto* places = frameOf(tree, Action::refresh());
    ASSERT_TRUE(now && places) << width;
    if (width >= narrowWidth)
      EXPECT_GT(now->x, places->frame.maxX()) << width;  // the preview beside the places
    else
      EXPECT_GT(now->y, places->frame.maxY()) << width;  // below them
    EXPECT_LE(now->maxX(), width) << width;
    for (const auto* node : tree.find([](const ui::LaidOutNode& n) { return n.type == "Action"; }))
      EXPECT_LE(node->frame.maxX(), width + 0.5) << width << " " << node->attributes["action"];
    EXPECT_GT(contentExtent(tree), now->maxY()) << width;
  }
  // A wide window gives the previews more room.
  auto previewWidth = [&](double width) {
    return previewSlot(ui::layout(windowContent(s, nullptr, width), {0, 0, width, 2000}), "now")->width;
  };
  EXPECT_GT(previewWidth(1280), previewWidth(820));
}

// Every control is there for a screen reader: a name of its own, one key
// per control, and the state it shows.
TEST(WindowContent, EveryControlHasANameAndState) {
  const ui::LaidOutNode tree = ui::layout(windowContent(sampleState()), bounds);
  std::set<std::string> keys;
  std::map<std::string, const ui::LaidOutNode*> byLabel;
  for (const auto* node : tree.find([](const ui::LaidOutNode& n) { return n.type == "Accessible"; })) {
    EXPECT_TRUE(keys.insert(node->attributes["key"].get<std::string>()).second) << node->attributes["key"];
    const std::string label = node->attributes["label"].get<std::string>();
    EXPECT_FALSE(label.empty());
    byLabel[label] = node;
  }
  for (const auto* action : tree.find([](const ui::LaidOutNode& n) { return n.type == "Action"; }))
    EXPECT_TRUE(keys.contains(action->attributes["action"].get<std::string>())) << action->attributes["action"];
  struct Expected {
    const char* label;
    const char* role;
    const char* state;  // the one flag set, or none
  };
  const std::vector<Expected> expected = {
      {"Linz", "place", "selected"},
      {"Graz", "place", nullptr},
      {"Remove Linz", "button", nullptr},
      {"Move Linz up", "button", nullptr},
      {"Celsius", "radio", "checked"},
      {"Fahrenheit", "radio", nullptr},
      {"Add Gries", "button", nullptr},
      {"Medium Now widget", "radio", "checked"},
      {"Saved places", "card", nullptr},
      {"Search results", "card", nullptr},
      {"Add the medium Now widget to the desktop", "button", nullptr},
      {"Add the medium Cities widget to the desktop", "button", nullptr},
      {"On the desktop", "card", nullptr},
      {"Remove the large Cities widget from the desktop", "button", nullptr},
      {"Remove the small Now widget from the desktop", "button", nullptr},
      {"Weather data by Open-Meteo.com", "text", nullptr},
  };
  for (const auto& e : expected) {
    ASSERT_TRUE(byLabel.contains(e.label)) << e.label;
    const ui::LaidOutNode& node = *byLabel[e.label];
    EXPECT_EQ(node.attributes["role"].get<std::string>(), e.role) << e.label;
    for (const char* flag : {"selected", "checked", "busy"})
      EXPECT_EQ(node.attributes[flag].get<bool>(), e.state && std::string(e.state) == flag) << e.label << " " << flag;
  }
}

// A removal leaves its row, with Undo, where it was: the rows below, and
// their × under the pointer, do not move up.
TEST(WindowContent, ARemovedRowKeepsItsPlaceForUndo) {
  WindowState before = sampleState();
  WindowState after = before;
  after.removed = WindowState::Removed{after.snapshot.places[1], 1, true};
  after.snapshot.places.erase(after.snapshot.places.begin() + 1);
  const ui::LaidOutNode a = ui::layout(windowContent(before), bounds), b = ui::layout(windowContent(after), bounds);
  const std::string wels = before.snapshot.places[2].id();
  ASSERT_TRUE(frameOf(a, Action::remove(wels)) && frameOf(b, Action::remove(wels)));
  EXPECT_EQ(frameOf(b, Action::remove(wels))->frame, frameOf(a, Action::remove(wels))->frame);
  const auto* undo = frameOf(b, Action::undo());
  ASSERT_TRUE(undo);
  EXPECT_LT(undo->frame.maxY(), frameOf(b, Action::remove(wels))->frame.y);
}

// The button under the Now preview places the size the chips chose; each
// placed widget's × says which widget and where it stands.
TEST(WindowContent, DesktopControlsNameTheWidgetSizeAndPlace) {
  const struct {
    ui::WidgetFamily family;
    const char* label;
  } cases[] = {
      {ui::WidgetFamily::systemSmall, "Add the small Now widget to the desktop"},
      {ui::WidgetFamily::systemMedium, "Add the medium Now widget to the desktop"},
      {ui::WidgetFamily::systemLarge, "Add the large Now widget to the desktop"},
  };
  for (const auto& c : cases) {
    WindowState s = sampleState();
    s.nowFamily = c.family;
    const ui::LaidOutNode tree = ui::layout(windowContent(s), bounds);
    const auto found = tree.find([&](const ui::LaidOutNode& n) {
      return n.type == "Accessible" && n.attributes["key"] == Action::addToDesktop("now", c.family).detailed();
    });
    ASSERT_EQ(found.size(), 1u) << c.label;
    EXPECT_EQ(found.front()->attributes["label"].get<std::string>(), c.label);
  }

  const ui::LaidOutNode tree = ui::layout(windowContent(sampleState()), bounds);
  std::vector<std::string> descriptions;
  for (std::size_t i : {0, 1})
    for (const auto* n : tree.find([&](const ui::LaidOutNode& n) {
           return n.type == "Accessible" && n.attributes["key"] == Action::removeWidget(i).detailed();
         }))
      descriptions.push_back(n->attributes["description"].get<std::string>());
  EXPECT_EQ(descriptions, (std::vector<std::string>{"At 40, 60 on HDMI-1", "At 40, 100"}));

  // With none placed the card says how to place one, and offers no ×.
  WindowState empty = sampleState();
  empty.desktop.clear();
  const ui::LaidOutNode none = ui::layout(windowContent(empty), bounds);
  EXPECT_TRUE(none.find([](const ui::LaidOutNode& n) { return n.type == "DesktopWidget"; }).empty());
  EXPECT_FALSE(frameOf(none, Action::removeWidget(0)));
}

TEST(PreviewSentence, SaysWhatTheWidgetShowsInTheSnapshotsUnit) {
  BriselEntry entry = BriselEntry::sample(false);
  const std::string celsius = previewSentence(entry);
  EXPECT_EQ(celsius.rfind(entry.cities[0].place.name + ", ", 0), 0u) << celsius;
  EXPECT_NE(celsius.find(" degrees, "), std::string::npos) << celsius;
  EXPECT_NE(celsius.find("; high "), std::string::npos) << celsius;
  EXPECT_EQ(celsius.find('-'), std::string::npos) << "a minus sign, not a hyphen: " << celsius;
  entry.unit = TempUnit::fahrenheit;
  EXPECT_NE(previewSentence(entry), celsius);
  entry.cities[0].forecast.reset();
  EXPECT_EQ(previewSentence(entry), entry.cities[0].place.name + ", no forecast");
}

// A preview runs the scene of the sky its widget stands on, and only then,
// drawn for that sky's weather and time of day.
TEST(LivePreview, RunsTheSceneOfItsWidgetSky) {
  const ui::View content = ui::Text::verbatim("12°");
  auto picture = [&](const char* kind, bool isDay) {
    LivePreview preview(content.containerBackground(skyView(WidgetSky{*WeatherKind::fromRaw(kind), isDay})), {}, 1);
    EXPECT_TRUE(preview.isLive()) << kind << isDay;
    return gfx::renderImage(preview.size(), 1, [&](gfx::GraphicsContext& ctx, gfx::Size) {
      preview.draw(ctx, {0, 0}, 3);
    });
  };
  // The first frame of a scene is drawn before its caches are filled and
  // differs from later ones: compare later frames.
  picture("rain", true);
  const gfx::Image rainyDay = picture("rain", true);
  EXPECT_GT(testing::difference(rainyDay, picture("rain", false)).pixels, 0);
  EXPECT_GT(testing::difference(rainyDay, picture("clear", true)).pixels, 0);
  EXPECT_EQ(testing::difference(rainyDay, picture("rain", true)).pixels, 0);
  EXPECT_FALSE(LivePreview(content.containerBackground(ui::Rectangle({.fill = gfx::Color::black()})), {}, 1).isLive());
  EXPECT_FALSE(LivePreview(content, {}, 1).isLive());
}

}  // namespace
}  // namespace brisel::app
