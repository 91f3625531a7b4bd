// brisel-app's window, end to end: the real program on a private X server,
// driven by real X input (xdotool) against a local search and forecast
// server, checked through the snapshot file it writes and screenshots.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "app/window_view.hpp"
#include "brisel/config.hpp"
#include "design/tokens.hpp"
#include "platform/foundation/clock.hpp"
#include "service/fixtures.hpp"
#include "service/open_meteo.hpp"
#include "store/shared_store.hpp"
#include "support/local_server.hpp"
#include "support/pixels.hpp"
#include "support/process.hpp"
#include "support/support.hpp"
#include "widgets/host/placements.hpp"
#include "window/screen.hpp"

namespace brisel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Reply;

const char* kCandidates = R"({"results":[
  {"name":"Lisbon","latitude":38.71667,"longitude":-9.13333,"country":"Portugal","admin1":"Lisbon"},
  {"name":"Lisburn","latitude":54.52337,"longitude":-6.03527,"country":"United Kingdom","admin1":"Northern Ireland"},
  {"name":"Lisieux","latitude":49.14660,"longitude":0.22925,"country":"France","admin1":"Normandy"}]})";

// The window runs on the real clock, so its forecast starts yesterday (UTC):
// hours on both sides of now and a current block already past, whatever the
// day; a forecast of fixed dates lies wholly in the past ten days after them.
platform::json::Value forecastFromYesterday() {
  auto day = platform::DateFormatter::fixedPattern("yyyy-MM-dd", platform::TimeZone::gmt(), platform::Locale::posix());
  return testing::forecastBody(240, 10, day->string(platform::Clock::now() - 86400.0));
}

