// The end-to-end fixture: the test build of the program, pointed at a server
// on 127.0.0.1, with its data and cache folders in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "brisel/config.hpp"
#include "model/place.hpp"
#include "platform/foundation/files.hpp"
#include "platform/foundation/json.hpp"
#include "platform/foundation/time.hpp"
#include "service/fixtures.hpp"
#include "support/local_server.hpp"
#include "support/process.hpp"
#include "support/running_program.hpp"
#include "support/support.hpp"

namespace brisel::e2e {

using platform::json::Value;
using testing::LocalServer;
using testing::Reply;
using Args = std::vector<std::string>;

struct ProgramRun {
  int status = -1;
  std::string output;
};

class EndToEnd : public ::testing::Test {
 protected:
  // Runs the program with its data and cache folders in the temporary
  // folder; its output and errors together, as a person would see them.
  ProgramRun brisel(const Args& args) {
    auto run = testing::runProcess(BRISEL_E2E_BINARY, args, environment(), testing::Output::merged);
    return {run.status, run.out};
  }
  ProgramRun render(const Args& extra = {}) {
    Args args{"render", "--out", out().string(), "--now", "2026-12-16T10:20:00Z"};
    args.insert(args.end(), extra.begin(), extra.end());
    return brisel(args);
  }
  std::map<std::string, std::string> environment() const {
    return {{"XDG_DATA_HOME", data().string()},
            {"XDG_CACHE_HOME", (dir_.path() / "cache").string()},
            {"XDG_CONFIG_HOME", config().string()},
            {"TZ", "UTC"},
            {"LANG", "en_US.UTF-8"},
            {"LC_ALL", ""},
            {testing::kServiceURLVariable, serviceURL_}};
  }
  Value manifest(const std::string& widget, const std::string& family) {
    return platform::json::parse(testing::readText(out() / widget / family / "timeline.json"));
  }
  // The cities of entry 0 as "name:forecast" texts.
  std::vector<std::string> cities(const std::string& widget, const std::string& family = "medium") {
    std::vector<std::string> out;
    const Value m = manifest(widget, family);
    for (const auto& c : m["entries"][0]["cities"])
      out.push_back(c["name"].get<std::string>() + (c["forecast"].get<bool>() ? ":yes" : ":no"));
    return out;
  }
  void writeSnapshot(const std::string& text) { testing::writeText(data() / config::appGroup / "shared.json", text); }
  // As the host application writes it: a new file renamed over the old one.
  void replaceSnapshot(const std::vector<Place>& places, std::optional<std::string> selected) {
    platform::files::createDirectories(data() / config::appGroup);
    ASSERT_TRUE(platform::files::writeFileAtomically(data() / config::appGroup / "shared.json",
                                                     snapshotText(places, selected)));
  }
  static std::string snapshotText(const std::vector<Place>& places, std::optional<std::string> selected,
                                  const std::string& unit = "celsius") {
    Value v = {{"places", Value::array()}, {"unit", unit}};
    for (const auto& p : places) v["places"].push_back(Value::parse(toJSON(p).dump()));
    if (selected) v["selectedID"] = *selected;
    return v.dump();
  }
  // Starts the program in the background, its standard output on a pipe.
  std::unique_ptr<testing::RunningProgram> start(Args args) {
    args.insert(args.begin(), BRISEL_E2E_BINARY);
    return std::make_unique<testing::RunningProgram>(
        args, Args{"XDG_DATA_HOME=" + data().string(), "XDG_CACHE_HOME=" + (dir_.path() / "cache").string(),
                   "XDG_CONFIG_HOME=" + config().string(), "TZ=UTC", "LANG=en_US.UTF-8", "HOME=" + dir_.path().string(),
                   serviceVariable()});
  }
  // The server's address for a program's environment ("NAME=URL"); it stays
  // the same after the server is gone, when nothing listens there.
  std::string serviceVariable() const { return std::string(testing::kServiceURLVariable) + "=" + serviceURL_; }
  void writeSnapshot(const std::vector<Place>& places, std::optional<std::string> selected,
                     std::string unit = "celsius") {
    writeSnapshot(snapshotText(places, selected, unit));
  }
  // Every place a request asks for gets the same forecast.
  void serveForecasts() {
    server_->on("/v1/forecast", [](const testing::RecordedRequest& r) {
      return Reply{200, testing::answerFor(testing::placesAsked(r.query))};
    });
  }
  // The forecast requests the server has seen.
  std::size_t forecastRequests() const {
    std::size_t n = 0;
    for (const auto& r : server_->requests()) n += r.path == "/v1/forecast";
    return n;
  }
  std::filesystem::path data() const { return dir_.path() / "data"; }
  std::filesystem::path out() const { return dir_.path() / "out"; }
  std::filesystem::path config() const { return dir_.path() / "config"; }
  std::filesystem::path cache() const { return dir_.path() / "cache"; }
  static double seconds(const Value& iso) {
    return platform::parseISO8601(iso.get<std::string>())->timeIntervalSince1970;
  }

  testing::TempDir dir_;
  std::unique_ptr<LocalServer> server_ = std::make_unique<LocalServer>();
  const std::string serviceURL_ = server_->baseURL();
};

inline std::vector<Place> places(int n) {
  std::vector<Place> out;
  for (int i = 1; i <= n; ++i)
    out.push_back(Place{"P" + std::to_string(i), std::nullopt, std::nullopt, 10.0 + i, 20.0 + i, false});
  return out;
}

inline const double kNow = 1797379200 + 10 * 3600 + 20 * 60;  // 2026-12-16 10:20 UTC

}  // namespace brisel::e2e
