// brisel-app's window, end to end: the real program on a private X server,
// driven by real X input (xdotool) against a local search and forecast
// server, checked through the snapshot file it writes and screenshots.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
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
    server_.on("/v1/forecast", Reply(200, forecastFromYesterday().dump()));
    fs::create_directories(dir_.path() / "runtime");
    ::chmod((dir_.path() / "runtime").c_str(), 0700);
    fs::create_directories(shots());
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
    env.insert(env.end(), extra.begin(), extra.end());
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
  // the window lays out `s`.
  gfx::Rect frameOf(const app::WindowState& s, const std::string& action) const {
    const ui::LaidOutNode tree = ui::layout(app::windowContent(s), {0, 0, size_.width, size_.height});
    for (const auto* node : tree.find([&](const ui::LaidOutNode& n) {
           return n.attributes.contains("action") && n.attributes["action"] == action;
         }))
      return {origin_.x + node->frame.x, origin_.y + node->frame.y, node->frame.width, node->frame.height};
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
  const gfx::Rect firstAdd = frameOf(state("Lis"), "add:0");
  const gfx::RGBA ink = V3::ink().resolved(gfx::Appearance::light);
  ASSERT_TRUE(testing::waitFor(
      [&] { return near(testing::pixelAt(capture(), int(firstAdd.x) + 2, int(firstAdd.y) + 2), ink, 8); }, 10s))
      << "no candidates shown";

  click(firstAdd);
  ASSERT_TRUE(snapshotBecomes([](const auto& s) { return ids(s) == std::vector<std::string>{"38.717,-9.133"}; }));

  click(frameOf(state("Lis"), "add:2"));
  ASSERT_TRUE(snapshotBecomes([](const auto& s) { return s.places.size() == 2; }));
  EXPECT_EQ(ids(*snapshot()), (std::vector<std::string>{"38.717,-9.133", "49.147,0.229"}));
  EXPECT_EQ(snapshot()->selectedID, "38.717,-9.133");  // the first place added

  click(frameOf(state("Lis"), "select:49.147,0.229"));
  ASSERT_TRUE(snapshotBecomes([](const auto& s) { return s.selectedID == "49.147,0.229"; }));

  click(frameOf(state("Lis"), "unit:fahrenheit"));
  ASSERT_TRUE(snapshotBecomes([](const auto& s) { return s.unit == TempUnit::fahrenheit; }));

  click(frameOf(state("Lis"), "up:49.147,0.229"));
  ASSERT_TRUE(snapshotBecomes([](const auto& s) {
    return ids(s) == std::vector<std::string>{"49.147,0.229", "38.717,-9.133"};
  }));

  // Lisbon's row moves up into the removed one's place, and a single row
  // has no arrows: where the removed row's down arrow was turns blank.
  const gfx::Rect lastRemove = frameOf(state("Lis"), "down:49.147,0.229");
  click(frameOf(state("Lis"), "remove:49.147,0.229"));
  ASSERT_TRUE(snapshotBecomes([](const auto& s) { return ids(s) == std::vector<std::string>{"38.717,-9.133"}; }));
  EXPECT_EQ(snapshot()->selectedID, "38.717,-9.133");  // the one left takes the selection
  EXPECT_EQ(snapshot()->unit, TempUnit::fahrenheit);

  EXPECT_TRUE(testing::waitFor(
      [&] {
        const auto p = testing::pixelAt(capture(), int(lastRemove.midX()), int(lastRemove.midY()));
        return !near(p, V3::ink().resolved(gfx::Appearance::light), 60);
      },
      5s));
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
  const gfx::Rect fahrenheit = frameOf(state(""), "unit:fahrenheit");
  const gfx::Rect tokyo = frameOf(state(""), "remove:35.690,139.690");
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
  server_.on("/v1/forecast", Reply(200, night.dump()));
  ASSERT_NO_FATAL_FAILURE(start());
  const gfx::Rect now = [&] {
    app::WindowState s = state("");
    const ui::LaidOutNode tree = ui::layout(app::windowContent(s), {0, 0, size_.width, size_.height});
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
  const auto shown = crop(capture());
  EXPECT_TRUE(testing::waitFor([&] { return crop(capture()) != shown; }, 3s)) << "the sky did not start again";
}

// The window follows GTK's dark preference (every other test finds the
// light desk colour); the picture is kept to be looked at.
TEST_F(Window, TakesTheDarkAppearanceFromGtk) {
  ASSERT_NO_FATAL_FAILURE(start({"GTK_THEME=Adwaita:dark"}, gfx::Appearance::dark));
  capture().writePNG((shots() / "dark.png").string());
}

}  // namespace
}  // namespace brisel