// Where the window's pictures go, to be looked at after a run.
fs::path shots() { return fs::path(BRISEL_BUILD_DIR) / "window-shots"; }

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.on("/v1/search", Reply(200, kCandidates));
    serveForecast(forecastFromYesterday());
    fs::create_directories(dir_.path() / "runtime");
    ::chmod((dir_.path() / "runtime").c_str(), 0700);
    fs::create_directories(shots());
  }

  // Every place asked for gets this forecast, one object or an array of
  // them as the service answers a request for several places at once.
  void serveForecast(platform::json::Value body) {
    server_.on("/v1/forecast", [body = std::move(body)](const testing::RecordedRequest& request) {
      return Reply(200, testing::answerFor(testing::placesAsked(request.query), body));
    });
  }

  std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> env{"PATH=" + std::string(std::getenv("PATH")),
                                 "HOME=" + dir_.path().string(),
                                 "XDG_DATA_HOME=" + (dir_.path() / "data").string(),
                                 "XDG_CACHE_HOME=" + (dir_.path() / "cache").string(),
                                 "XDG_CONFIG_HOME=" + (dir_.path() / "config").string(),
                                 "XDG_RUNTIME_DIR=" + (dir_.path() / "runtime").string(),
                                 "DISPLAY=" + screen_.display(),
                                 "DBUS_SESSION_BUS_ADDRESS=" + screen_.bus(),
                                 "GDK_BACKEND=x11",
                                 "GSK_RENDERER=cairo",
                                 "NO_AT_BRIDGE=1",
                                 "GTK_A11Y=none",
                                 "TZ=UTC",
                                 "LANG=C.UTF-8",
                                 std::string(testing::kServiceURLVariable) + "=" + server_.baseURL()};
    // A setting given again replaces the default (a program reads the
    // first of two).
    for (const auto& line : extra) {
      const std::string key = line.substr(0, line.find('=') + 1);
      std::erase_if(env, [&](const std::string& e) { return e.rfind(key, 0) == 0; });
      env.push_back(line);
    }
    return env;
  }
  std::map<std::string, std::string> commandEnvironment() const {
    std::map<std::string, std::string> env;
    for (const auto& line : environment()) env[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    return env;
  }

  // Starts the window and finds where its content begins (below the header bar).
  void start(const std::vector<std::string>& extra = {}, gfx::Appearance appearance = gfx::Appearance::light) {
    app_ =
        std::make_unique<testing::RunningProgram>(std::vector<std::string>{BRISEL_APP_E2E_BINARY}, environment(extra));
    window_ = screen_.findWindow("Brisel", 20s);
    ASSERT_FALSE(window_.empty()) << "no window";
    // The content is painted once the first forecast is in.
    ASSERT_TRUE(testing::waitFor([&] { return findContent(appearance); }, 20s)) << "no content";
  }

  gfx::Image capture() const { return screen_.capture(window_); }

  static bool near(const testing::Pixel& p, const gfx::RGBA& c, int tolerance = 3) {
    return std::abs(p[0] - int(c.red * 255 + 0.5)) <= tolerance &&
           std::abs(p[1] - int(c.green * 255 + 0.5)) <= tolerance &&
           std::abs(p[2] - int(c.blue * 255 + 0.5)) <= tolerance;
  }

  // The content's top-left corner is the first pixel of desk colour down the
  // left side and then across; its size is the rest of the window, less the
  // same border on the right and at the bottom.
  bool findContent(gfx::Appearance appearance = gfx::Appearance::light) {
    const gfx::Image shot = capture();
    if (shot.isEmpty()) return false;
    const gfx::RGBA desk = V3::desk().resolved(appearance);
    const auto bytes = shot.rgbaBytes();
    const auto at = [&](int x, int y) {
      const auto* p = &bytes[(std::size_t(y) * shot.pixelWidth() + x) * 4];
      return testing::Pixel{p[0], p[1], p[2], p[3]};
    };
    const int x0 = shot.pixelWidth() / 3;
    for (int y = 0; y + 8 < shot.pixelHeight(); ++y) {
      if (!near(at(x0, y), desk) || !near(at(x0, y + 8), desk)) continue;
      int x = 0;
      while (x < x0 && !near(at(x, y + 4), desk)) ++x;
      origin_ = {double(x), double(y)};
      size_ = {double(shot.pixelWidth() - 2 * x), double(shot.pixelHeight() - y - x)};
      return true;
    }
    return false;
  }

  std::optional<SharedStore::Snapshot> snapshot() const {
    const fs::path file = dir_.path() / "data" / config::appGroup / "shared.json";
    if (!fs::exists(file)) return std::nullopt;
    try {
      return SharedStore::decode(testing::readText(file));
    } catch (...) {
      return std::nullopt;  // caught while being replaced
    }
  }

  // The window's state as far as the layout of its cards goes.
  app::WindowState state(const std::string& query) const {
    app::WindowState s;
    s.snapshot = snapshot().value_or(SharedStore::Snapshot{});
    s.query = query;
    if (!query.empty()) s.results = OpenMeteo::search(query, server_.url("/v1/search"));
    return s;
  }

  // Where the clickable part with `action` lies in the window, laid out as
  // the window lays out `s` (scrolled by `scrolled` points).
  gfx::Rect frameOf(const app::WindowState& s, const app::Action& a, double scrolled = 0) const {
    const std::string action = a.detailed();
    const ui::LaidOutNode tree =
        ui::layout(app::windowContent(s, nullptr, size_.width), {0, 0, size_.width, size_.height});
    for (const auto* node : tree.find([&](const ui::LaidOutNode& n) {
           return n.attributes.contains("action") && n.attributes["action"] == action;
         }))
      return {origin_.x + node->frame.x, origin_.y + node->frame.y - scrolled, node->frame.width, node->frame.height};
    ADD_FAILURE() << "nothing does " << action;
    return {};
  }

  void click(const gfx::Rect& at) const {
    screen_.xdotool({"/usr/bin/xdotool", "mousemove", "--window", window_, std::to_string(int(at.midX())),
                     std::to_string(int(at.midY())), "click", "1"});
  }

  bool snapshotBecomes(const std::function<bool(const SharedStore::Snapshot&)>& check) const {
    return testing::waitFor(
        [&] {
          auto s = snapshot();
          return s && check(*s);
        },
        10s);
  }

  // Activates the running application's action over D-Bus, as
  // `gapplication action` does; `parameter` in GVariant text ("'fahrenheit'").
  testing::ProcessResult activate(const std::string& action, const std::string& parameter = "") const {
    const std::string path = "/" + std::regex_replace(std::string(BRISEL_APP_ID_FOR_TESTS), std::regex("\\."), "/");
    return testing::runProcess(
        "/usr/bin/gdbus",
        {"call", "--session", "--dest", BRISEL_APP_ID_FOR_TESTS, "--object-path", path, "--method",
         "org.gtk.Actions.Activate", action, parameter.empty() ? "[]" : "[<" + parameter + ">]", "{}"},
        commandEnvironment());
  }

  // The environment of a window that speaks to the accessibility bus.
  static std::vector<std::string> accessible(std::vector<std::string> extra = {}) {
    extra.insert(extra.end(), {"GTK_A11Y=atspi", "NO_AT_BRIDGE=0"});
    return extra;
  }

  // The accessibility tree as a screen reader reads it, one line per object:
  // "role | name | description | states[ | x,y,width,height]".
  struct Node {
    std::string role, name, description, states;
    gfx::Rect extents;
    bool has(const std::string& state) const {
      return ("," + states + ",").find("," + state + ",") != std::string::npos;
    }
  };
  std::vector<Node> accessibilityTree(std::string* text = nullptr, bool extents = false) const {
    std::vector<std::string> args{std::string(BRISEL_WINDOW_TEST_DIR) + "/accessibility_tree.py"};
    if (extents) args.push_back("--extents");
    // On a busy machine the accessibility bus can miss a lookup; a reader
    // would simply ask again.
    auto run = testing::runProcess("/usr/bin/python3", args, commandEnvironment());
    for (int again = 0; again < 2 && run.status != 0; ++again) {
      std::this_thread::sleep_for(1s);
      run = testing::runProcess("/usr/bin/python3", args, commandEnvironment());
    }
    EXPECT_EQ(run.status, 0) << run.err;
    if (text) *text = run.out;
    std::vector<Node> nodes;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> fields;
      std::size_t from = line.find_first_not_of(' ');
      for (std::size_t at; (at = line.find(" | ", from)) != std::string::npos; from = at + 3)
        fields.push_back(line.substr(from, at - from));
      fields.push_back(line.substr(from));
      fields.resize(5);
      Node node{fields[0], fields[1], fields[2], fields[3], {}};
      double x = 0, y = 0, w = 0, h = 0;
      if (std::sscanf(fields[4].c_str(), "%lf,%lf,%lf,%lf", &x, &y, &w, &h) == 4) node.extents = {x, y, w, h};
      nodes.push_back(node);
    }
    return nodes;
  }
  std::optional<Node> accessibleNamed(const std::string& role, const std::string& name, bool extents = false) const {
    for (const auto& node : accessibilityTree(nullptr, extents))
      if (node.role == role && node.name == name) return node;
    return std::nullopt;
  }

  // Presses the keys one after another, as a person would.
  void key(const std::string& keys) const {
    std::istringstream each(keys);
    for (std::string k; each >> k;) {
      screen_.xdotool({"/usr/bin/xdotool", "key", k});
      std::this_thread::sleep_for(150ms);
    }
  }
  // The name of the object with keyboard focus.
  std::string focused() const {
    for (const auto& node : accessibilityTree())
      if (node.has("focused")) return node.name;
    return "";
  }
  // Focus moves once GTK has handled the key, which takes a moment on a busy machine.
  void expectFocused(const std::string& name) const {
    std::string now;
    EXPECT_TRUE(testing::waitFor([&] { return (now = focused()) == name; }, 5s))
        << "the focus is on \"" << now << "\", not on \"" << name << "\"";
  }

  // Writes the snapshot with `names` at made-up places, the first selected.
  void savePlaces(const std::vector<std::string>& names) const {
    SharedStore::Snapshot snapshot;
    for (std::size_t i = 0; i < names.size(); ++i)
      snapshot.places.push_back(Place{names[i], std::nullopt, std::string("Testland"), 10.0 + double(i), 20.0, false});
    snapshot.selectedID = snapshot.places.front().id();
    const fs::path file = dir_.path() / "data" / config::appGroup / "shared.json";
    fs::create_directories(file.parent_path());
    testing::writeText(file, SharedStore::encode(snapshot).value());
  }

  // CPU time (user and system) the window has used so far, in clock ticks.
  long cpuTicks() const {
    std::ifstream stat("/proc/" + std::to_string(app_->pid()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) fields >> skip;
    long user = 0, system = 0;
    fields >> user >> system;
    return user + system;
  }

  testing::TempDir dir_;
  testing::Screen screen_;
  testing::LocalServer server_;
  std::unique_ptr<testing::RunningProgram> app_;
  std::string window_;
  gfx::Point origin_;
  gfx::Size size_;
};

