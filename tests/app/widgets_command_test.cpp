// `brisel-app widgets`: the record of the desktop widgets in a temporary
// config folder, and the autostart entry beside it. No display is given, so
// the desktop host that `add` starts in the background ends at once.
#include <gtest/gtest.h>

#include "platform/foundation/json.hpp"
#include "support/process.hpp"
#include "support/support.hpp"

namespace brisel {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Starts the program as a child process for each command and judges it by exit status, output and
// the files it leaves. The environment set in app() points its config, data and runtime folders
// into one temporary folder. Calls within a test share that folder, so a later command works on
// what an earlier one wrote. Google Test builds a new fixture for each test, so no record carries
// over between them.
class WidgetsCommand : public ::testing::Test {
 protected:
  testing::ProcessResult app(const Args& args) const {
    return testing::runProcess(BRISEL_APP_E2E_BINARY, args,
                               {{"XDG_CONFIG_HOME", (dir_.path() / "config").string()},
                                {"XDG_DATA_HOME", (dir_.path() / "data").string()},
                                {"XDG_RUNTIME_DIR", dir_.path().string()},
                                {"DISPLAY", ""},
                                {"WAYLAND_DISPLAY", ""},
                                {"LANG", "C.UTF-8"}});
  }
  fs::path file() const { return dir_.path() / "config" / "brisel" / "widgets.json"; }
  fs::path autostart() const {
    return dir_.path() / "config" / "autostart" / (std::string(BRISEL_APP_ID) + "-desktop.desktop");
  }
  // Parses the file afresh at each call, so a copy kept in a variable does not follow later
  // commands.
  platform::json::Value widgets() const { return platform::json::parse(testing::readText(file()))["widgets"]; }

  testing::TempDir dir_;
};

TEST_F(WidgetsCommand, AddListAndRemoveKeepTheRecordAndTheAutostartEntry) {
  EXPECT_FALSE(fs::exists(autostart()));
  auto first = app({"widgets", "add", "now", "--family", "small", "--at", "40,60"});
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_TRUE(fs::exists(autostart())) << "the first widget installs the autostart entry";
  const std::string entry = testing::readText(autostart());
  // The newline right after `desktop` makes sure that no further argument follows it.
  EXPECT_NE(entry.find(std::string("Exec=\"") + BRISEL_APP_E2E_BINARY + "\" desktop\n"), std::string::npos) << entry;

  ASSERT_EQ(app({"widgets", "add", "cities", "--animate"}).status, 0);
  auto list = widgets();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["kind"], "now");
  EXPECT_EQ(list[0]["family"], "small");
  EXPECT_EQ(list[0]["x"], 40);
  EXPECT_EQ(list[0]["y"], 60);
  EXPECT_EQ(list[1]["kind"], "cities");
  EXPECT_EQ(list[1]["family"], "medium");
  EXPECT_EQ(list[1]["animate"], true);
  // Only a lower bound, 60 + 170 = 230; the listing below pins the actual position, 246.
  EXPECT_GE(list[1]["y"].get<int>(), 60 + 170) << "a widget placed without --at goes below the others";

  auto shown = app({"widgets"});
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, "1  now     small   -  40,60   still\n2  cities  medium  -  40,246  animated\n");

  // The number is a position in the list, counted from 1. Once the first widget is gone, cities
  // moves up from 2 to 1, so removing 2 fails and removing 1 again takes cities.
  ASSERT_EQ(app({"widgets", "remove", "1"}).status, 0);
  ASSERT_EQ(widgets().size(), 1u);
  EXPECT_EQ(widgets()[0]["kind"], "cities");
  EXPECT_TRUE(fs::exists(autostart())) << "a widget is left";
  auto missing = app({"widgets", "remove", "2"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("there is no widget 2"), std::string::npos) << missing.err;
  ASSERT_EQ(app({"widgets", "remove", "1"}).status, 0);
  EXPECT_TRUE(widgets().empty());
  EXPECT_FALSE(fs::exists(autostart())) << "removing the last widget removes the autostart entry";
}

TEST_F(WidgetsCommand, WrongArgumentsAreUsageErrors) {
  // In order: a size cities lacks, a size now lacks, an unknown kind, a missing coordinate, a
  // negative coordinate, and a position below 1. Status 2 sets these apart from a well-formed
  // command that fails, which ends with 1.
  const Args cases[] = {
      {"widgets", "add", "cities", "--family", "small"},
      {"widgets", "add", "now", "--family", "extraLarge"},
      {"widgets", "add", "clock"},
      {"widgets", "add", "now", "--at", "40"},
      {"widgets", "add", "now", "--at", "-5,10"},
      {"widgets", "remove", "0"},
  };
  for (const auto& args : cases) {
    auto run = app(args);
    EXPECT_EQ(run.status, 2) << args.back() << ": " << run.err;
  }
  EXPECT_FALSE(fs::exists(file())) << "nothing was placed";
  auto small = app({"widgets", "add", "cities", "--family", "small"});
  EXPECT_NE(small.err.find("the cities widget comes in medium, large, not small"), std::string::npos) << small.err;
}

TEST_F(WidgetsCommand, AnUnreadableRecordIsRefusedByNameAndLeftAsItIs) {
  // The list and the outer object are never closed, so this does not parse.
  const std::string broken = R"({"widgets":[{"id":1,"kind":"now"})";
  testing::writeText(file(), broken);
  for (const Args& args : {Args{"widgets"}, Args{"widgets", "add", "now"}, Args{"widgets", "remove", "1"}}) {
    auto run = app(args);
    EXPECT_EQ(run.status, 1) << args.back();
    EXPECT_NE(run.err.find(file().string() + " is not a list of desktop widgets"), std::string::npos) << run.err;
  }
  // One comparison after the loop covers all three commands, since a write by any of them would
  // show here.
  EXPECT_EQ(testing::readText(file()), broken);
  EXPECT_FALSE(fs::exists(autostart()));
}

}  // namespace
}  // namespace brisel
