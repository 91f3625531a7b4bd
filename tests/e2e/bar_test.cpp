// End-to-end: `brisel bar` against the local forecast server, read line by
// line as a status bar reads it.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "end_to_end.hpp"

namespace brisel {
namespace {

using namespace e2e;
using namespace std::chrono_literals;

const char* kNowArg = "--now=2026-12-16T10:20:00Z";

// The place a waybar line is about: the tooltip's first line.
std::string placeOf(const Value& line) {
  auto tooltip = line["tooltip"].get<std::string>();
  return tooltip.substr(0, tooltip.find('\n'));
}

class BarEndToEnd : public EndToEnd {
 protected:
  std::unique_ptr<testing::RunningProgram> startBar(std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"bar", kNowArg});
    return start(args);
  }
  // The next line as JSON; fails the test when none comes within `within`.
  Value nextLine(testing::RunningProgram& bar, std::chrono::milliseconds within = 20s) {
    auto line = bar.readLine(within);
    if (!line) {
      ADD_FAILURE() << "no line within " << within.count() << " ms";
      return Value::object();
    }
    return platform::json::parse(*line);
  }
  // The line the bar prints at start, before any fetch has answered: the
  // place without a forecast. Then the first line with what was fetched.
  Value afterTheFirstLine(testing::RunningProgram& bar) {
    auto first = bar.readLine(5s);
    if (!first) {
      ADD_FAILURE() << "no first line within 5 s";
      return Value::object();
    }
    EXPECT_NE(first->find("unavailable"), std::string::npos) << *first;
    return nextLine(bar);
  }
  void stopsCleanly(testing::RunningProgram& bar) {
    bar.signal(SIGTERM);
    EXPECT_EQ(bar.waitForExit(10s), 0);
    EXPECT_FALSE(bar.readLine(100ms)) << "nothing after the stop";
  }
};

TEST_F(BarEndToEnd, OnceGivesTheWaybarLineOfTheSelectedPlace) {
  serveForecasts();
  Place rock{"Rock & <Roll>", std::nullopt, std::nullopt, 47.2692, 11.4041, false};
  writeSnapshot({places(1)[0], rock}, rock.id());
  auto run = brisel({"bar", "--once", kNowArg});
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_EQ(run.output.back(), '\n');
  ASSERT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line: " << run.output;
  auto line = platform::json::parse(run.output);
  // The fixture at 10:00 UTC (11:00 in Innsbruck): -8.9 °C, code 2 by day, 11 % chance.
  EXPECT_EQ(line["text"], "⛅ -9°");
  EXPECT_EQ(line["alt"], "partlyCloudy");
  EXPECT_EQ(line["class"], Value::parse(R"(["partlyCloudy","day"])"));
  EXPECT_EQ(line["percentage"], 11);
  EXPECT_EQ(placeOf(line), "Rock &amp; &lt;Roll&gt;");
  EXPECT_NE(line["tooltip"].get<std::string>().find("\nPartly cloudy\n"), std::string::npos) << line["tooltip"];
  EXPECT_EQ(server_->requests().size(), 1u);  // the Now widget's one place
}

TEST_F(BarEndToEnd, StaleAfterTheServerStartsFailingThenStopsCleanlyOnSigterm) {
  serveForecasts();
  replaceSnapshot(places(2), std::nullopt);
  auto bar = startBar();
  auto fresh = afterTheFirstLine(*bar);
  EXPECT_EQ(fresh["class"], Value::parse(R"(["partlyCloudy","day"])"));
  EXPECT_EQ(placeOf(fresh), "P1");

  server_->on("/v1/forecast", Reply{503, ""});
  // The cache gone, as when the forecast is more than 15 minutes old.
  std::filesystem::remove_all(cache() / "brisel" / "forecasts");
  replaceSnapshot(places(2), std::nullopt);  // the same places: a reload, and it fails
  auto stale = nextLine(*bar);
  EXPECT_EQ(stale["class"], Value::parse(R"(["partlyCloudy","day","stale"])"));
  EXPECT_EQ(stale["text"], fresh["text"]);  // the forecast fetched before
  auto tooltip = stale["tooltip"].get<std::string>();
  EXPECT_NE(tooltip.find("\nas of 10:20\u202fAM\nWeather data by Open-Meteo.com"), std::string::npos) << tooltip;
  EXPECT_NE(tooltip.find("\nForecast unavailable: the service answered with status 503\n"), std::string::npos)
      << tooltip;
  stopsCleanly(*bar);
}

TEST_F(BarEndToEnd, UnavailableWhenNothingWasEverFetched) {
  server_->on("/v1/forecast", Reply{500, ""});
  replaceSnapshot(places(1), std::nullopt);
  auto bar = startBar();
  auto line = afterTheFirstLine(*bar);
  EXPECT_EQ(line["class"], Value::parse(R"(["unavailable"])"));
  EXPECT_EQ(line["alt"], "unavailable");
  EXPECT_EQ(line["tooltip"],
            "P1\nWaiting for the sky…\nForecast unavailable: the service answered with status 500\n"
            "Weather data by Open-Meteo.com");
  stopsCleanly(*bar);
}