std::vector<std::string> ids(const SharedStore::Snapshot& s) {
  std::vector<std::string> out;
  for (const auto& p : s.places) out.push_back(p.id());
  return out;
}

TEST_F(Window, SearchAddSelectUnitAndRemoveWriteTheSnapshot) {
  ASSERT_NO_FATAL_FAILURE(start());
  screen_.xdotool({"/usr/bin/xdotool", "windowfocus", "--sync", window_});
  screen_.xdotool({"/usr/bin/xdotool", "type", "--delay", "30", "Lis"});
  ASSERT_TRUE(testing::waitFor(
      [&] {
        for (const auto& r : server_.requests())
          if (r.path == "/v1/search" && r.query.find("name=Lis&") != std::string::npos) return true;
        return false;
      },
      10s))
      << "the typed text was not searched for";

  // The candidates show: the first one's add button is drawn in ink.
  const gfx::Rect firstAdd = frameOf(state("Lis"), app::Action::add(0));
  const gfx::RGBA ink = V3::ink().resolved(gfx::Appearance::light);
  ASSERT_TRUE(testing::waitFor(
      [&] { return near(testing::pixelAt(capture(), int(firstAdd.x) + 2, int(firstAdd.y) + 2), ink, 8); }, 10s))
      << "no candidates shown";

  click(firstAdd);
  ASSERT_TRUE(snapshotBecomes([](const auto& s) { return ids(s) == std::vector<std::string>{"38.717,-9.133"}; }));

  click(frameOf(state("Lis"), app::Action::add(2)));
  ASSERT_TRUE(snapshotBecomes([](const auto& s) { return s.places.size() == 2; }));
  EXPECT_EQ(ids(*snapshot()), (std::vector<std::string>{"38.717,-9.133", "49.147,0.229"}));
  EXPECT_EQ(snapshot()->selectedID, "38.717,-9.133");  // the first place added

  click(frameOf(state("Lis"), app::Action::select("49.147,0.229")));
  ASSERT_TRUE(snapshotBecomes([](const auto& s) { return s.selectedID == "49.147,0.229"; }));

  click(frameOf(state("Lis"), app::Action::setUnit(TempUnit::fahrenheit)));
  ASSERT_TRUE(snapshotBecomes([](const auto& s) { return s.unit == TempUnit::fahrenheit; }));

  click(frameOf(state("Lis"), app::Action::moveUp("49.147,0.229")));
  ASSERT_TRUE(snapshotBecomes([](const auto& s) {
    return ids(s) == std::vector<std::string>{"49.147,0.229", "38.717,-9.133"};
  }));

  // The removed row leaves an Undo in its place, so Lisbon's row, and its
  // ×, stay where they were: the next click of the pointer removes nothing.
  const gfx::Rect lisbonRemove = frameOf(state("Lis"), app::Action::remove("38.717,-9.133"));
  const auto lisbonBefore = testing::pixelAt(capture(), int(lisbonRemove.midX()), int(lisbonRemove.midY()));
  click(frameOf(state("Lis"), app::Action::remove("49.147,0.229")));
  ASSERT_TRUE(snapshotBecomes([](const auto& s) { return ids(s) == std::vector<std::string>{"38.717,-9.133"}; }));
  EXPECT_EQ(snapshot()->selectedID, "38.717,-9.133");  // the one left takes the selection
  EXPECT_EQ(snapshot()->unit, TempUnit::fahrenheit);

  std::this_thread::sleep_for(300ms);
  const auto lisbonAfter = testing::pixelAt(capture(), int(lisbonRemove.midX()), int(lisbonRemove.midY()));
  EXPECT_EQ(lisbonAfter, lisbonBefore);
  capture().writePNG((shots() / "light.png").string());
}

