#include "bar/bar_command.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "bar/bar_line.hpp"
#include "platform/foundation/clock.hpp"
#include "platform/foundation/files.hpp"
#include "platform/foundation/localization.hpp"
#include "platform/foundation/settings.hpp"
#include "platform/foundation/time.hpp"
#include "store/shared_store.hpp"
#include "widgets/host/live_host.hpp"
#include "widgets/provider.hpp"

namespace brisel::bar {
namespace {

struct Options {
  std::string format = "waybar";
  std::string icons = "emoji";
  bool once = false;
  std::string now;
};

// Which saved place the bar shows: the selected one, until SIGUSR1 steps to
// the next (the snapshot stays as it is). A new selection made in the host
// application since the last step wins again.
class PlaceStepper {
 public:
  std::optional<std::string> preferred() {
    if (preferred_) {
      auto snapshot = SharedStore::load();
      if (!snapshot || snapshot->selectedID != selectedThen_) preferred_.reset();
    }
    return preferred_;
  }

  void step() {
    auto shownID = preferred();
    auto snapshot = SharedStore::load();
    if (!snapshot || snapshot->places.empty()) return;
    const auto& places = snapshot->places;
    auto indexOf = [&](const std::optional<std::string>& id) -> std::optional<std::size_t> {
      auto it = std::find_if(places.begin(), places.end(), [&](const Place& p) { return id && p.id() == *id; });
      if (it == places.end()) return std::nullopt;
      return std::size_t(it - places.begin());
    };
    std::size_t shown = indexOf(shownID).value_or(indexOf(snapshot->selectedID).value_or(0));
    preferred_ = places[(shown + 1) % places.size()].id();
    selectedThen_ = snapshot->selectedID;
  }

 private:
  std::optional<std::string> preferred_;
  std::optional<std::string> selectedThen_;
};

int run(const Options& options) {
  const Format format = *formatFromRaw(options.format);
  const Icons icons = *iconsFromRaw(options.icons);
  std::vector<std::filesystem::path> watched;
  if (auto snapshot = SharedStore::fileURL()) watched.push_back(*snapshot);
  wk::LiveLoop loop(watched, {SIGUSR1});
  if (!options.now.empty()) platform::Clock::startAt(*platform::parseISO8601(options.now));

  // A single line needs no memory: nothing earlier was fetched.
  auto memory = options.once ? nullptr : std::make_shared<ForecastMemory>();
  PlaceStepper places;
  std::string printed;
  int status = 0;
  wk::TimelineFollower<BriselEntry> follower(
      [&](std::function<void(wk::Timeline<BriselEntry>)> done) {
        BriselProvider{false, memory, places.preferred()}.getTimeline(
            wk::TimelineProviderContext{false, wk::WidgetFamily::systemSmall}, std::move(done));
      },
      [&](const BriselEntry& entry) {
        std::string text = line(entry, format, icons);
        if (text != printed) {
          std::cout << text << std::endl;
          printed = std::move(text);
        }
        if (options.once) loop.stop();
      },
      loop.waker());
  // A bar that stays shows its place at once rather than after the fetch,
  // which may wait for a slow server.
  if (!options.once) {
    BriselProvider provider{false, memory, places.preferred()};
    auto snapshot = SharedStore::load();
    std::vector<Place> stored{WidgetDefaults::fallbackPlace()};
    if (snapshot) stored = snapshot->places;
    std::vector<PlaceWeather> shown;
    for (const Place& place : provider.choosePlaces(stored, snapshot ? snapshot->selectedID : std::nullopt))
      shown.push_back(PlaceWeather{place});
    printed =
        line(BriselEntry{platform::Clock::now(), shown, snapshot ? snapshot->unit : TempUnit(TempUnit::celsius), false},
             format, icons);
    std::cout << printed << std::endl;
  }
  follower.onAnswer = [&](bool answered, platform::Date) {
    if (!answered && options.once) {
      std::cerr << "brisel: " << platform::localized("the Now widget gave no timeline") << "\n";
      status = 1;
      loop.stop();
    }
  };
  loop.run({&follower}, [&](int) {
    places.step();
    follower.reloadNow();
  });
  return status;
}

// The bar stays resident for the whole session, so it runs in the lean
// program `<this program>-bar` when one is installed beside this one: the
// same command built without the drawing libraries, which keeps about 5 MB
// of mapped libraries out of its resident memory. The arguments are passed
// on unchanged (argv[0] too), so `pkill -f 'brisel bar'` still finds it.
// Without the lean program, or if it cannot be started, the bar runs here.
void handOffToLeanProgram() {
  auto self = platform::files::runningExecutable();
  if (!self) return;
  std::filesystem::path lean = *self;
  lean += "-bar";
  if (::access(lean.c_str(), X_OK) != 0) return;
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string cmdline{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::vector<std::string> args;
  for (std::size_t start = 0; start < cmdline.size();) {
    std::size_t end = cmdline.find('\0', start);
    if (end == std::string::npos) end = cmdline.size();
    args.push_back(cmdline.substr(start, end - start));
    start = end + 1;
  }
  if (args.empty()) return;
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::cout.flush();
  ::execv(lean.c_str(), argv.data());
}

}  // namespace

wk::Command command(bool handOff) {
  return wk::Command{
      "bar",
      platform::localized(
          "Print the Now widget as a status-bar line (waybar, i3blocks, polybar, terminals), one line per change; "
          "SIGUSR1 shows the next saved place"),
      [handOff](CLI::App& command) -> std::function<int()> {
        auto options = std::make_shared<Options>();
        command.footer(platform::localized(kCredit) + "\n");
        command.add_option("--format", options->format, platform::localized("Line format"))
            ->check(CLI::IsMember({"waybar", "i3blocks", "text"}))
            ->capture_default_str();
        command.add_option("--icons", options->icons, platform::localized("Glyph set for the weather kinds"))
            ->check(CLI::IsMember({"emoji", "nerd", "none"}))
            ->capture_default_str();
        command.add_flag("--once", options->once,
                         platform::localized("Print one line and exit (for bars that run a command on an interval)"));
        command
            .add_option(
                "--now", options->now,
                platform::localized("Treat this ISO 8601 moment as the current time (e.g. 2026-12-16T10:20:00Z)"))
            ->check(
                [](const std::string& text) {
                  return platform::parseISO8601(text) ? std::string()
                                                      : platform::localized("not an ISO 8601 date and time: ") + text;
                },
                "ISO8601");
        return [options, handOff] {
          if (handOff) handOffToLeanProgram();
          platform::settings::loadAtStart();
          return run(*options);
        };
      },
  };
}

}  // namespace brisel::bar
