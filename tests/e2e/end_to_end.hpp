// The end-to-end fixture: the real program, built against a server on
// 127.0.0.1, with its data and cache folders in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "brisel/config.hpp"
#include "model/place.hpp"
#include "platform/foundation/files.hpp"
#include "platform/foundation/json.hpp"
#include "platform/foundation/time.hpp"
#include "service/fixtures.hpp"
#include "support/local_server.hpp"
#include "support/running_program.hpp"
#include "support/support.hpp"

namespace brisel::e2e {

using platform::json::Value;
using testing::LocalServer;
using testing::Reply;

struct ProgramRun {
  int status = -1;
  std::string output;
};

class EndToEnd : public ::testing::Test {
 protected:
  // Runs the program with its data and cache folders in the temporary folder.
  ProgramRun brisel(const std::string& args) {
    std::string command = "env -u LC_ALL TZ=UTC LANG=en_US.UTF-8 XDG_DATA_HOME='" + data().string() +
                          "' XDG_CACHE_HOME='" + (dir_.path() / "cache").string() + "' '" BRISEL_E2E_BINARY "' " +
                          args + " 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
  }
  ProgramRun render(const std::string& extra = "") {
    return brisel("render --out '" + out().string() + "' --now 2026-12-16T10:20:00Z " + extra);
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
  std::unique_ptr<testing::RunningProgram> start(std::vector<std::string> args) {
    args.insert(args.begin(), BRISEL_E2E_BINARY);
    return std::make_unique<testing::RunningProgram>(
        args, std::vector<std::string>{"XDG_DATA_HOME=" + data().string(),
                                       "XDG_CACHE_HOME=" + (dir_.path() / "cache").string(), "TZ=UTC",
                                       "LANG=en_US.UTF-8", "HOME=" + dir_.path().string()});
  }
  void writeSnapshot(const std::vector<Place>& places, std::optional<std::string> selected,
                     std::string unit = "celsius") {
    writeSnapshot(snapshotText(places, selected, unit));
  }
  void serveForecasts() { server_->on("/v1/forecast", Reply{200, testing::forecastBody(48, 3).dump()}); }
  std::filesystem::path data() const { return dir_.path() / "data"; }
  std::filesystem::path out() const { return dir_.path() / "out"; }
  static double seconds(const Value& iso) {
    return platform::parseISO8601(iso.get<std::string>())->timeIntervalSince1970;
  }

  testing::TempDir dir_;
  std::unique_ptr<LocalServer> server_ = bindServer();

  // The program was built against this one port; a previous test's server
  // may still be letting it go, so try for a few seconds.
  static std::unique_ptr<LocalServer> bindServer() {
    for (int attempt = 0;; ++attempt) {
      try {
        return std::make_unique<LocalServer>(BRISEL_E2E_PORT);
      } catch (const std::runtime_error&) {
        if (attempt == 50) throw;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
  }
};

inline std::vector<Place> places(int n) {
  std::vector<Place> out;
  for (int i = 1; i <= n; ++i)
    out.push_back(Place{"P" + std::to_string(i), std::nullopt, std::nullopt, 10.0 + i, 20.0 + i, false});
  return out;
}

inline const double kNow = 1797379200 + 10 * 3600 + 20 * 60;  // 2026-12-16 10:20 UTC

}  // namespace brisel::e2e