// The long-lived bar hands over to the lean program beside the widget
// program: same arguments (so `pkill -f 'brisel bar'` finds it), no drawing
// library mapped.
TEST_F(BarEndToEnd, RunsInTheLeanProgramWithItsArgumentsKept) {
  serveForecasts();
  replaceSnapshot(places(1), std::nullopt);
  auto bar = startBar({"--format", "text"});
  bar->readLine(20s);
  const auto proc = std::filesystem::path("/proc") / std::to_string(bar->pid());
  EXPECT_EQ(std::filesystem::read_symlink(proc / "exe").filename(), "brisel_e2e-bar");
  std::string cmdline = testing::readText(proc / "cmdline");
  std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
  EXPECT_EQ(cmdline, std::string(BRISEL_E2E_BINARY) + " bar " + kNowArg + " --format text ");
  const std::string maps = testing::readText(proc / "maps");
  for (const char* library : {"libcairo", "libpango", "libglib"})
    EXPECT_EQ(maps.find(library), std::string::npos) << library << " is mapped";
  stopsCleanly(*bar);
}

TEST_F(BarEndToEnd, Sigusr1StepsThroughTheSavedPlacesWithoutTouchingTheSnapshot) {
  serveForecasts();
  auto three = places(3);
  replaceSnapshot(three, three[1].id());
  auto snapshot = data() / config::appGroup / "shared.json";
  std::string before = testing::readText(snapshot);
  struct stat statBefore {};
  stat(snapshot.c_str(), &statBefore);

  auto bar = startBar();
  EXPECT_EQ(placeOf(afterTheFirstLine(*bar)), "P2");
  for (const char* next : {"P3", "P1", "P2"}) {
    bar->signal(SIGUSR1);
    EXPECT_EQ(placeOf(nextLine(*bar)), next);
  }
  bar->signal(SIGUSR1);
  EXPECT_EQ(placeOf(nextLine(*bar)), "P3");
  EXPECT_EQ(testing::readText(snapshot), before);
  struct stat statAfter {};
  stat(snapshot.c_str(), &statAfter);
  EXPECT_EQ(statAfter.st_ino, statBefore.st_ino);

  // A place selected in the host application since wins again.
  replaceSnapshot(three, three[0].id());
  EXPECT_EQ(placeOf(nextLine(*bar)), "P1");
  stopsCleanly(*bar);
}

TEST_F(BarEndToEnd, ReloadsWithinASecondOfTheSnapshotBeingReplaced) {
  serveForecasts();
  // Not even the data folder exists yet: the fallback place.
  auto bar = startBar({"--format", "text"});
  EXPECT_EQ(bar->readLine(5s).value_or("<none>"), "☁ — Innsbruck");
  auto first = bar->readLine(20s);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, "⛅ -9° Innsbruck");

  auto some = places(3);
  for (int selected : {2, 0}) {
    replaceSnapshot(some, some[selected].id());
    auto line = bar->readLine(1s);
    ASSERT_TRUE(line) << "no new line within a second of the replacement";
    EXPECT_EQ(*line, "⛅ -9° " + some[selected].name);
  }
  // A snapshot that goes away shows the fallback place again.
  std::filesystem::remove(data() / config::appGroup / "shared.json");
  EXPECT_EQ(bar->readLine(1s).value_or("<none>"), "⛅ -9° Innsbruck");
  stopsCleanly(*bar);
}

// A real client: i3blocks runs the block's command and writes i3bar's protocol.
TEST_F(BarEndToEnd, I3blocksShowsTheBlock) {
  const auto i3blocksProgram = testing::findOnPath("i3blocks");
  if (!i3blocksProgram) FAIL() << "i3blocks is not installed (scripts/install-deps.sh installs it)";
  serveForecasts();
  replaceSnapshot(places(1), std::nullopt);
  auto config = dir_.path() / "i3blocks.conf";
  testing::writeText(config, "[weather]\ncommand=" BRISEL_E2E_BINARY " bar --format i3blocks --once " +
                                 std::string(kNowArg) + "\nformat=json\ninterval=once\n");
  testing::RunningProgram i3blocks({*i3blocksProgram, "-c", config.string()},
                                   {"XDG_DATA_HOME=" + data().string(), "TZ=UTC", "LANG=en_US.UTF-8",
                                    "HOME=" + dir_.path().string(), "PATH=/usr/bin:/bin", serviceVariable()});
  auto header = i3blocks.readLine(10s);
  ASSERT_TRUE(header);
  EXPECT_EQ(platform::json::parse(*header)["version"], 1);
  auto line = i3blocks.readLineContaining("\"name\":\"weather\"", 20s);
  ASSERT_TRUE(line) << "i3blocks printed no status line with the block";
  // Each status line after the first is ",[ blocks ]".
  auto blocks = platform::json::parse(line->substr(line->find('[')));
  Value weather;
  for (const auto& block : blocks)
    if (block.value("name", "") == "weather") weather = block;
  EXPECT_EQ(weather["full_text"], "⛅ -9° P1");
  EXPECT_EQ(weather["short_text"], "⛅ -9°");
  EXPECT_FALSE(weather.contains("color"));  // a fresh forecast keeps the bar's colour
}

}  // namespace
}  // namespace brisel
