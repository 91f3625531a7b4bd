// End-to-end: the programs against a server that answers badly, through
// the real HTTP layer. A failed fetch must be said (one line on standard
// error) without failing the timeline; what is implausible must not be
// shown or saved; a stalled server must not keep a program from stopping.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

#include "end_to_end.hpp"

namespace brisel {
namespace {

using namespace e2e;
using namespace std::chrono_literals;

class HostileAnswers : public EndToEnd {
 protected:
  testing::ProcessResult renderNow() {
    return testing::runProcess(
        BRISEL_E2E_BINARY,
        {"render", "--out", out().string(), "--now", "2026-12-16T10:20:00Z", "--widget", "now", "--family", "small"},
        environment());
  }
  testing::ProcessResult app(const Args& args) {
    return testing::runProcess(BRISEL_APP_E2E_BINARY, args, environment());
  }
};

std::string forecastWith(const std::function<void(Value&)>& change) {
  Value body = testing::forecastBody(48, 3);
  change(body);
  return body.dump();
}

struct Answer {
  const char* name;
  std::function<Reply(const LocalServer&)> reply;
  const char* reason;  // the stderr line's reason
};

class HostileForecasts : public HostileAnswers, public ::testing::WithParamInterface<Answer> {};

void PrintTo(const Answer& answer, std::ostream* out) { *out << answer.name; }

TEST_P(HostileForecasts, SayOnceWhyThereIsNoForecast) {
  const Answer& answer = GetParam();
  server_->on("/v1/forecast", answer.reply(*server_));
  server_->on("/elsewhere", Reply{200, testing::forecastBody(48, 3).dump()});
  writeSnapshot(places(1), std::nullopt);
  const std::string before = testing::readText(data() / config::appGroup / "shared.json");
  const auto started = std::chrono::steady_clock::now();
  auto run = renderNow();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  // The timeline was delivered, with the place and without a forecast.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(cities("now", "small"), std::vector<std::string>{"P1:no"});
  // The program's own lines (a sanitizer may add its report after them).
  std::vector<std::string> said;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("brisel")) said.push_back(line);
  ASSERT_EQ(said.size(), 1u) << run.err;
  EXPECT_TRUE(said[0].starts_with(std::string("brisel: no forecast for P1: ") + answer.reason)) << run.err;
  EXPECT_TRUE(said[0].ends_with("; nothing stands in")) << run.err;
  EXPECT_EQ(testing::readText(data() / config::appGroup / "shared.json"), before);
}

const Answer answers[] = {
    {"ServerError",
     [](const LocalServer&) {
       return Reply{500, "{}"};
     },
     "the service answered with status 500"},
    {"TruncatedBody",
     [](const LocalServer&) {
       return Reply{200, testing::forecastBody(48, 3).dump()}.droppedAfter(300);
     },
     "the connection was lost before the response was complete"},
    {"InvalidBody",
     [](const LocalServer&) {
       return Reply{200, "{\"timezone\": \"Europe/Vien"};
     },
     "the answer is not a forecast"},
    {"BodyOfThreeMegabytes",
     [](const LocalServer&) {
       return Reply{200, forecastWith([](Value& b) { b["padding"] = std::string(3'000'000, ' '); })};
     },
     "the response is too large"},
    {"RedirectToAnotherHost",
     [](const LocalServer& s) {
       return Reply{302, ""}.withHeader("Location", "http://localhost:" + std::to_string(s.port()) + "/elsewhere");
     },
     "the server redirected to an address that is not allowed"},
    {"TemperatureOfOneE308",
     [](const LocalServer&) {
       return Reply{200, forecastWith([](Value& b) { b["current"]["temperature_2m"] = 1e308; })};
     },
     "the answer is not a forecast"},
    {"DaylightFlagOfTwo",
     [](const LocalServer&) {
       return Reply{200, forecastWith([](Value& b) { b["current"]["is_day"] = 2; })};
     },
     "the answer is not a forecast"},
};

INSTANTIATE_TEST_SUITE_P(Hostile, HostileForecasts, ::testing::ValuesIn(answers),
                         [](const auto& info) { return std::string(info.param.name); });

// A chance of rain below nothing is no chance the bar may pass on.
TEST_F(HostileAnswers, ANegativeChanceOfRainIsNotShown) {
  server_->on("/v1/forecast", Reply{200, forecastWith([](Value& b) {
                                      for (auto& p : b["hourly"]["precipitation_probability"]) p = -50;
                                    })});
  writeSnapshot(places(1), std::nullopt);
  auto run = testing::runProcess(BRISEL_E2E_BINARY, {"bar", "--once", "--now=2026-12-16T10:20:00Z"}, environment());
  ASSERT_EQ(run.status, 0) << run.err;
  auto line = platform::json::parse(run.out);
  EXPECT_EQ(line["class"], Value::parse(R"(["partlyCloudy","day"])"));
  EXPECT_FALSE(line.contains("percentage")) << run.out;
}

const char* kHostileResults = R"({"results":[
  {"name":"Evil\u001b]0;owned\u0007\r\nPlace\u0000","latitude":47.26,"longitude":11.39,"country":"\u001b[31mRed"},
  {"name":"Abc\u202edef","latitude":48.2,"longitude":16.37},
  {"name":"Far","latitude":1e308,"longitude":11.39}]})";

// What a search service says is printed without what would steer the
// terminal, and a place off the globe is never offered or saved.
TEST_F(HostileAnswers, SearchResultsReachTheTerminalDefused) {
  server_->on("/v1/search", Reply{200, kHostileResults});
  auto run = app({"places", "search", "Evil"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (char c : run.out) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 || c == '\n') << "control " << int(byte) << " in " << run.out;
  }
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << "one line per place: " << run.out;
  EXPECT_EQ(run.out.find("\u202e"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Abc def"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Far"), std::string::npos) << run.out;

  server_->on("/v1/search", Reply{200, R"({"results":[{"name":"Far","latitude":1e308,"longitude":11.39}]})"});
  auto add = app({"places", "add", "Far"});
  EXPECT_EQ(add.status, 1);
  EXPECT_NE(add.err.find("no place found"), std::string::npos) << add.err;
  EXPECT_FALSE(std::filesystem::exists(data() / config::appGroup / "shared.json"));
}

// A server that takes the request and never answers: both long-running
// programs still stop within a second or two of being told to, and the bar
// shows its place at once rather than after the transfer's timeout.
TEST_F(HostileAnswers, AStalledServerDoesNotHoldUpAStop) {
  server_->on("/v1/forecast", Reply{200, testing::forecastBody(48, 3).dump()}.delayed(60s));
  writeSnapshot(places(1), std::nullopt);
  const struct {
    const char* name;
    Args args;
  } programs[] = {
      {"bar", {"bar", "--format", "text", "--now=2026-12-16T10:20:00Z"}},
      {"watch", {"watch", "--widget", "now", "--family", "small", "--out", out().string()}},
  };
  for (const auto& p : programs) {
    SCOPED_TRACE(p.name);
    auto program = start(p.args);
    const auto first = program->readLine(1s);
    ASSERT_TRUE(first) << "nothing printed within a second";
    if (std::string(p.name) == "bar") {
      EXPECT_EQ(*first, "☁ — P1");
    }
    std::this_thread::sleep_for(1s);
    const auto told = std::chrono::steady_clock::now();
    program->signal(SIGTERM);
    EXPECT_EQ(program->waitForExit(2s), 0) << "still running 2 s after SIGTERM";
    EXPECT_LT(std::chrono::steady_clock::now() - told, 2s);
  }
}

}  // namespace
}  // namespace brisel
