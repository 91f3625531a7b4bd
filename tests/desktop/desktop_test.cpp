// The desktop widgets, end to end: `brisel-app desktop` on a private X
// server under a real window manager (openbox), at scale 2 so its pixels
// line up with `brisel render`'s, against a local forecast server; driven
// by xdotool, checked through xprop, screenshots and the files it writes.
#include <gtest/gtest.h>

#include <cairo.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <tuple>

#include "brisel/config.hpp"
#include "platform/foundation/clock.hpp"
#include "platform/foundation/json.hpp"
#include "platform/foundation/time.hpp"
#include "service/fixtures.hpp"
#include "store/shared_store.hpp"
#include "support/local_server.hpp"
#include "support/pixels.hpp"
#include "support/process.hpp"
#include "support/running_program.hpp"
#include "support/support.hpp"
#include "window/screen.hpp"

namespace brisel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Reply;
using Args = std::vector<std::string>;

constexpr int kScale = 2;
const char* kVienna = "48.200,16.370";
const char* kInnsbruck = "47.270,11.400";

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

// The picture a PNG holds, as RGB rows (its alpha dropped: the widgets'
// insides are opaque).
std::vector<std::uint8_t> readPNG(const fs::path& file, int& width, int& height) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
  std::vector<std::uint8_t> rgb;
  width = height = 0;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    width = cairo_image_surface_get_width(surface);
    height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
        rgb.insert(rgb.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
      }
  }
  cairo_surface_destroy(surface);
  return rgb;
}

// Where the widgets' pictures go when they differ, to be looked at after a run.
fs::path shots() { return fs::path(BRISEL_BUILD_DIR) / "desktop-shots"; }

