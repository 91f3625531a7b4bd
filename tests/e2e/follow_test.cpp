// End-to-end: a long-lived `brisel watch` follows the snapshot and keeps
// each place's last good forecast; a one-shot render keeps none.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "end_to_end.hpp"

namespace brisel {
namespace {

using namespace e2e;
using namespace std::chrono_literals;

// Each row of a Cities tree as "name" or "name as of <time>".
std::vector<std::string> rows(const Value& node) {
  std::vector<std::string> out;
  if (node.value("type", "") == "CityRow") {
    std::string row;
    std::function<void(const Value&)> walk = [&](const Value& n) {
      if (n.value("type", "") == "StaleLabel") row += " as of " + n["asOf"].get<std::string>();
      if (n.value("type", "") == "text" && row.empty()) row = n["text"].get<std::string>();
      for (const auto& c : n.value("children", Value::array())) walk(c);
    };
    walk(node);
    out.push_back(row);
  }
  for (const auto& c : node.value("children", Value::array()))
    for (auto& r : rows(c)) out.push_back(r);
  return out;
}

TEST_F(EndToEnd, WatchReloadsWithinASecondOfTheSnapshotAndKeepsTheLastGoodForecast) {
  serveForecasts();
  auto two = places(2);
  replaceSnapshot(two, std::nullopt);
  auto watch = start(
      {"watch", "--out=" + out().string(), "--widget", "cities", "--family", "medium", "--now=2026-12-16T10:20:00Z"});
  ASSERT_TRUE(watch->readLineContaining("cities: new timeline", 20s));
  auto tree = out() / "cities" / "medium" / "current.tree.json";
  auto rowsNow = [&] {
    auto text = platform::files::readFile(tree);
    return text ? rows(platform::json::parse(*text)["root"]) : std::vector<std::string>{};
  };
  // The rows once they satisfy `done`, or as they are after ten seconds.
  auto waitForRows = [&](const std::function<bool(const std::vector<std::string>&)>& done) {
    for (int i = 0; i < 200 && !done(rowsNow()); ++i) std::this_thread::sleep_for(50ms);
    return rowsNow();
  };
  EXPECT_EQ(waitForRows([](const auto& r) { return r.size() == 2; }), (std::vector<std::string>{"P1", "P2"}));

  // P1's forecast no longer decodes from now on, and the cache has gone (as
  // it does for a place fetched more than 15 minutes ago); the same
  // snapshot written again asks for a reload.
  server_->on("/v1/forecast",
              Reply{200, testing::answerWith({Value{{"timezone", "UTC"}}, testing::forecastBody(48, 3)})});
  std::filesystem::remove_all(cache() / "brisel" / "forecasts");
  replaceSnapshot(two, std::nullopt);
  auto reloaded = watch->readLine(1s);
  ASSERT_TRUE(reloaded) << "no reload within a second of the replacement";
  EXPECT_NE(reloaded->find("cities: new timeline"), std::string::npos) << *reloaded;
  // One place stale with its earlier forecast, the other fresh; the retry comes after 15 minutes.
  auto mixed = waitForRows([](const auto& r) { return r.size() == 2 && r[0] != "P1"; });
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_EQ(mixed[0].rfind("P1 as of 2026-12-16T10:20:0", 0), 0u) << mixed[0];
  EXPECT_EQ(mixed[1], "P2");

  watch->signal(SIGTERM);
  EXPECT_EQ(watch->waitForExit(10s), 0);
}

TEST_F(EndToEnd, RenderFetchesAPlaceBothWidgetsShowOnce) {
  // Only the first request of the run succeeds, whichever widget makes it.
  // The widgets fetch one after the other through the shared cache, so the
  // first place, which both show, comes fresh to both; the second comes
  // with the first request or not at all.
  std::atomic<int> served{0};
  server_->on("/v1/forecast", [&](const testing::RecordedRequest& r) {
    return served++ == 0 ? Reply{200, testing::answerFor(testing::placesAsked(r.query))} : Reply{503, ""};
  });
  writeSnapshot(places(2), std::nullopt);
  auto run = render({"--family", "medium"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(cities("now"), std::vector<std::string>{"P1:yes"});
  EXPECT_EQ(cities("cities")[0], "P1:yes");
  for (const char* widget : {"now", "cities"}) {
    const auto kept = manifest(widget, "medium");  // the loop below walks into it
    for (const auto& c : kept["entries"][0]["cities"]) EXPECT_EQ(c["stale"], false) << widget;
  }
  std::size_t asked = 0;
  for (const auto& r : server_->requests()) asked += testing::placesAsked(r.query);
  EXPECT_EQ(asked, 2u);
}

}  // namespace
}  // namespace brisel
