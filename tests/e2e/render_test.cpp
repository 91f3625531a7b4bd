// End-to-end: render, gallery and watch; the manifests and trees the
// program writes are what the tests check.
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "end_to_end.hpp"

namespace brisel {
namespace {

using namespace e2e;

// A snapshot that is absent, does not parse or names an unknown unit does not fail the run. The
// render shows one built-in place with a real forecast, in celsius, rather than sample data.
TEST_F(EndToEnd, NoUsableSnapshotShowsTheFallbackPlaceLive) {
  serveForecasts();
  // The pass that writes no snapshot has to come first, because a file written by one pass would
  // still be there in the next.
  for (const char* snapshot : {"", "not json", R"({"places":[],"unit":"kelvin"})"}) {
    if (*snapshot) writeSnapshot(snapshot);
    auto run = render({"--widget", "now", "--family", "small"});
    ASSERT_EQ(run.status, 0) << run.output;
    auto m = manifest("now", "small");
    ASSERT_EQ(m["entries"].size(), 7u);
    EXPECT_EQ(m["entries"][0]["unit"], "celsius");
    EXPECT_EQ(m["entries"][0]["isSample"], false);
    // Each string is a place's name and whether its entry carries a forecast, so a "yes" here
    // shows that the fallback place was really fetched.
    EXPECT_EQ(cities("now", "small"), std::vector<std::string>{"Innsbruck:yes"}) << snapshot;
  }
  auto requests = server_->requests();
  ASSERT_FALSE(requests.empty());
  // rfind with position 0 can match only at the very start, so this is a prefix test. The rest of
  // the query is left open.
  EXPECT_EQ(requests[0].query.rfind("latitude=47.2692&longitude=11.4041&", 0), 0u) << requests[0].query;
}

TEST_F(EndToEnd, EntriesAtNowThenTheNextSixTopsOfTheHourAndReloadAfter30Minutes) {
  serveForecasts();
  auto run = render();
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* family : {"small", "medium", "large"}) {
    auto m = manifest("now", family);
    EXPECT_EQ(m["kind"], std::string(config::widgetKindPrefix) + ".now");
    EXPECT_EQ(m["family"], family);
    ASSERT_EQ(m["entries"].size(), 7u);
    EXPECT_EQ(m["entries"][0]["date"], "2026-12-16T10:20:00.000Z");
    // The clock stands at 10:20, so taking off 20 minutes gives 10:00. Entry 1 is then 11:00 and
    // entry 6 is 16:00.
    for (int i = 1; i < 7; ++i) EXPECT_EQ(seconds(m["entries"][i]["date"]), kNow - 20 * 60 + i * 3600.0) << i;
    EXPECT_EQ(seconds(m["reloadAfter"]), kNow + 1800);
    // The manifest gives picture and tree names relative to its own family folder, so they are
    // joined to that folder before the check.
    for (const auto& e : m["entries"]) {
      EXPECT_TRUE(std::filesystem::exists(out() / "now" / family / e["png"].get<std::string>()));
      EXPECT_TRUE(std::filesystem::exists(out() / "now" / family / e["tree"].get<std::string>()));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(out() / "cities" / "small"));  // Cities has no small size
  EXPECT_TRUE(std::filesystem::exists(out() / "cities" / "large" / "timeline.json"));
  EXPECT_NE(run.output.find("next reload"), std::string::npos) << run.output;
}

TEST_F(EndToEnd, SelectionAndCaps) {
  serveForecasts();
  auto abc = places(3);
  // The selected place moves to the front and the others keep their stored order, up to six. With
  // eight stored and P7 selected, Cities shows P7 and then P1 to P5, so P6 and P8 drop out. No
  // selection, or an id that matches no stored place, falls back to the first. A valid but empty
  // list stays empty and does not bring in the fallback place.
  struct Case {
    std::vector<Place> stored;
    std::optional<std::string> selected;
    std::vector<std::string> now, all;
  } cases[] = {
      {abc, abc[2].id(), {"P3:yes"}, {"P3:yes", "P1:yes", "P2:yes"}},
      {abc, std::nullopt, {"P1:yes"}, {"P1:yes", "P2:yes", "P3:yes"}},
      {abc, "1.000,2.000", {"P1:yes"}, {"P1:yes", "P2:yes", "P3:yes"}},
      {places(8), places(8)[6].id(), {"P7:yes"}, {"P7:yes", "P1:yes", "P2:yes", "P3:yes", "P4:yes", "P5:yes"}},
      {{}, std::nullopt, {}, {}},
  };
  for (const auto& c : cases) {
    writeSnapshot(c.stored, c.selected, "fahrenheit");
    auto run = render({"--family", "medium"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(cities("now"), c.now);
    EXPECT_EQ(cities("cities"), c.all);
    // A later entry is checked so that the unit is known to reach more than the first one. This
    // also holds for the empty list, which still gets its entries.
    EXPECT_EQ(manifest("cities", "medium")["entries"][3]["unit"], "fahrenheit");
  }
}

// A failed fetch is not a failed render: the exit status stays 0, all seven entries are written
// and the places keep their names. Only the forecasts are absent, and the reload comes after 900
// seconds instead of 1800. The 500 reply carries a well-formed forecast body, so the status alone
// must be enough to reject it.
TEST_F(EndToEnd, EveryKindOfFailureGivesForecastLessEntriesAndA15MinuteReload) {
  struct Case {
    const char* what;
    Reply reply;
  } cases[] = {
      {"status 500", Reply{500, testing::forecastBody(48, 3).dump()}},
      {"status 204", Reply{204, ""}},
      {"status 404", Reply{404, "{}"}},
      {"garbage", Reply{200, "<html>oops</html>", "text/html"}},
      {"truncated", Reply{200, testing::forecastBody(48, 3).dump().substr(0, 300)}},
  };
  writeSnapshot(places(2), std::nullopt);
  for (const auto& c : cases) {
    server_->on("/v1/forecast", c.reply);
    auto run = render({"--family", "medium"});
    ASSERT_EQ(run.status, 0) << c.what << run.output;
    auto m = manifest("cities", "medium");
    ASSERT_EQ(m["entries"].size(), 7u);
    EXPECT_EQ(cities("cities"), (std::vector<std::string>{"P1:no", "P2:no"})) << c.what;
    EXPECT_EQ(seconds(m["reloadAfter"]), kNow + 900) << c.what;
  }
  // Nothing listening at all.
  server_.reset();
  // Both widgets run here, and Now must degrade in the same way as Cities when the connection
  // itself fails.
  auto run = render({"--family", "medium"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(cities("now"), std::vector<std::string>{"P1:no"});
  EXPECT_EQ(seconds(manifest("now", "medium")["reloadAfter"]), kNow + 900);
}

TEST_F(EndToEnd, OneSuccessIsEnoughFor30Minutes) {
  writeSnapshot(places(3), std::nullopt);
  // Only the second place's element decodes; the others lose only their own.
  const Value broken = {{"timezone", "Europe/Vienna"}};
  server_->on("/v1/forecast", Reply{200, testing::answerWith({broken, testing::forecastBody(48, 3), broken})});
  ASSERT_EQ(render({"--widget", "cities", "--family", "large"}).status, 0);
  EXPECT_EQ(cities("cities", "large"), (std::vector<std::string>{"P1:no", "P2:yes", "P3:no"}));
  // Two of the three places failed, yet the wait is the full 1800 seconds. The short 900-second
  // retry is kept for a timeline with no forecast at all.
  EXPECT_EQ(seconds(manifest("cities", "large")["reloadAfter"]), kNow + 1800);
}

TEST_F(EndToEnd, OneRequestCarriesTheTimelineAndEachAnswerFindsItsPlace) {
  writeSnapshot(places(6), std::nullopt);
  // The elements come back last first, each naming its place; the one for
  // P4 does not decode.
  server_->on("/v1/forecast", [](const testing::RecordedRequest&) {
    Value array = Value::array();
    // The index counts from zero, so i == 3 is P4 and the first element sent, i == 5, is P6.
    // Matching by position would give P6's answer to P1 and put the gap at P3.
    for (int i = 5; i >= 0; --i) {
      Value element = i == 3 ? Value{{"timezone", "UTC"}} : testing::forecastBody(48, 3);
      // The element for index 0 goes out without a location_id, so the reader has to take a
      // missing id as the first place.
      if (i > 0) element["location_id"] = i;
      array.push_back(element);
    }
    return Reply{200, array.dump()};
  });
  auto run = render({"--widget", "cities", "--family", "medium"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(cities("cities"), (std::vector<std::string>{"P1:yes", "P2:yes", "P3:yes", "P4:no", "P5:yes", "P6:yes"}));
  auto requests = server_->requests();
  ASSERT_EQ(requests.size(), 1u);
  // Latitudes and longitudes are two separate lists paired by position, both in stored order: 11.0
  // goes with 21.0 for P1, and 16.0 with 26.0 for P6.
  EXPECT_EQ(
      requests[0].query.rfind("latitude=11.0,12.0,13.0,14.0,15.0,16.0&longitude=21.0,22.0,23.0,24.0,25.0,26.0&", 0), 0u)
      << requests[0].query;
}

TEST_F(EndToEnd, BothWidgetsRenderTogetherAndReportInOrder) {
  // Whichever widget finishes first, the output reads widget by widget, and
  // a picture Cities cannot write fails the run without taking Now's
  // pictures with it. The place both show is fetched once.
  writeSnapshot(places(2), std::nullopt);
  serveForecasts();
  // A directory already standing at the picture's path makes the write fail whatever the user's
  // permissions, even for root.
  const auto blocked = out() / "cities" / "large" / "entry-3.png";
  std::filesystem::create_directories(blocked);
  auto run = render({"--family", "medium", "--family", "large"});
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("entry-3.png"), std::string::npos) << run.output;
  EXPECT_EQ(cities("now", "large"), std::vector<std::string>{"P1:yes"});
  EXPECT_EQ(cities("cities", "medium"), (std::vector<std::string>{"P1:yes", "P2:yes"}));
  // Only the size with the blocked picture loses its manifest; the medium size of the same widget,
  // checked above, keeps its own.
  EXPECT_FALSE(std::filesystem::exists(out() / "cities" / "large" / "timeline.json"));
  const auto nowLarge = run.output.find("now/large:"), citiesMedium = run.output.find("cities/medium:");
  ASSERT_NE(nowLarge, std::string::npos) << run.output;
  ASSERT_NE(citiesMedium, std::string::npos) << run.output;
  // If "now/medium:" were absent, find would give npos, the largest value, and this comparison
  // would fail by itself. The other two positions need their own asserts, since npos on the
  // right-hand side would let a comparison pass.
  EXPECT_LT(run.output.find("now/medium:"), nowLarge) << run.output;
  EXPECT_LT(nowLarge, citiesMedium) << run.output;
  // This counts places asked for, not requests, so it holds however the fetches are grouped. Now
  // needs P1 and Cities needs P1 and P2: sharing gives 2, while fetching for each widget alone
  // would give 3.
  std::size_t asked = 0;
  for (const auto& r : server_->requests()) asked += testing::placesAsked(r.query);
  EXPECT_EQ(asked, 2u);
}

TEST_F(EndToEnd, GalleryNeedsNoNetwork) {
  // The server goes away before the program starts, so a gallery that depended on a fetch could
  // not succeed.
  server_.reset();
  auto run = brisel({"gallery", "--out", out().string(), "--now", "2026-12-16T10:20:00Z"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(std::filesystem::exists(out() / "gallery.png"));
  EXPECT_TRUE(std::filesystem::exists(out() / "cities" / "large" / "vibrant-dark.png"));
  EXPECT_FALSE(std::filesystem::exists(out() / "cities" / "small"));
}

TEST_F(EndToEnd, APictureThatCannotBeWrittenFailsTheRenderAndItsManifest) {
  // Pictures are written while the next entry is drawn; a failure must
  // still end the run with the file's name, and no manifest may list it.
  writeSnapshot(places(1), std::nullopt);
  server_->on("/v1/forecast", [](const testing::RecordedRequest&) {
    return Reply{200, testing::forecastBody(48, 3).dump()};
  });
  const auto blocked = out() / "now" / "medium" / "entry-3.png";
  std::filesystem::create_directories(blocked);
  const auto run = render({"--widget", "now", "--family", "medium"});
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("entry-3.png"), std::string::npos) << run.output;
  // The manifest must not appear unless its pictures were written. Pictures finished before the
  // failure, such as entry-2, stay on disk, so a picture alone does not show that a render
  // completed.
  EXPECT_FALSE(std::filesystem::exists(out() / "now" / "medium" / "timeline.json"));
  EXPECT_TRUE(std::filesystem::exists(out() / "now" / "medium" / "entry-2.png"));
}

TEST_F(EndToEnd, LegibilityLayersAreWrittenBesideThePicturesWhenAsked) {
  serveForecasts();
  // The plain pass must run first: both passes share one output folder, and layers left by the
  // other would make it look as if they had been written unasked.
  for (const bool asked : {false, true}) {
    SCOPED_TRACE(asked);
    Args args{"--widget", "now", "--family", "small"};
    if (asked) args.push_back("--legibility");
    const auto run = render(args);
    ASSERT_EQ(run.status, 0) << run.output;
    for (int i = 0; i < 7; ++i) {
      const auto layer = out() / "now" / "small" / ("entry-" + std::to_string(i) + ".legibility.png");
      EXPECT_EQ(std::filesystem::exists(layer), asked) << layer;
    }
  }
}

TEST_F(EndToEnd, BadOptionsFailWithAClearMessage) {
  // Each bad command line must exit with a nonzero status and print the given text, which is
  // either the rejected word itself or the format that was expected.
  struct Case {
    Args args;
    const char* says;
  } cases[] = {
      {{"render", "--family", "huge"}, "huge"},
      {{"render", "--now", "yesterday"}, "ISO 8601"},
      {{"render", "--widget", "weather"}, "weather"},
      {{"frobnicate"}, "frobnicate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto run = brisel(c.args);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
  // Help is the contrast case: it also ends without rendering, but counts as success.
  EXPECT_EQ(brisel({"render", "--help"}).status, 0);
}

}  // namespace
}  // namespace brisel

namespace brisel {
namespace {

using namespace e2e;

TEST_F(EndToEnd, WatchShowsTheCurrentEntryAndStopsCleanlyOnSigterm) {
  serveForecasts();
  writeSnapshot(places(2), places(2)[1].id());
  // The program keeps running beside the test from here on, so what it writes has to be waited
  // for.
  auto watch = start({"watch", "--out=" + out().string(), "--family", "medium", "--now", "2026-12-16T10:20:00Z"});

  auto current = out() / "cities" / "medium" / "current.png";
  auto tree = out() / "cities" / "medium" / "current.tree.json";
  auto nowCurrent = out() / "now" / "medium" / "current.png";
  // Each widget is drawn as soon as its own timeline arrives, in either order.
  auto written = [&] {
    return std::filesystem::exists(current) && std::filesystem::exists(tree) && std::filesystem::exists(nowCurrent);
  };
  // Polls every 100 ms for at most 600 rounds, about a minute, and stops as soon as all three
  // files exist. Running out of rounds is not an error here; the checks below report it.
  for (int i = 0; i < 600 && !written(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(std::filesystem::exists(current));
  EXPECT_TRUE(std::filesystem::exists(nowCurrent));
  // The tree is read while the program is still running, so a file that became visible half
  // written could fail to parse here.
  auto dump = platform::json::parse(testing::readText(tree));
  // The tree spells the family "systemMedium", while the folder, the option and the manifest use
  // "medium".
  EXPECT_EQ(dump["family"], "systemMedium");

  watch->signal(SIGTERM);
  // An exit code of 0 means the program caught the signal and ended by itself; a process simply
  // killed by SIGTERM has no exit code of its own.
  EXPECT_EQ(watch->waitForExit(std::chrono::seconds(10)), 0);
  // Written atomically: no temporary files are left behind.
  for (const auto& e : std::filesystem::directory_iterator(out() / "cities" / "medium"))
    EXPECT_EQ(e.path().filename().string().find(".current.next"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace brisel