platform::json::Value forecastFromYesterday() {
  auto day = platform::DateFormatter::fixedPattern("yyyy-MM-dd", platform::TimeZone::gmt(), platform::Locale::posix());
  return testing::forecastBody(240, 10, day->string(platform::Clock::now() - 86400.0));
}

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every place asked for gets the same forecast: one object, or an array
    // of them for a request of several places, as the service answers.
    server_.on("/v1/forecast", [this, body = forecastFromYesterday()](const testing::RecordedRequest& request) {
      return failing_ ? Reply(500, "{}") : Reply(200, testing::answerFor(testing::placesAsked(request.query), body));
    });
    fs::create_directories(dir_.path() / "runtime");
    ::chmod((dir_.path() / "runtime").c_str(), 0700);
    windowManager_ = std::make_unique<testing::RunningProgram>(Args{"/usr/bin/openbox"}, environment());
    ASSERT_TRUE(testing::waitFor(
        [&] {
          return xprop({"-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos;
        },
        20s))
        << "openbox did not start";
    ok({"places", "add", "--lat", "48.2", "--lon", "16.37", "--name", "Vienna"});
    ok({"places", "add", "--lat", "47.27", "--lon", "11.4", "--name", "Innsbruck"});
  }

  void TearDown() override {
    // A host that `widgets add` started is no child of ours.
    if (!host_)
      if (auto pid = lockedPid()) ::kill(*pid, SIGTERM);
  }

  std::vector<std::string> environment() const {
    std::vector<std::string> env;
    for (const auto& [name, value] : variables()) env.push_back(name + "=" + value);
    return env;
  }
  std::map<std::string, std::string> variables() const {
    return {{"PATH", std::getenv("PATH")},
            {"HOME", dir_.path().string()},
            {"XDG_DATA_HOME", (dir_.path() / "data").string()},
            {"XDG_CACHE_HOME", (dir_.path() / "cache").string()},
            {"XDG_CONFIG_HOME", (dir_.path() / "config").string()},
            {"XDG_RUNTIME_DIR", (dir_.path() / "runtime").string()},
            {"DISPLAY", screen_.display()},
            {"DBUS_SESSION_BUS_ADDRESS", screen_.bus()},
            {"GDK_BACKEND", "x11"},
            {"GDK_SCALE", std::to_string(kScale)},
            {"GSK_RENDERER", "cairo"},
            {"NO_AT_BRIDGE", "1"},
            {"GTK_A11Y", "none"},
            {"TZ", "UTC"},
            {"LANG", "C.UTF-8"},
            {testing::kServiceURLVariable, server_.baseURL()}};
  }

  testing::ProcessResult app(const Args& args) const {
    return testing::runProcess(BRISEL_APP_E2E_BINARY, args, variables());
  }
  void ok(const Args& args) const {
    auto run = app(args);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  std::string xprop(const Args& args) const {
    Args all{"/usr/bin/xprop"};
    all.insert(all.end(), args.begin(), args.end());
    return screen_.xdotool(all);
  }

  void startHost() {
    host_ = std::make_unique<testing::RunningProgram>(Args{BRISEL_APP_E2E_BINARY, "desktop"}, environment());
    lines_.clear();
    read_.clear();
  }
  std::optional<pid_t> lockedPid() const {
    const fs::path lock = dir_.path() / "runtime" / "brisel-desktop.lock";
    if (!fs::exists(lock)) return std::nullopt;
    int pid = std::atoi(testing::readText(lock).c_str());
    if (pid <= 0 || ::kill(pid, 0) != 0) return std::nullopt;
    return pid;
  }
  // The next entry the host shows for widget `id`, as it logs it.
  std::optional<platform::json::Value> nextShown(int id, std::chrono::milliseconds timeout) {
    const std::string prefix = "widget " + std::to_string(id) + " (";
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (std::size_t& i = read_[id];; ++i) {
      while (i >= lines_.size()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        auto line = left.count() > 0 ? host_->readLine(left) : std::nullopt;
        if (!line) return std::nullopt;
        lines_.push_back(*line);
      }
      if (lines_[i].rfind(prefix, 0) == 0) {
        ++i;
        return platform::json::parse(lines_[i - 1].substr(lines_[i - 1].find('{')));
      }
    }
  }
  // Lines the host printed, and how far each widget's were read.
  std::vector<std::string> lines_;
  std::map<int, std::size_t> read_;

  std::string widgetWindow(int id) const { return screen_.findWindow("Brisel widget " + std::to_string(id), 20s); }
  Geometry geometry(const std::string& window) const {
    std::istringstream out(screen_.xdotool({"/usr/bin/xdotool", "getwindowgeometry", "--shell", window}));
    Geometry g;
    for (std::string line; std::getline(out, line);) {
      auto value = [&](const char* key) { return std::atoi(line.substr(std::string(key).size()).c_str()); };
      if (line.rfind("X=", 0) == 0) g.x = value("X=");
      if (line.rfind("Y=", 0) == 0) g.y = value("Y=");
      if (line.rfind("WIDTH=", 0) == 0) g.width = value("WIDTH=");
      if (line.rfind("HEIGHT=", 0) == 0) g.height = value("HEIGHT=");
    }
    return g;
  }
  fs::path widgetsFile() const { return dir_.path() / "config" / "brisel" / "widgets.json"; }
  platform::json::Value placements() const {
    return platform::json::parse(testing::readText(widgetsFile()))["widgets"];
  }
  std::optional<SharedStore::Snapshot> snapshot() const {
    try {
      return SharedStore::decode(testing::readText(dir_.path() / "data" / config::appGroup / "shared.json"));
    } catch (...) {
      return std::nullopt;
    }
  }

  // `brisel render`'s first entry of the widget in the family, into a folder of its own.
  fs::path render(const std::string& widget, const std::string& family) const {
    const fs::path out = dir_.path() / ("render-" + std::to_string(renders_++));
    auto run = testing::runProcess(
        BRISEL_E2E_BINARY, {"render", "--out", out.string(), "--widget", widget, "--family", family}, variables());
    EXPECT_EQ(run.status, 0) << run.err;
    return out / widget / family / "entry-0.png";
  }

  // How many pixels inside the window's rounded corners differ from the
  // picture by more than a few levels in some channel, of how many.
  std::pair<int, int> differences(const std::string& window, const fs::path& png) const {
    int width = 0, height = 0;
    const auto expected = readPNG(png, width, height);
    const gfx::Image shot = screen_.capture(window);
    if (shot.pixelWidth() != width || shot.pixelHeight() != height) return {-1, 0};
    const auto bytes = shot.rgbaBytes();
    const int inset = 24 * kScale;  // past the corners' radius
    int differing = 0, all = 0;
    for (int y = inset; y < height - inset; ++y)
      for (int x = inset; x < width - inset; ++x) {
        ++all;
        for (int c = 0; c < 3; ++c)
          if (std::abs(int(bytes[(std::size_t(y) * width + x) * 4 + c]) -
                       int(expected[(std::size_t(y) * width + x) * 3 + c])) > 4) {
            ++differing;
            break;
          }
      }
    return {differing, all};
  }
  // Whether the window shows `widget` as `brisel render` draws it now; the
  // render is made again once, should a minute have turned in between. The
  // host may still be drawing its first entry on a busy machine, so each
  // render is compared for a while.
  bool showsAsRendered(const std::string& window, const std::string& widget, const std::string& family) const {
    int differing = 0, all = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
      const fs::path png = render(widget, family);
      if (testing::waitFor(
              [&] {
                std::tie(differing, all) = differences(window, png);
                return differing >= 0 && differing * 1000 <= all;
              },
              5s))
        return true;
    }
    fs::create_directories(shots());
    screen_.capture(window).writePNG((shots() / (widget + "-" + family + ".png")).string());
    ADD_FAILURE() << widget << ": " << differing << " of " << all << " pixels differ";
    return false;
  }

  void click(int x, int y) const {
    screen_.xdotool({"/usr/bin/xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  }

  testing::TempDir dir_;
  testing::Screen screen_;
  testing::LocalServer server_;
  std::atomic<bool> failing_ = false;
  std::unique_ptr<testing::RunningProgram> windowManager_;
  std::unique_ptr<testing::RunningProgram> host_;
  mutable int renders_ = 0;
};

TEST_F(Desktop, PlacedWidgetsShowWhereAndAsTheyWerePlaced) {
  // No host runs yet: placing the first widget starts one.
  // The screen is 640 × 480 points: a widget placed past its edge is moved
  // back onto it.
  ok({"widgets", "add", "now", "--family", "small", "--at", "600,400"});
  ok({"widgets", "add", "cities", "--family", "large", "--at", "20,20"});
  const std::string now = widgetWindow(1), cities = widgetWindow(2);
  ASSERT_FALSE(now.empty());
  ASSERT_FALSE(cities.empty());
  EXPECT_TRUE(lockedPid().has_value()) << "the host holds its lock";

  const struct {
    std::string window;
    Geometry expected;
  } cases[] = {{now, {470 * kScale, 310 * kScale, 170 * kScale, 170 * kScale}},
               {cities, {20 * kScale, 20 * kScale, 364 * kScale, 382 * kScale}}};
  for (const auto& c : cases) {
    ASSERT_TRUE(testing::waitFor(
        [&] {
          auto g = geometry(c.window);
          return g.x == c.expected.x && g.y == c.expected.y && g.width == c.expected.width &&
                 g.height == c.expected.height;
        },
        10s))
        << c.window << " at " << geometry(c.window).x << "," << geometry(c.window).y;
  }
  // A widget kept for a monitor that is gone shows on the one there is.
  auto file = platform::json::parse(testing::readText(widgetsFile()));
  file["widgets"].push_back(
      {{"id", 3}, {"kind", "now"}, {"family", "small"}, {"monitor", "HDMI-9"}, {"x", 400}, {"y", 20}});
  testing::writeText(widgetsFile(), file.dump());
  const std::string elsewhere = widgetWindow(3);
  ASSERT_FALSE(elsewhere.empty()) << "the running host did not follow the record";
  EXPECT_TRUE(testing::waitFor([&] { return geometry(elsewhere).x == 400 * kScale; }, 5s));
  EXPECT_EQ(geometry(elsewhere).y, 20 * kScale);

  ASSERT_TRUE(testing::waitFor([&] { return !screen_.capture(now).isEmpty(); }, 10s));
  EXPECT_TRUE(showsAsRendered(now, "now", "small"));
  EXPECT_TRUE(showsAsRendered(cities, "cities", "large"));

  // A second start leaves the widgets to the running host.
  auto second = app({"desktop"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.out.find("already run"), std::string::npos) << second.out;
}

TEST_F(Desktop, ACitiesRowSelectsItsPlaceAndADragMovesAWidgetForGood) {
  startHost();
  ok({"widgets", "add", "cities", "--family", "medium", "--at", "20,20"});
  ok({"widgets", "add", "now", "--family", "medium", "--at", "20,240"});
  const std::string cities = widgetWindow(1), now = widgetWindow(2);
  ASSERT_FALSE(cities.empty());
  ASSERT_FALSE(now.empty());
  ASSERT_TRUE(nextShown(1, 20s));
  ASSERT_TRUE(nextShown(2, 20s));
  ASSERT_EQ(snapshot()->selectedID, kVienna);

  // The Innsbruck row, where the laid-out tree of the same entry puts it.
  const fs::path png = render("cities", "medium");
  auto tree = platform::json::parse(testing::readText(fs::path(png).replace_extension(".tree.json")));
  std::optional<platform::json::Value> frame;
  std::function<void(const platform::json::Value&)> walk = [&](const platform::json::Value& n) {
    if (n.is_object() && n.value("type", "") == "link" && n.value("url", "").find(kInnsbruck) != std::string::npos)
      frame = n["frame"];
    if (n.is_structured())
      for (const auto& child : n) walk(child);
  };
  walk(tree);
  ASSERT_TRUE(frame) << "no row for Innsbruck";
  const Geometry g = geometry(cities);
  click(g.x + int(((*frame)[0].get<double>() + (*frame)[2].get<double>() / 2) * kScale),
        g.y + int(((*frame)[1].get<double>() + (*frame)[3].get<double>() / 2) * kScale));
  ASSERT_TRUE(testing::waitFor([&] { return snapshot() && snapshot()->selectedID == kInnsbruck; }, 2s))
      << "the row did not select its place";
  auto shown = nextShown(2, 2s);
  ASSERT_TRUE(shown) << "the Now widget did not follow within 2 s";
  EXPECT_EQ((*shown)["cities"][0]["name"], "Innsbruck");

  // A press that moves drags: by (+60, +40) points.
  const Geometry before = geometry(now);
  const int x = before.x + 100, y = before.y + 100;
  screen_.xdotool({"/usr/bin/xdotool", "mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"});
  for (int step = 1; step <= 4; ++step) {
    screen_.xdotool({"/usr/bin/xdotool", "mousemove", std::to_string(x + step * 30), std::to_string(y + step * 20)});
    std::this_thread::sleep_for(50ms);
  }
  screen_.xdotool({"/usr/bin/xdotool", "mouseup", "1"});
  ASSERT_TRUE(testing::waitFor([&] { return placements()[1]["x"] == 80 && placements()[1]["y"] == 280; }, 5s))
      << testing::readText(widgetsFile());
  EXPECT_EQ(geometry(now).x, before.x + 120);
  EXPECT_EQ(placements()[1]["monitor"], "screen") << "kept for Xvfb's one monitor, by its connector";
  EXPECT_EQ(snapshot()->selectedID, kInnsbruck) << "a drag is no click";

  host_->signal(SIGTERM);
  EXPECT_EQ(host_->waitForExit(5s), 0);
  startHost();
  const std::string again = widgetWindow(2);
  ASSERT_FALSE(again.empty());
  EXPECT_TRUE(
      testing::waitFor([&] { return geometry(again).x == 80 * kScale && geometry(again).y == 280 * kScale; }, 10s));
}

TEST_F(Desktop, WidgetsStayBelowOnEveryWorkspaceAndOutOfTheTaskbar) {
  startHost();
  ok({"widgets", "add", "now", "--family", "small", "--at", "10,10"});
  const std::string widget = widgetWindow(1);
  ASSERT_FALSE(widget.empty());
  ASSERT_TRUE(testing::waitFor(
      [&] {
        return xprop({"-id", widget, "_NET_WM_STATE"}).find("_NET_WM_STATE_BELOW") != std::string::npos;
      },
      5s));
  const std::string state =
      xprop({"-id", widget, "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_DESKTOP", "WM_HINTS"});
  for (const char* expected :
       {"_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_BELOW",
        "_NET_WM_DESKTOP(CARDINAL) = 4294967295", "accepts input or input focus: False"})
    EXPECT_NE(state.find(expected), std::string::npos) << expected << " in\n" << state;

  // A normal window opened later, over the widget, stays above it, even
  // when the widget is asked to the top.
  testing::RunningProgram other(Args{"/usr/bin/xmessage", "-geometry", "+0+0", "a normal window"}, environment());
  const std::string normal = screen_.findWindow("xmessage", 10s);
  ASSERT_FALSE(normal.empty());
  screen_.xdotool({"/usr/bin/xdotool", "windowraise", widget});
  auto stacking = [&] {
    std::string list = xprop({"-root", "_NET_CLIENT_LIST_STACKING"});
    std::ostringstream hex;
    auto at = [&](const std::string& id) {
      std::ostringstream h;
      h << "0x" << std::hex << std::stoul(id);
      return list.find(h.str());
    };
    return std::pair{at(widget), at(normal)};
  };
  ASSERT_TRUE(testing::waitFor(
      [&] {
        auto [w, n] = stacking();
        return w != std::string::npos && n != std::string::npos;
      },
      5s));
  std::this_thread::sleep_for(200ms);
  auto [w, n] = stacking();
  EXPECT_LT(w, n) << "the widget is listed above the normal window (bottom to top)";
}

TEST_F(Desktop, OnlyAnAnimatedWidgetThatCanBeSeenDrawsNewFrames) {
  startHost();
  ok({"widgets", "add", "now", "--family", "small", "--at", "20,20"});
  ok({"widgets", "add", "now", "--family", "small", "--at", "220,20", "--animate"});
  const std::string still = widgetWindow(1), live = widgetWindow(2);
  ASSERT_FALSE(still.empty());
  ASSERT_FALSE(live.empty());
  ASSERT_TRUE(nextShown(1, 20s));
  ASSERT_TRUE(nextShown(2, 20s));
  auto moves = [&](const std::string& window) {
    const gfx::Image before = screen_.capture(window);
    std::this_thread::sleep_for(400ms);
    return testing::difference(before, screen_.capture(window)).pixels > 0;
  };
  ASSERT_TRUE(testing::waitFor([&] { return moves(live); }, 5s)) << "the animated sky stands still";
  EXPECT_FALSE(moves(still));

  // Under a window that hides it whole the sky stops (it is checked once a second).
  testing::RunningProgram cover(Args{"/usr/bin/xmessage", "-geometry", "1280x960+0+0", "cover"}, environment());
  ASSERT_FALSE(screen_.findWindow("xmessage", 10s).empty());
  EXPECT_TRUE(testing::waitFor([&] { return !moves(live); }, 5s)) << "frames go on under a covering window";
}

TEST_F(Desktop, FollowsTheSnapshotAndTheNetworkAndRefusesABrokenRecord) {
  startHost();
  ok({"widgets", "add", "now", "--family", "medium", "--at", "20,20"});
  auto first = nextShown(1, 20s);
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)["unit"], "celsius");
  EXPECT_EQ((*first)["cities"][0]["stale"], false);

  ok({"unit", "fahrenheit"});
  auto changed = nextShown(1, 1500ms);
  ASSERT_TRUE(changed) << "no new entry within a second of the snapshot's change";
  EXPECT_EQ((*changed)["unit"], "fahrenheit");

  // Offline, and the shared cache gone as when its forecasts are older than
  // 15 minutes: the last good forecast stays, marked stale.
  failing_ = true;
  fs::remove_all(dir_.path() / "cache" / "brisel" / "forecasts");
  ok({"unit", "celsius"});
  auto offline = nextShown(1, 5s);
  ASSERT_TRUE(offline);
  EXPECT_EQ((*offline)["cities"][0]["forecast"], true);
  EXPECT_EQ((*offline)["cities"][0]["stale"], true);

  // A record that does not decode is left as it is; the widget stays.
  const std::string broken = "{\"widgets\": [";
  testing::writeText(widgetsFile(), broken);
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(testing::readText(widgetsFile()), broken);
  EXPECT_FALSE(widgetWindow(1).empty());
  auto add = app({"widgets", "add", "cities"});
  EXPECT_EQ(add.status, 1);
  EXPECT_NE(add.err.find(widgetsFile().string()), std::string::npos) << add.err;
  EXPECT_EQ(testing::readText(widgetsFile()), broken);
  host_->signal(SIGINT);
  EXPECT_EQ(host_->waitForExit(5s), 0);
}

}  // namespace
}  // namespace brisel
