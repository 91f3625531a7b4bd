// End-to-end: what the forecast service sees of the programs. A counting
// server stands in for it; the programs find it through config.toml or the
// test builds' variable.
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "end_to_end.hpp"

namespace brisel {
namespace {

using namespace e2e;
using namespace std::chrono_literals;
using testing::CountingService;

// Fixes the programs' clock, so expected results such as "partlyCloudy" or -9° do not depend on
// when the test runs.
const char* kNowArg = "--now=2026-12-16T10:20:00Z";

// Adds to the shared fixture what these tests need around a run: altered environment variables, a
// settings file with a chosen mode, and a search through whatever a run left on disk.
class ServiceEndToEnd : public EndToEnd {
 protected:
  // The program with `changes` on top of the usual environment.
  ProgramRun runWith(const std::string& program, const Args& args, std::map<std::string, std::string> changes) {
    // A copy, so the changes hold for this run alone; assigning by name replaces a variable that
    // is already set.
    auto env = environment();
    for (auto& [name, value] : changes) env[name] = value;
    // Standard error is merged into the output, so checks on it cover warnings and error lines
    // too.
    auto run = testing::runProcess(program, args, env, testing::Output::merged);
    return {run.status, run.out};
  }
  void writeConfig(const std::string& text, mode_t mode = 0600) {
    const auto file = config() / "brisel" / "config.toml";
    // The mode is set after writing because chmod ignores the umask and also changes a file left
    // by an earlier call, whose mode a plain rewrite would keep.
    testing::writeText(file, text);
    ::chmod(file.c_str(), mode);
  }
  // Every file the programs left under `root`, by name and content.
  bool anyFileHolds(const std::filesystem::path& root, const std::string& text) {
    // Iterating over a folder that does not exist would throw; a folder that was never made holds
    // nothing.
    if (!std::filesystem::exists(root)) return false;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      // Names count as well as contents, so text that ended up in a file or folder name is found
      // too.
      if (e.path().string().find(text) != std::string::npos) return true;
      if (e.is_regular_file() && testing::readText(e.path()).find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(ServiceEndToEnd, EachPlaceIsFetchedOnceForEveryProgramWithinFifteenMinutes) {
  // Like the real service, the server works on one request at a time.
  CountingService service(*server_, CountingService::everyPlace, 150ms);
  writeSnapshot(places(6), std::nullopt);
  auto run = render();
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(cities("cities"), (std::vector<std::string>{"P1:yes", "P2:yes", "P3:yes", "P4:yes", "P5:yes", "P6:yes"}));
  EXPECT_EQ(cities("now"), std::vector<std::string>{"P1:yes"});
  // Both widgets show P1, yet the place count must stay at six. One or two requests are accepted,
  // since the places may come together or split between the widgets.
  EXPECT_LE(service.requests(), 2);
  EXPECT_EQ(service.places(), 6);
  // The first render may take one or two requests, so later checks count from this number and not
  // from a fixed one.
  const int afterFirst = service.requests();

  // A second render straight after must show the same rows from the cache, leaving the request
  // count where it was.
  ASSERT_EQ(render().status, 0);
  EXPECT_EQ(cities("cities"), (std::vector<std::string>{"P1:yes", "P2:yes", "P3:yes", "P4:yes", "P5:yes", "P6:yes"}));
  EXPECT_EQ(service.requests(), afterFirst);

  // A status bar run on an interval, from nothing.
  std::filesystem::remove_all(cache());
  // With the cache gone the first of the ten runs has to fetch; the other nine must live on what
  // it stored, so the count rises by exactly one.
  for (int i = 0; i < 10; ++i) {
    auto bar = brisel({"bar", "--once", kNowArg});
    ASSERT_EQ(bar.status, 0) << bar.output;
    EXPECT_EQ(platform::json::parse(bar.output)["alt"], "partlyCloudy") << i;
  }
  EXPECT_EQ(service.requests(), afterFirst + 1);
  EXPECT_EQ(service.mostAtOnce(), 1);
}

TEST_F(ServiceEndToEnd, ARefusedSecondRequestIsRetriedAfterRetryAfter) {
  // The first request is held until a second one comes beside it; that one
  // is refused as the service refuses clients with too many at once.
  std::mutex mutex;
  std::condition_variable arrived;
  // Both counters are guarded by the mutex, because the handler has to run for two requests at the
  // same time.
  int inFlight = 0, refused = 0;
  server_->on("/v1/forecast", [&](const testing::RecordedRequest& r) {
    std::unique_lock lock(mutex);
    // The first request finds 0 in flight, raises it to 1 and waits. The second finds 1, is
    // refused and wakes the first, which brings the count back to 0. The retry then finds 0 and
    // passes straight through, as refused is already above 0.
    if (inFlight > 0) {
      ++refused;
      arrived.notify_all();
      return Reply{429, R"({"error":true,"reason":"Too many concurrent requests"})"}.withHeader("Retry-After", "1");
    }
    ++inFlight;
    // Waiting releases the lock, which is what lets the second request in. The limit of five
    // seconds keeps the test from hanging if none comes; refused then stays 0 and the check
    // further down fails.
    arrived.wait_for(lock, 5s, [&] { return refused > 0; });
    --inFlight;
    return Reply{200, testing::answerFor(testing::placesAsked(r.query))};
  });
  writeSnapshot(places(3), std::nullopt);
  // Two programs without a cache in common, started together.
  auto env = environment();
  // With a shared cache one program could use the other's answer, and the two requests would not
  // need to meet.
  auto other = env;
  other["XDG_CACHE_HOME"] = (dir_.path() / "other-cache").string();
  const auto otherOut = dir_.path() / "other-out";
  Args args{"render", "--widget", "cities", "--family", "medium", kNowArg};
  Args first = args, second = args;
  // Each program writes to its own folder, so neither result overwrites the other.
  first.insert(first.end(), {"--out", out().string()});
  second.insert(second.end(), {"--out", otherOut.string()});
  // Both are started before either is waited for; waiting in between would keep their requests
  // from overlapping.
  testing::ChildProcess a(BRISEL_E2E_BINARY, first, env, testing::Output::merged);
  testing::ChildProcess b(BRISEL_E2E_BINARY, second, other, testing::Output::merged);
  auto ra = a.wait(), rb = b.wait();
  ASSERT_EQ(ra.status, 0) << ra.out;
  ASSERT_EQ(rb.status, 0) << rb.out;
  EXPECT_EQ(cities("cities"), (std::vector<std::string>{"P1:yes", "P2:yes", "P3:yes"}));
  auto m = platform::json::parse(testing::readText(otherOut / "cities" / "medium" / "timeline.json"));
  for (const auto& c : m["entries"][0]["cities"]) EXPECT_TRUE(c["forecast"].get<bool>()) << c;
  EXPECT_GE(refused, 1);
  // The retry came after the second asked for.
  auto requests = server_->requests();
  // The three are the held request, the refused one and its retry, so the gap between the last two
  // must be at least the one second named in Retry-After.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_GE(requests[2].received - requests[1].received, 1s);
}

TEST_F(ServiceEndToEnd, ACombinedRequestRefusedWith400IsAskedPlaceByPlace) {
  CountingService service(
      *server_,
      [](const testing::RecordedRequest& r, int) {
        // Only a request for more than one place is refused, so the programs get their forecasts
        // solely by splitting it.
        return testing::placesAsked(r.query) > 1 ? Reply{400, R"({"error":true})"} : CountingService::everyPlace(r, 1);
      },
      50ms);
  writeSnapshot(places(6), std::nullopt);
  auto run = render({"--widget", "cities", "--family", "medium"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(cities("cities"), (std::vector<std::string>{"P1:yes", "P2:yes", "P3:yes", "P4:yes", "P5:yes", "P6:yes"}));
  // One combined request for six places, refused, and then one for each place: 1 + 6 = 7, sent one
  // after the other.
  EXPECT_EQ(service.requests(), 7);
  EXPECT_EQ(service.mostAtOnce(), 1);
}

TEST_F(ServiceEndToEnd, TheSettingsNameTheServerAndTheKeyGoesOnlyIntoAHeader) {
  // Distinctive enough that finding it in any output or file means the key itself got there.
  const std::string key = "k3y-7f0e9d8c-never-shown";
  serveForecasts();
  // The variable points nowhere: only the settings find the server.
  writeConfig("# Brisel\nforecast_url = \"" + server_->url("/v1/forecast") + "\"\napi_key = \"" + key + "\"\n");
  const std::map<std::string, std::string> nowhere{{testing::kServiceURLVariable, "http://127.0.0.1:9"}};
  writeSnapshot(places(2), std::nullopt);
  auto run = runWith(BRISEL_E2E_BINARY, {"render", "--out", out().string(), kNowArg, "--family", "medium"}, nowhere);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(cities("cities"), (std::vector<std::string>{"P1:yes", "P2:yes"}));
  // Without this the bar could answer from the render's cache and send no request whose headers
  // can be checked.
  std::filesystem::remove_all(cache());
  auto bar = runWith(BRISEL_E2E_BINARY, {"bar", "--once", kNowArg, "--format", "i3blocks"}, nowhere);
  ASSERT_EQ(bar.status, 0) << bar.output;

  auto requests = server_->requests();
  ASSERT_FALSE(requests.empty());
  for (const auto& r : requests) {
    // Stays empty when the header is missing, so the comparison fails for an absent key as well as
    // for a wrong one.
    std::optional<std::string> sent;
    for (const auto& [name, value] : r.headers)
      if (name == "x-api-key") sent = value;
    EXPECT_EQ(sent, key);
    EXPECT_EQ(r.query.find(key), std::string::npos);
  }
  EXPECT_EQ(run.output.find(key), std::string::npos) << run.output;
  EXPECT_EQ(bar.output.find(key), std::string::npos) << bar.output;
  // The config folder is left out of the search, since the key is meant to be there.
  EXPECT_FALSE(anyFileHolds(cache(), key));
  EXPECT_FALSE(anyFileHolds(out(), key));
  EXPECT_FALSE(anyFileHolds(data(), key));
}

TEST_F(ServiceEndToEnd, ABadSettingsFileStopsTheProgramAndStaysAsItWas) {
  serveForecasts();
  const auto file = config() / "brisel" / "config.toml";
  struct Case {
    const char* text;
    const char* where;
  } cases[] = {
      {"forecast_url = \"https://a.example/v1/forecast\"\napi_key = \"unterminated\n", ":2: "},
      {"\n\nforecast-url = \"https://a.example/v1/forecast\"\n", ":3: unknown setting forecast-url"},
      {"search_url = 8080\n", ":1: search_url must be a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    writeConfig(c.text);
    for (const Args& args : {Args{"render", "--out", out().string(), kNowArg}, Args{"bar", "--once", kNowArg}}) {
      auto run = brisel(args);
      EXPECT_EQ(run.status, 1) << args[0];
      EXPECT_NE(run.output.find(file.string() + c.where), std::string::npos) << run.output;
      // The message may name the place of the error but must not repeat the value, which here
      // stands where a key would.
      EXPECT_EQ(run.output.find("unterminated"), std::string::npos) << run.output;
    }
    auto app = runWith(BRISEL_APP_E2E_BINARY, {"places"}, {});
    EXPECT_EQ(app.status, 1) << app.output;
    EXPECT_NE(app.output.find(file.string() + c.where), std::string::npos) << app.output;
    EXPECT_EQ(testing::readText(file), c.text);
  }
  // The server was ready to answer, so zero requests shows that the programs stopped before
  // fetching.
  EXPECT_EQ(server_->requests().size(), 0u);
}

TEST_F(ServiceEndToEnd, AKeyOthersCanReadDrawsOneWarningLine) {
  serveForecasts();
  writeSnapshot(places(1), std::nullopt);
  // Mode 0644 lets the group and all others read the file, which is what draws the warning.
  writeConfig("api_key = \"abc\"\n", 0644);
  // The bar hands over to its lean program, which reads the settings once.
  auto run = runWith(BRISEL_E2E_BINARY, {"bar", "--once", kNowArg, "--format", "text"}, {});
  ASSERT_EQ(run.status, 0) << run.output;
  // The whole output is compared, so a second warning line would fail the test just as a missing
  // one would.
  EXPECT_EQ(run.output,
            "brisel: warning: " + (config() / "brisel" / "config.toml").string() +
                " holds an API key and can be read by other users; make it private with chmod 600\n⛅ -9° P1\n");
  // The same key in a private file: only the bar's own line may remain.
  writeConfig("api_key = \"abc\"\n", 0600);
  EXPECT_EQ(brisel({"bar", "--once", kNowArg, "--format", "text"}).output, "⛅ -9° P1\n");
}

TEST_F(ServiceEndToEnd, ABrokenCacheEntryIsFetchedAgainAndReplaced) {
  CountingService service(*server_);
  writeSnapshot(places(1), std::nullopt);
  ASSERT_EQ(render({"--widget", "now", "--family", "small"}).status, 0);
  ASSERT_EQ(service.requests(), 1);
  std::vector<std::filesystem::path> entries;
  for (const auto& e : std::filesystem::directory_iterator(cache() / "brisel" / "forecasts"))
    if (e.path().extension() == ".json") entries.push_back(e.path());
  ASSERT_EQ(entries.size(), 1u);
  const std::string good = testing::readText(entries[0]);
  // Half of the entry is cut off, leaving a file that exists under the right name but is
  // incomplete.
  testing::writeText(entries[0], good.substr(0, good.size() / 2));

  ASSERT_EQ(render({"--widget", "now", "--family", "small"}).status, 0);
  EXPECT_EQ(cities("now", "small"), std::vector<std::string>{"P1:yes"});
  // One request from the first run and one to replace the damaged entry; a usable entry would have
  // kept the count at 1.
  EXPECT_EQ(service.requests(), 2);
  EXPECT_EQ(testing::readText(entries[0]), good);
}

TEST_F(ServiceEndToEnd, TheBarCreditsTheData) {
  auto help = brisel({"bar", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("Weather data by Open-Meteo.com"), std::string::npos) << help.output;
}

}  // namespace
}  // namespace brisel