TEST_F(Window, FollowsTheSnapshotAndAStartHandsOverToTheRunningWindow) {
  ASSERT_NO_FATAL_FAILURE(start());
  const auto run = [&](const std::vector<std::string>& args) {
    return testing::runProcess(BRISEL_APP_E2E_BINARY, args, commandEnvironment());
  };
  ASSERT_EQ(run({"places", "add", "--lat", "48.2", "--lon", "16.4", "--name", "Vienna"}).status, 0);
  ASSERT_EQ(run({"places", "add", "--lat", "35.69", "--lon", "139.69", "--name", "Tokyo"}).status, 0);
  ASSERT_EQ(run({"unit", "fahrenheit"}).status, 0);

  // Within a second the window shows both rows and the °F chip switched on.
  const gfx::RGBA ink = V3::ink().resolved(gfx::Appearance::light);
  const gfx::Rect fahrenheit = frameOf(state(""), app::Action::setUnit(TempUnit::fahrenheit));
  const gfx::Rect tokyo = frameOf(state(""), app::Action::remove("35.690,139.690"));
  EXPECT_TRUE(testing::waitFor(
      [&] {
        const gfx::Image shot = capture();
        return near(testing::pixelAt(shot, int(fahrenheit.x) + 2, int(fahrenheit.y) + 2), ink, 8) &&
               !near(testing::pixelAt(shot, int(tokyo.x) + 2, int(tokyo.y) + 2),
                     V3::desk().resolved(gfx::Appearance::light));
      },
      1500ms));

  // A link opened while the window runs selects the place and reaches the
  // running instance; a second start opens no second window.
  auto open = run({"brisel://place?id=35.690,139.690"});
  EXPECT_EQ(open.status, 0) << open.err;
  EXPECT_EQ(snapshot()->selectedID, "35.690,139.690");
  testing::ChildProcess second(BRISEL_APP_E2E_BINARY, {}, commandEnvironment());
  EXPECT_TRUE(testing::waitFor([&] { return !second.running(); }, 10s)) << "a second window opened";
  EXPECT_EQ(second.wait().status, 0);
  std::string windows = screen_.xdotool({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^Brisel$"});
  EXPECT_EQ(std::count(windows.begin(), windows.end(), '\n'), 1) << windows;
}

TEST_F(Window, TheSkyMovesAndStopsWhenTheWindowIsHidden) {
  // The preview is told from the card by its dark sky, so every hour of this
  // forecast is a night's: with the fixture's own, the test failed whenever
  // the clock stood in one of its daylight hours.
  platform::json::Value night = forecastFromYesterday();
  for (auto& hour : night["hourly"]["is_day"]) hour = 0;
  night["current"]["is_day"] = 0;
  serveForecast(night);
  ASSERT_NO_FATAL_FAILURE(start());
  // The sky moves in the window the user works in.
  screen_.xdotool({"/usr/bin/xdotool", "windowfocus", "--sync", window_});
  const gfx::Rect now = [&] {
    app::WindowState s = state("");
    const ui::LaidOutNode tree =
        ui::layout(app::windowContent(s, nullptr, size_.width), {0, 0, size_.width, size_.height});
    gfx::Rect r = *app::previewSlot(tree, "now");
    return gfx::Rect{origin_.x + r.x, origin_.y + r.y, r.width, r.height};
  }();
  auto crop = [&](const gfx::Image& shot) {
    const auto bytes = shot.rgbaBytes();
    std::vector<std::uint8_t> out;
    for (int y = int(now.y); y < int(now.y + now.height) && y < shot.pixelHeight(); ++y) {
      const auto row = bytes.begin() + (std::ptrdiff_t(y) * shot.pixelWidth() + int(now.x)) * 4;
      out.insert(out.end(), row, row + std::ptrdiff_t(now.width) * 4);
    }
    return out;
  };
  // The preview is drawn once the forecast is in: a dark sky.
  ASSERT_TRUE(testing::waitFor(
      [&] {
        const auto pixels = crop(capture());
        return !pixels.empty() && pixels[pixels.size() / 2] < 128;
      },
      10s));
  const auto first = crop(capture());
  EXPECT_TRUE(testing::waitFor([&] { return crop(capture()) != first; }, 3s)) << "the preview's sky stands still";

  // Hidden (an unmapped window is an iconified one to X), it stops drawing:
  // once the server has unmapped it, a second of the program's CPU time.
  screen_.xdotool({"/usr/bin/xdotool", "windowunmap", window_});
  ASSERT_TRUE(testing::waitFor([&] { return capture().isEmpty(); }, 5s)) << "the window was not unmapped";
  const long before = cpuTicks();
  std::this_thread::sleep_for(1s);
  EXPECT_LE(cpuTicks() - before, 1) << "the hidden window kept working";

  screen_.xdotool({"/usr/bin/xdotool", "windowmap", window_});
  ASSERT_TRUE(testing::waitFor([&] { return !capture().isEmpty(); }, 5s));
  screen_.xdotool({"/usr/bin/xdotool", "windowfocus", "--sync", window_});
  const auto shown = crop(capture());
  EXPECT_TRUE(testing::waitFor([&] { return crop(capture()) != shown; }, 3s)) << "the sky did not start again";

  // Another window active (the About dialog, opened over D-Bus as any
  // program may): the sky stands still and the program rests.
  ASSERT_EQ(activate("about").status, 0);
  ASSERT_FALSE(screen_.findWindow("About Brisel", 5s).empty());
  std::this_thread::sleep_for(500ms);
  const auto inactive = crop(capture());
  const long resting = cpuTicks();
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(crop(capture()), inactive) << "the sky moved in an inactive window";
  EXPECT_LE(cpuTicks() - resting, 1) << "the inactive window kept working";
}

// What a screen reader finds: every card, control and preview with its
// role, a name that says what it does, and its state; and the tree follows
// the list when another program changes it.
TEST_F(Window, TheAccessibilityTreeNamesEveryControlWithItsState) {
  savePlaces({"Tokyo", "Lima"});
  ASSERT_NO_FATAL_FAILURE(start(accessible()));
  struct Expected {
    std::string role, name, state;
  };
  const std::vector<Expected> expected = {
      {"panel", "Saved places", ""},
      {"push button", "Refresh the forecasts", ""},
      {"list item", "Tokyo, Testland", "selected"},
      {"push button", "Move Tokyo down", ""},
      {"push button", "Remove Tokyo", ""},
      {"list item", "Lima, Testland", ""},
      {"push button", "Move Lima up", ""},
      {"push button", "Remove Lima", ""},
      {"radio button", "Celsius", "checked"},
      {"radio button", "Fahrenheit", ""},
      {"panel", "Search results", ""},
      {"panel", "Preview", ""},
      {"radio button", "Medium Now widget", "checked"},
      {"radio button", "Large Now widget", ""},
      {"image", "Now widget, Medium", ""},
      {"image", "Cities widget, Medium", ""},
      {"entry", "Search places", ""},
      {"push button", "About Brisel", ""},
  };
  std::string dump;
  // The previews describe what they show once the forecast is in.
  ASSERT_TRUE(testing::waitFor(
      [&] {
        auto now = accessibleNamed("image", "Now widget, Medium");
        return now && now->description.rfind("Tokyo, ", 0) == 0 &&
               now->description.find(" degrees, ") != std::string::npos;
      },
      20s));
  const auto tree = accessibilityTree(&dump);
  std::ofstream((shots() / "accessibility-tree.txt").string()) << dump;
  for (const auto& e : expected) {
    const auto found =
        std::find_if(tree.begin(), tree.end(), [&](const Node& n) { return n.role == e.role && n.name == e.name; });
    ASSERT_NE(found, tree.end()) << e.role << " " << e.name << "\n" << dump;
    EXPECT_TRUE(found->has("focusable") || e.role == "panel") << e.name;
    for (const char* state : {"selected", "checked"})
      EXPECT_EQ(found->has(state), e.state == state) << e.name << " " << state;
  }
  // Move-up of the first and move-down of the last place do not exist.
  for (const char* absent : {"Move Tokyo up", "Move Lima down"})
    EXPECT_FALSE(accessibleNamed("push button", absent)) << absent;

  const auto run = [&](const std::vector<std::string>& args) {
    return testing::runProcess(BRISEL_APP_E2E_BINARY, args, commandEnvironment());
  };
  ASSERT_EQ(run({"places", "add", "--lat", "48.2", "--lon", "16.4", "--name", "Vienna"}).status, 0);
  ASSERT_EQ(run({"unit", "fahrenheit"}).status, 0);
  EXPECT_TRUE(testing::waitFor([&] { return accessibleNamed("push button", "Remove Vienna").has_value(); }, 5s));
  EXPECT_TRUE(accessibleNamed("push button", "Move Lima down"));
  EXPECT_TRUE(accessibleNamed("radio button", "Fahrenheit")->has("checked"));
  EXPECT_FALSE(accessibleNamed("radio button", "Celsius")->has("checked"));
  std::ofstream((shots() / "accessibility-tree-after-change.txt").string()) << [&] {
    std::string text;
    accessibilityTree(&text);
    return text;
  }();
}

// Someone who uses only the keyboard adds, selects, moves, switches the
// unit, removes and undoes; the file says so after every step.
TEST_F(Window, AKeyboardAloneAddsSelectsMovesSwitchesRemovesAndUndoes) {
  savePlaces({"Vienna"});
  ASSERT_NO_FATAL_FAILURE(start(accessible()));
  screen_.xdotool({"/usr/bin/xdotool", "windowfocus", "--sync", window_});
  const std::string vienna = snapshot()->places[0].id(), lisbon = "38.717,-9.133";
  int step = 0;
  auto shot = [&](const std::string& name) {
    capture().writePNG((shots() / ("keyboard-" + std::to_string(++step) + "-" + name + ".png")).string());
  };

  key("ctrl+f");
  screen_.xdotool({"/usr/bin/xdotool", "type", "--delay", "40", "Lis"});
  ASSERT_TRUE(
      testing::waitFor([&] { return accessibleNamed("push button", "Add Lisbon, Portugal").has_value(); }, 10s));
  shot("search");
  key("Return");  // the first result
  ASSERT_TRUE(snapshotBecomes([&](const auto& s) { return ids(s) == std::vector<std::string>{vienna, lisbon}; }));
  shot("added");

  // Past the About button and the refresh button to the first place, and
  // down the list to Lisbon.
  key("Tab Tab Tab Down");
  expectFocused("Lisbon, Portugal");
  key("Return");
  ASSERT_TRUE(snapshotBecomes([&](const auto& s) { return s.selectedID == lisbon; })) << focused();
  shot("selected");
  key("alt+Up");
  ASSERT_TRUE(snapshotBecomes([&](const auto& s) { return ids(s) == std::vector<std::string>{lisbon, vienna}; }));
  expectFocused("Lisbon, Portugal");  // the place keeps the focus as it moves
  shot("moved-up");
  // Lisbon's two buttons, Vienna's row and two buttons, °C, °F.
  key("Tab Tab Tab Tab Tab Tab Tab");
  expectFocused("Fahrenheit");
  key("space");
  ASSERT_TRUE(snapshotBecomes([](const auto& s) { return s.unit == TempUnit::fahrenheit; })) << focused();
  shot("fahrenheit");
  key("shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab");
  expectFocused("Lisbon, Portugal");
  key("Delete");
  ASSERT_TRUE(snapshotBecomes([&](const auto& s) { return ids(s) == std::vector<std::string>{vienna}; })) << focused();
  shot("removed");
  // Focus went to the Undo where the row stood.
  expectFocused("Undo removing Lisbon");
  key("Return");
  ASSERT_TRUE(snapshotBecomes([&](const auto& s) { return ids(s) == std::vector<std::string>{lisbon, vienna}; }));
  EXPECT_EQ(snapshot()->selectedID, lisbon);
  shot("undone");
  // Down from the search field enters the results (Lisbon is saved: its
  // row has nothing to add); Escape clears the search.
  key("ctrl+f Down");
  expectFocused("Add Lisburn, United Kingdom");
  key("ctrl+f Escape");
  EXPECT_TRUE(testing::waitFor([&] { return !accessibleNamed("push button", "Add Lisburn, United Kingdom"); }, 5s));
  // Ctrl+Q quits.
  key("ctrl+q");
  EXPECT_EQ(app_->waitForExit(5s), 0);
}

// Thirteen places in a small window: the last place and the unit chips
// are reached by the wheel and by the keyboard.
TEST_F(Window, ThirteenPlacesInASmallWindowScrollIntoReach) {
  std::vector<std::string> names;
  for (const char* name : {"Aachen", "Bergen", "Cork", "Dover", "Essen", "Faro", "Graz", "Hull", "Ilmenau", "Jena",
                           "Kiel", "Lund", "Mainz"})
    names.push_back(name);
  savePlaces(names);
  ASSERT_NO_FATAL_FAILURE(start(accessible()));
  screen_.xdotool({"/usr/bin/xdotool", "windowsize", "--sync", window_, "400", "600"});
  const std::string window = window_;
  auto geometry = screen_.xdotool({"/usr/bin/xdotool", "getwindowgeometry", window});
  ASSERT_TRUE(testing::waitFor([&] { return capture().pixelWidth() == 400; }, 5s)) << geometry;
  ASSERT_TRUE(testing::waitFor([&] { return findContent(); }, 5s));
  const gfx::Rect visible{origin_.x, origin_.y, size_.width, size_.height};
  auto onScreen = [&](const gfx::Rect& r) {
    auto at = screen_.xdotool({"/usr/bin/xdotool", "getwindowgeometry", "--shell", window});
    int x = 0, y = 0;
    std::sscanf(at.substr(at.find("X=")).c_str(), "X=%d\nY=%d", &x, &y);
    return r.width > 0 && r.y >= y + visible.y && r.maxY() <= y + visible.maxY();
  };

  // Out of sight at first; the wheel brings the °F chip and Mainz in.
  auto chip = accessibleNamed("radio button", "Fahrenheit", true);
  ASSERT_TRUE(chip);
  EXPECT_FALSE(onScreen(chip->extents));
  screen_.xdotool({"/usr/bin/xdotool", "mousemove", "--window", window, "200", "300"});
  for (int i = 0; i < 40 && !onScreen(chip->extents); ++i) {
    screen_.xdotool({"/usr/bin/xdotool", "click", "5"});
    std::this_thread::sleep_for(100ms);
    chip = accessibleNamed("radio button", "Fahrenheit", true);
  }
  ASSERT_TRUE(onScreen(chip->extents)) << "the wheel did not bring the unit chips into sight";
  screen_.xdotool({"/usr/bin/xdotool", "mousemove", std::to_string(int(chip->extents.midX())),
                   std::to_string(int(chip->extents.midY())), "click", "1"});
  ASSERT_TRUE(snapshotBecomes([](const auto& s) { return s.unit == TempUnit::fahrenheit; }));
  capture().writePNG((shots() / "scrolled-by-wheel.png").string());

  // Back to the top by the wheel, then down the list by the keyboard: the
  // window scrolls to the focused place.
  for (int i = 0; i < 40; ++i) screen_.xdotool({"/usr/bin/xdotool", "click", "4"});
  screen_.xdotool({"/usr/bin/xdotool", "windowfocus", "--sync", window});
  key("ctrl+f Tab Tab Tab");
  ASSERT_TRUE(testing::waitFor([&] { return accessibleNamed("list item", "Aachen, Testland")->has("focused"); }, 5s))
      << focused();
  for (int i = 0; i < 12; ++i) key("Down");
  ASSERT_TRUE(testing::waitFor(
      [&] {
        auto mainz = accessibleNamed("list item", "Mainz, Testland");
        return mainz && mainz->has("focused");
      },
      5s))
      << focused();
  EXPECT_TRUE(
      testing::waitFor([&] { return onScreen(accessibleNamed("list item", "Mainz, Testland", true)->extents); }, 5s))
      << "the focused place is out of sight";
  key("Return");
  ASSERT_TRUE(snapshotBecomes([&](const auto& s) { return s.selectedID == s.places.back().id(); }));
  capture().writePNG((shots() / "scrolled-by-keyboard.png").string());
}

// The forecast service comes back after the window opened: the window
// fetches again by itself on its short test interval.
TEST_F(Window, AForecastServiceThatComesBackIsPickedUpWithoutAClick) {
  savePlaces({"Tokyo"});
  server_.on("/v1/forecast", Reply(404, ""));
  ASSERT_NO_FATAL_FAILURE(start(accessible({"BRISEL_REFRESH_SECONDS=2"})));
  auto status = [&] {
    auto card = accessibleNamed("panel", "Saved places");
    return card ? card->description : std::string();
  };
  ASSERT_TRUE(testing::waitFor(
      [&] { return status().find("Forecast unavailable: the service answered with status 404") != std::string::npos; },
      20s))
      << status();
  serveForecast(forecastFromYesterday());
  EXPECT_TRUE(testing::waitFor([&] { return status().find("Updated") != std::string::npos; }, 60s)) << status();
}

// A snapshot that cannot be read: the window says where it is, and its
// Reset keeps the file as a backup and starts from a valid empty list.
TEST_F(Window, ABrokenSnapshotIsResetFromTheWindow) {
  const fs::path file = dir_.path() / "data" / config::appGroup / "shared.json";
  fs::create_directories(file.parent_path());
  testing::writeText(file, "{not json");
  ASSERT_NO_FATAL_FAILURE(start());
  app::WindowState s;
  s.snapshotError = "unreadable";
  s.snapshotPath = file.string();
  click(frameOf(s, app::Action::reset()));
  ASSERT_TRUE(snapshotBecomes([](const auto& snap) { return snap.places.empty(); }));
  int backups = 0;
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    if (entry.path().filename().string().rfind("shared.json.broken-", 0) == 0) {
      ++backups;
      EXPECT_EQ(testing::readText(entry.path()), "{not json");
    }
  EXPECT_EQ(backups, 1);

  // The same actions over D-Bus, typed: a unit that is none does nothing.
  EXPECT_EQ(activate("unit", "'kelvin'").status, 0);
  EXPECT_EQ(activate("unit", "'fahrenheit'").status, 0);
  ASSERT_TRUE(snapshotBecomes([](const auto& snap) { return snap.unit == TempUnit::fahrenheit; }));
  EXPECT_NE(activate("unit", "uint32 1").status, 0) << "a parameter of the wrong type is refused";
}

// The window shrinks to fit a 360×600 screen at any scale: its content
// scrolls rather than holding the window at its natural size.
TEST_F(Window, ShrinksToASmallScreenAtEveryScale) {
  for (int scale : {1, 2}) {
    ASSERT_NO_FATAL_FAILURE(start({"GDK_SCALE=" + std::to_string(scale)}));
    screen_.xdotool({"/usr/bin/xdotool", "windowsize", "--sync", window_, "100", "100"});
    std::this_thread::sleep_for(500ms);
    const std::string geometry = screen_.xdotool({"/usr/bin/xdotool", "getwindowgeometry", "--shell", window_});
    int width = 0, height = 0;
    std::sscanf(geometry.substr(geometry.find("WIDTH=")).c_str(), "WIDTH=%d\nHEIGHT=%d", &width, &height);
    EXPECT_GT(width, 0) << geometry;
    EXPECT_LE(width, 360 * scale) << "scale " << scale;
    EXPECT_LE(height, 600 * scale) << "scale " << scale;
    app_.reset();
  }
}

// The window follows GTK's dark preference (every other test finds the
// light desk colour); the picture is kept to be looked at.
TEST_F(Window, TakesTheDarkAppearanceFromGtk) {
  ASSERT_NO_FATAL_FAILURE(start({"GTK_THEME=Adwaita:dark"}, gfx::Appearance::dark));
  capture().writePNG((shots() / "dark.png").string());
}

// The desktop host's instance lock held by this process, as a running host
// holds it: placing a widget then starts no host of its own, which would
// need a window manager to keep its widgets under the window.
class StandInHost {
 public:
  explicit StandInHost(const fs::path& lock) : fd_(::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    const std::string pid = std::to_string(::getpid());
    EXPECT_EQ(::pwrite(fd_, pid.data(), pid.size(), 0), ssize_t(pid.size()));
  }
  ~StandInHost() { ::close(fd_); }
  StandInHost(const StandInHost&) = delete;
  StandInHost& operator=(const StandInHost&) = delete;

 private:
  int fd_;
};

TEST_F(Window, AddToDesktopPlacesTheWidgetShownAndTheListTakesItOffAgain) {
  savePlaces({"Vienna"});
  StandInHost host(dir_.path() / "runtime" / "brisel-desktop.lock");
  ASSERT_NO_FATAL_FAILURE(start(accessible()));
  const fs::path record = dir_.path() / "config" / "brisel" / "widgets.json";
  const fs::path autostart =
      dir_.path() / "config" / "autostart" / (std::string(BRISEL_APP_ID_FOR_TESTS) + "-desktop.desktop");
  auto placed = [&] {
    std::vector<std::string> out;
    try {
      if (fs::exists(record))
        for (const auto& w : wk::decodePlacements(testing::readText(record)).widgets)
          out.push_back(w.kind + "/" + app::familyName(w.family));
    } catch (...) {
      out = {"(unreadable)"};  // caught while being replaced
    }
    return out;
  };
  auto becomes = [&](const std::vector<std::string>& expected) {
    return testing::waitFor([&] { return placed() == expected; }, 10s);
  };

  // The pointer on the button under the Now preview: the medium widget the
  // preview shows goes on the desktop.
  app::WindowState shown = state("");
  click(frameOf(shown, app::Action::addToDesktop("now", ui::WidgetFamily::systemMedium)));
  ASSERT_TRUE(becomes({"now/medium"})) << testing::readText(record);
  EXPECT_TRUE(fs::exists(autostart));
  // The small size chosen: the same button places a small one.
  click(frameOf(shown, app::Action::size(ui::WidgetFamily::systemSmall)));
  shown.nowFamily = ui::WidgetFamily::systemSmall;
  ASSERT_TRUE(testing::waitFor(
      [&] { return accessibleNamed("push button", "Add the small Now widget to the desktop").has_value(); }, 5s));
  click(frameOf(shown, app::Action::addToDesktop("now", ui::WidgetFamily::systemSmall)));
  ASSERT_TRUE(becomes({"now/medium", "now/small"}));
  // The action over D-Bus, with a widget and size; one the widget does not
  // come in places nothing, a parameter of another type is refused.
  EXPECT_EQ(activate("add-to-desktop", "('cities', 'small')").status, 0);
  EXPECT_EQ(activate("add-to-desktop", "('cities', 'large')").status, 0);
  EXPECT_NE(activate("add-to-desktop", "'cities'").status, 0);
  ASSERT_TRUE(becomes({"now/medium", "now/small", "cities/large"}));

  // Each placed widget is listed with a button that says what it removes.
  for (const char* name :
       {"Remove the medium Now widget from the desktop", "Remove the small Now widget from the desktop",
        "Remove the large Cities widget from the desktop"})
    EXPECT_TRUE(testing::waitFor([&] { return accessibleNamed("push button", name).has_value(); }, 5s)) << name;
  capture().writePNG((shots() / "on-the-desktop.png").string());

  // The command line takes one off: the list follows the record.
  const auto run = testing::runProcess(BRISEL_APP_E2E_BINARY, {"widgets", "remove", "1"}, commandEnvironment());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(testing::waitFor(
      [&] { return !accessibleNamed("push button", "Remove the medium Now widget from the desktop"); }, 5s));
  // The pointer on the list's first × takes off the small Now widget; a
  // position past the list's end takes nothing off.
  shown.desktop = wk::decodePlacements(testing::readText(record)).widgets;
  click(frameOf(shown, app::Action::removeWidget(0)));
  ASSERT_TRUE(becomes({"cities/large"}));
  EXPECT_EQ(activate("remove-widget", "uint32 7").status, 0);
  // From the keyboard: back from the search field to the list's ×;
  // with it gone, focus goes to the button that places a widget again.
  EXPECT_TRUE(testing::waitFor(
      [&] { return !accessibleNamed("push button", "Remove the small Now widget from the desktop"); }, 5s));
  screen_.xdotool({"/usr/bin/xdotool", "windowfocus", "--sync", window_});
  key("ctrl+f");
  for (int i = 0; i < 12 && focused() != "Remove the large Cities widget from the desktop"; ++i) key("shift+Tab");
  ASSERT_EQ(focused(), "Remove the large Cities widget from the desktop");
  key("Return");
  ASSERT_TRUE(becomes({}));
  EXPECT_TRUE(testing::waitFor([&] { return focused() == "Add the small Now widget to the desktop"; }, 5s))
      << focused();
  EXPECT_EQ(wk::decodePlacements(testing::readText(record)).widgets.size(), 0u);
  EXPECT_FALSE(fs::exists(autostart));
  EXPECT_TRUE(testing::waitFor([&] { return accessibleNamed("panel", "On the desktop").has_value(); }, 5s));
  // The forecasts' credit stands under the cards, read out as a line of its own.
  EXPECT_TRUE(accessibleNamed("label", "Weather data by Open-Meteo.com"));
  screen_.xdotool({"/usr/bin/xdotool", "mousemove", "--window", window_, "400", "400", "click", "--repeat", "10", "5"});
  std::this_thread::sleep_for(500ms);
  capture().writePNG((shots() / "credit-footer.png").string());
}

}  // namespace
}  // namespace brisel
