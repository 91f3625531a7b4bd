// End to end: the test build of brisel-app, pointed at a geocoding server on
// 127.0.0.1, with its snapshot in a temporary data folder. After each
// command the test reads shared.json itself.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "brisel/config.hpp"
#include "platform/foundation/files.hpp"
#include "platform/foundation/json.hpp"
#include "support/local_server.hpp"
#include "support/process.hpp"
#include "support/support.hpp"

namespace brisel {
namespace {

using platform::json::Value;
using testing::LocalServer;
using testing::ProcessResult;
using testing::Reply;
using Args = std::vector<std::string>;

// The answer to nearly every search in these tests, whatever name is asked for. The places differ
// on purpose-relevant points: Vienna's region repeats its name and is left out of the printed
// subtitle, and the third has no region and a name in wide characters.
const char* kCandidates = R"({"results":[
  {"name":"Innsbruck","latitude":47.26266,"longitude":11.39454,"country":"Austria","admin1":"Tyrol"},
  {"name":"Vienna","latitude":48.20849,"longitude":16.37208,"country":"Austria","admin1":"Vienna"},
  {"name":"東京","latitude":35.6895,"longitude":139.69171,"country":"日本"}]})";

// Each test gets its own data folder and its own server, and each command is a process of its own,
// so the snapshot file is all that carries state from one command to the next.
class AppCommandLine : public ::testing::Test {
 protected:
  // Only the exact name Nowhere finds nothing; the ampersand in the pattern ends the name, so a
  // longer one beginning with Nowhere would still get the candidates.
  void SetUp() override {
    server_->on("/v1/search", [](const testing::RecordedRequest& r) {
      return r.query.find("name=Nowhere&") != std::string::npos ? Reply(200, "{}") : Reply(200, kCandidates);
    });
  }

  // The tests compare English messages word for word, so the locale is fixed. LC_ALL is emptied
  // because a set value would outrank LANG.
  std::map<std::string, std::string> environment() const {
    return {{"XDG_DATA_HOME", data().string()},
            {"LANG", "en_US.UTF-8"},
            {"LC_ALL", ""},
            {testing::kServiceURLVariable, serviceURL_}};
  }
  ProcessResult app(const Args& args) { return testing::runProcess(BRISEL_APP_E2E_BINARY, args, environment()); }
  // Runs a command that must succeed silently.
  void ok(const Args& args) {
    auto run = app(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
  }
  // Runs a command that must succeed, saying `out`.
  void says(const Args& args, const std::string& out) {
    auto run = app(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, "");
  }
  // Sets up a place without a search. Its id is the coordinates to three decimals, so addAt(1, 1,
  // ...) is later found as 1.000,1.000.
  void addAt(double lat, double lon, const std::string& name) {
    says({"places", "add", "--lat", std::to_string(lat), "--lon", std::to_string(lon), "--name", name},
         "Added " + name + "\n");
  }

  std::filesystem::path data() const { return dir_.path() / "data"; }
  std::filesystem::path file() const { return data() / config::appGroup / "shared.json"; }
  bool exists() const { return std::filesystem::exists(file()); }
  std::string text() const { return testing::readText(file()); }
  Value snapshot() const { return platform::json::parse(text()); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    // Held in a local because the loop below runs over a reference into it; iterating over a
    // temporary's member would leave that reference dangling.
    const Value s = snapshot();
    for (const auto& p : s["places"]) out.push_back(p["name"].get<std::string>());
    return out;
  }
  // The snapshot leaves the key out when nothing is selected, as with an empty list; "(none)" lets
  // the tests compare that case like any other.
  std::string selected() const {
    Value s = snapshot();
    return s.contains("selectedID") ? s["selectedID"].get<std::string>() : "(none)";
  }
  // Finds backups by the start of their name, as the rest of it varies. Directory order is
  // unspecified, so callers must not count on which comes first.
  std::vector<std::filesystem::path> backups(const std::string& prefix) const {
    std::vector<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::directory_iterator(file().parent_path()))
      if (entry.path().filename().string().rfind(prefix, 0) == 0) out.push_back(entry.path());
    return out;
  }

  testing::TempDir dir_;
  // A pointer, so that a test can take the server down midway with reset(). It must stay declared
  // before serviceURL_, whose initializer reads the address from it.
  std::unique_ptr<LocalServer> server_ = std::make_unique<LocalServer>();
  // Kept when the server is gone, so a command then finds nothing listening.
  const std::string serviceURL_ = server_->baseURL();
};

// Counts line ends, so a message that lacks its final newline counts as no line; the tests that
// expect 1 check for that as well.
int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Covers the printed table, the request sent and the case of no match. A search only looks: the
// snapshot file must not even be created by it.
TEST_F(AppCommandLine, SearchListsNumberedCandidatesAndWritesNothing) {
  auto run = app({"places", "search", "New", "York"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Columns are padded by display width, not by characters: 東京 fills four cells and gets seven
  // spaces, Innsbruck fills nine and gets two, and both columns end at eleven.
  EXPECT_EQ(run.out,
            "1  Innsbruck  Tyrol, Austria  47.26°N  11.39°E\n"
            "2  Vienna     Austria         48.21°N  16.37°E\n"
            "3  東京       日本            35.69°N  139.69°E\n");
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(exists());
  ASSERT_EQ(server_->requests().size(), 1u);
  // The two arguments New and York go out as one name joined by a space, encoded as %20.
  EXPECT_EQ(server_->requests()[0].query.rfind("name=New%20York&count=8&", 0), 0u) << server_->requests()[0].query;

  run = app({"places", "search", "Nowhere"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "brisel-app: no place found for \"Nowhere\"\n");
}

TEST_F(AppCommandLine, AddTakesTheFirstOrPickedCandidateOnceAndSelectsTheFirstPlace) {
  says({"places", "add", "Innsbruck"}, "Added Innsbruck (Tyrol, Austria); 3 matches, --pick N for another\n");
  // Compared as raw text, so key order and spacing are part of what is checked. The selected id is
  // rounded from the coordinates: 47.26266 and 11.39454 become 47.263 and 11.395.
  EXPECT_EQ(text(),
            R"({"places":[{"name":"Innsbruck","region":"Tyrol","country":"Austria","latitude":47.26266,)"
            R"("longitude":11.39454,"isCurrentLocation":false}],"selectedID":"47.263,11.395","unit":"celsius"})");

  // The same search leads to the same coordinates and so to the same id, which is refused without
  // touching the file.
  std::string before = text();
  auto run = app({"places", "add", "Innsbruck"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "brisel-app: \"Innsbruck\" (47.263,11.395) is already saved\n");
  EXPECT_EQ(text(), before);

  says({"places", "add", "Tokyo", "--pick", "3"}, "Added 東京 (日本); 3 matches, --pick N for another\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"Innsbruck", "東京"}));
  EXPECT_EQ(selected(), "47.263,11.395");  // adding to a list keeps its selection

  before = text();
  // A pick past the end is an error and does not fall back to the first candidate: 4 of 3 adds
  // nothing. Both refusals must leave the text as it was.
  const std::pair<Args, std::string> refused[] = {
      {{"places", "add", "Tokyo", "--pick", "4"}, "brisel-app: the search for \"Tokyo\" found only 3 places\n"},
      {{"places", "add", "Nowhere"}, "brisel-app: no place found for \"Nowhere\"\n"},
  };
  for (const auto& [args, message] : refused) {
    run = app(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, message);
    EXPECT_EQ(text(), before);
  }
}

TEST_F(AppCommandLine, ListShowsPositionSelectionIdNameSubtitleAndCoordinates) {
  // An empty list is no failure: the status is 0 and standard output stays empty, while the hint
  // on how to add a place goes to standard error, out of the way of a script reading the list.
  auto run = app({"places"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("brisel-app places add"), std::string::npos) << run.err;

  says({"places", "add", "Innsbruck"}, "Added Innsbruck (Tyrol, Austria); 3 matches, --pick N for another\n");
  says({"places", "add", "Vienna", "--pick", "2"}, "Added Vienna (Austria); 3 matches, --pick N for another\n");
  // The latitude starts with a dash and must still be read as the value of --lat, not as another
  // option.
  says({"places", "add", "--lat", "-33.8688", "--lon", "151.2093", "--name", "Sydney", "--country", "Australia"},
       "Added Sydney (Australia)\n");
  run = app({"places"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The star stays on Innsbruck, the first place added. Ids carry three decimals and a sign, the
  // coordinate columns two decimals and a letter: -33.8688 shows as -33.869 in the id and as
  // 33.87°S at the end.
  EXPECT_EQ(run.out,
            "1  *  47.263,11.395    Innsbruck  Tyrol, Austria  47.26°N  11.39°E\n"
            "2     48.208,16.372    Vienna     Austria         48.21°N  16.37°E\n"
            "3     -33.869,151.209  Sydney     Australia       33.87°S  151.21°E\n");
}

TEST_F(AppCommandLine, AddByCoordinatesNeedsNoNetworkAndRefusesBadValues) {
  // With nothing listening, a command that tried to search would fail, so success below shows that
  // coordinates alone are enough.
  server_.reset();
  says({"places", "add", "--lat", "-33.8688", "--lon", "151.2093", "--name", "Sydney"}, "Added Sydney\n");
  EXPECT_EQ(snapshot()["places"][0]["latitude"], -33.8688);
  EXPECT_EQ(selected(), "-33.869,151.209");
  // The limits themselves are allowed: 90 and -180 pass here, while 90.5 and -180.01 are refused
  // below. This also covers the --lat=VALUE spelling.
  says({"places", "add", "--lat=90", "--lon=-180", "--name", "Edge"}, "Added Edge\n");

  const std::string before = text();
  // In order: values out of range, not finite or with text left over; a part missing or a blank
  // name; coordinates mixed with a search or with --pick; a pick below 1; and nothing at all. Each
  // gives status 2 and leaves the file alone.
  const std::vector<Args> usageErrors = {
      {"--lat", "90.5", "--lon", "0", "--name", "X"},
      {"--lat", "0", "--lon", "-180.01", "--name", "X"},
      {"--lat", "nan", "--lon", "0", "--name", "X"},
      {"--lat", "inf", "--lon", "0", "--name", "X"},
      {"--lat", "1e", "--lon", "0", "--name", "X"},
      {"--lat", "0", "--lon", "0"},
      {"--lat", "0", "--name", "X"},
      {"--lat", "0", "--lon", "0", "--name", " "},
      {"--country", "X"},
      {"Innsbruck", "--lat", "0", "--lon", "0", "--name", "X"},
      {"--pick", "2", "--lat", "0", "--lon", "0", "--name", "X"},
      {"Innsbruck", "--pick", "0"},
      {},
  };
  // Taken by value, because the command words are inserted in front of each case's own arguments.
  for (auto args : usageErrors) {
    args.insert(args.begin(), {"places", "add"});
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    auto run = app(args);
    EXPECT_EQ(run.status, 2) << shown << run.err;
    EXPECT_NE(run.err, "") << shown;
    EXPECT_EQ(text(), before) << shown;
  }
}

TEST_F(AppCommandLine, RemoveSelectAndMoveFindPlacesByIdOrName) {
  addAt(1, 1, "Alpha");
  addAt(2, 2, "Zürich");
  addAt(3, 3, "Gamma");
  addAt(4, 4, "Delta");
  struct Step {
    Args args;
    int status;
    std::vector<std::string> names;
    std::string selected;
  };
  // The steps build on each other: each starts from the list the one before left, so adding,
  // dropping or reordering one changes what the later ones must expect.
  const Step steps[] = {
      {{"select", "ZÜRICH"}, 0, {"Alpha", "Zürich", "Gamma", "Delta"}, "2.000,2.000"},
      {{"move", "Alpha", "--to", "4"}, 0, {"Zürich", "Gamma", "Delta", "Alpha"}, "2.000,2.000"},
      {{"move", "1.000,1.000", "--to", "1"}, 0, {"Alpha", "Zürich", "Gamma", "Delta"}, "2.000,2.000"},
      {{"move", "Gamma", "--to", "2"}, 0, {"Alpha", "Gamma", "Zürich", "Delta"}, "2.000,2.000"},
      {{"move", "Delta", "--to", "4"}, 0, {"Alpha", "Gamma", "Zürich", "Delta"}, "2.000,2.000"},
      {{"move", "Delta", "--to", "5"}, 1, {"Alpha", "Gamma", "Zürich", "Delta"}, "2.000,2.000"},
      {{"move", "Delta", "--to", "0"}, 2, {"Alpha", "Gamma", "Zürich", "Delta"}, "2.000,2.000"},
      {{"move", "Delta"}, 2, {"Alpha", "Gamma", "Zürich", "Delta"}, "2.000,2.000"},
      {{"move", "Omega", "--to", "1"}, 1, {"Alpha", "Gamma", "Zürich", "Delta"}, "2.000,2.000"},
      {{"remove", "2.000,2.000"}, 0, {"Alpha", "Gamma", "Delta"}, "1.000,1.000"},  // the first takes over
      {{"remove", "gamma"}, 0, {"Alpha", "Delta"}, "1.000,1.000"},
      {{"remove", "Gamma"}, 1, {"Alpha", "Delta"}, "1.000,1.000"},
      {{"select", "9.000,9.000"}, 1, {"Alpha", "Delta"}, "1.000,1.000"},
      {{"remove"}, 2, {"Alpha", "Delta"}, "1.000,1.000"},
      {{"remove", "Alpha"}, 0, {"Delta"}, "4.000,4.000"},
      {{"remove", "Delta"}, 0, {}, "(none)"},
  };
  // A target position counts in the finished list: Alpha moved to 4 ends up last. Position 5 of 4
  // depends on what is saved and gives status 1; position 0 can never be right and gives 2. The
  // selection follows the place's id through each move and passes to the first place only when the
  // selected one is removed.
  for (const auto& step : steps) {
    Args args = step.args;
    args.insert(args.begin(), "places");
    SCOPED_TRACE(step.args[0] + " " + (step.args.size() > 1 ? step.args[1] : ""));
    std::string before = text();
    auto run = app(args);
    EXPECT_EQ(run.status, step.status) << run.err;
    EXPECT_EQ(run.out, "");
    // Standard error must be empty on success and must say something on failure; the comparison
    // checks both directions at once.
    EXPECT_EQ(run.err.empty(), step.status == 0) << run.err;
    if (step.status != 0) {
      EXPECT_EQ(text(), before);
    }
    EXPECT_EQ(names(), step.names);
    EXPECT_EQ(selected(), step.selected);
  }
  // Once the last place is gone the selectedID key goes too, instead of staying behind with an id
  // that no longer exists.
  EXPECT_EQ(text(), R"({"places":[],"unit":"celsius"})");
}

TEST_F(AppCommandLine, FailuresNameWhatWentWrong) {
  addAt(1, 1, "Alpha");
  // Two places may share a name, as their coordinates give them different ids. The name alone is
  // then refused, and the message lists the ids to choose from, which the select further down
  // makes use of.
  addAt(2, 2, "Springfield");
  addAt(3, 3, "Springfield");
  const std::pair<Args, std::string> cases[] = {
      {{"places", "select", "Springfield"},
       "brisel-app: 2 saved places are named \"Springfield\"; name one by its id: 2.000,2.000, 3.000,3.000\n"},
      {{"places", "move", "Alpha", "--to", "4"}, "brisel-app: position 4 is outside the list of 3 places\n"},
      {{"places", "remove", "Omega"}, "brisel-app: no saved place has the id or name \"Omega\"\n"},
  };
  for (const auto& [args, message] : cases) EXPECT_EQ(app(args).err, message);
  ok({"places", "select", "3.000,3.000"});
  EXPECT_EQ(selected(), "3.000,3.000");
}

TEST_F(AppCommandLine, UnitSwitchesAndRefusesOtherUnits) {
  // There is no snapshot yet, so setting the unit also has to create one, with an empty list of
  // places.
  ok({"unit", "fahrenheit"});
  EXPECT_EQ(text(), R"({"places":[],"unit":"fahrenheit"})");
  // Unit names must match exactly, unlike place names, which are found in any case: "Celsius" is
  // refused while "gamma" finds Gamma.
  for (const char* bad : {"kelvin", "Celsius", ""}) {
    auto run = app({"unit", bad});
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_EQ(snapshot()["unit"], "fahrenheit");
  }
  says({"unit"}, "fahrenheit\n");  // without a unit: the one in use
  ok({"unit", "celsius"});
  EXPECT_EQ(snapshot()["unit"], "celsius");
  says({"unit"}, "celsius\n");
}

// The position `places` prints names a place as well as its id or name;
// ranges and mistyped commands are told in words a person reads.
TEST_F(AppCommandLine, PositionsNameTheirPlaceAndMistakesAreToldReadably) {
  addAt(1, 1, "Alpha");
  addAt(2, 2, "Beta");
  addAt(3, 3, "Gamma");
  ok({"places", "select", "2"});
  EXPECT_EQ(selected(), "2.000,2.000");
  // Positions are read against the list as it stands at each command. After this move Alpha is at
  // 2, so the removal of position 2 takes Alpha, although Beta held that position at the start.
  ok({"places", "move", "3", "--to", "1"});
  EXPECT_EQ(names(), (std::vector<std::string>{"Gamma", "Alpha", "Beta"}));
  ok({"places", "remove", "2"});
  EXPECT_EQ(names(), (std::vector<std::string>{"Gamma", "Beta"}));

  struct Case {
    Args args;
    int status;
    std::string err;
  };
  // A position that the saved list does not have gives status 1; an option value or a command that
  // is wrong whatever is saved gives 2. A near miss such as "plcaes" gets a suggestion, while
  // "frobnicate" resembles nothing and gets none.
  const std::vector<Case> cases = {
      {{"places", "remove", "3"}, 1, "brisel-app: position 3 is outside the list of 2 places\n"},
      {{"places", "select", "0"}, 1, "brisel-app: position 0 is outside the list of 2 places\n"},
      {{"places", "move", "Beta", "--to", "0"}, 2, "--to: must be a whole number from 1 up, not 0\n"},
      {{"places", "add", "Tokyo", "--pick", "-1"}, 2, "--pick: must be a whole number from 1 up, not -1\n"},
      {{"plcaes"}, 2, "brisel-app: unknown command \"plcaes\"; did you mean \"places\"?\n"},
      {{"places", "slect", "1"}, 2, "brisel-app places: unknown command \"slect\"; did you mean \"select\"?\n"},
      {{"frobnicate"}, 2, "brisel-app: unknown command \"frobnicate\"\n"},
  };
  const std::string before = text();
  for (const auto& c : cases) {
    auto run = app(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back();
    // Only the first line is compared, so usage text may follow it. Without any newline, npos + 1
    // wraps to 0 and an empty string is compared, which fails the test as it should.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.err) << c.args.back();
    EXPECT_EQ(text(), before);
  }
}

TEST_F(AppCommandLine, BrokenSnapshotIsRefusedUntilResetMovesItAside) {
  // Valid JSON, but the place has no coordinates, so the failure comes from reading it as a
  // snapshot and not from parsing the text.
  const std::string broken = R"({"places":[{"name":"Lost"}],"unit":"celsius"})";
  testing::writeText(file(), broken);
  // Commands that only read are listed beside those that write: none may treat a damaged file as
  // an empty list, since the next write would then wipe out what could still be rescued.
  const std::vector<Args> commands = {
      {"places"},
      {"places", "add", "--lat", "1", "--lon", "1", "--name", "A"},
      {"places", "add", "Innsbruck"},
      {"places", "remove", "Lost"},
      {"places", "select", "Lost"},
      {"places", "move", "Lost", "--to", "1"},
      {"unit", "fahrenheit"},
      {"open", "brisel://place?id=1.000,1.000"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args.back());
    auto run = app(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // Matches up to the opening bracket only, leaving the reason inside it free. The line must
    // still name the reset command, so that the user learns the way out.
    EXPECT_EQ(run.err.rfind("brisel-app: " + file().string() + " is not a valid snapshot (", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("brisel-app places reset"), std::string::npos) << run.err;
    EXPECT_EQ(lines(run.err), 1) << run.err;
    EXPECT_EQ(text(), broken);
  }

  auto run = app({"places", "reset"});
  ASSERT_EQ(run.status, 0) << run.err;
  auto kept = backups("shared.json.broken-");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(testing::readText(kept[0]), broken);
  EXPECT_EQ(run.out, "Kept the old snapshot as " + kept[0].string() + "\n");
  EXPECT_FALSE(exists());

  addAt(1, 1, "A");
  EXPECT_EQ(names(), std::vector<std::string>{"A"});
  // A valid list is kept as well, under another name; a second reset within
  // the same second does not overwrite the first backup.
  const std::string valid = text();
  // Two resets in a row will usually fall within one second; two backups must exist afterwards,
  // each with the full text.
  for (int i = 0; i < 2; ++i) {
    testing::writeText(file(), valid);
    run = app({"places", "reset"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("shared.json.backup-"), std::string::npos) << run.out;
  }
  kept = backups("shared.json.backup-");
  ASSERT_EQ(kept.size(), 2u);
  for (const auto& backup : kept) EXPECT_EQ(testing::readText(backup), valid);
  // The reset before this one moved the file away, so there is nothing to keep: it succeeds and
  // says nothing.
  run = app({"places", "reset"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
}

TEST_F(AppCommandLine, FailedSearchSaysWhyAndLeavesTheFileByteIdentical) {
  addAt(1, 1, "Alpha");
  const std::string before = text();
  struct Case {
    const char* name;
    std::optional<Reply> reply;  // none: nothing listens
    const char* says;
  };
  // The case without a reply must stay last: it destroys the server, and a later case would have
  // none to set its reply on.
  const Case cases[] = {
      {"error status with the service's error object", Reply(500, R"({"error":true,"reason":"down"})"),
       "the search service answered with HTTP status 500"},
      {"error status with a text body", Reply(503, "Service Unavailable", "text/plain"),
       "the search service answered with HTTP status 503"},
      {"a body that is not a list of places", Reply(200, R"({"results":[{"name":"X"}]})"),
       "the search service's answer is not a list of places"},
      {"server down", std::nullopt, "the search service cannot be reached: Could not connect to the server"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.reply)
      server_->on("/v1/search", *c.reply);
    else
      server_.reset();
    // Search and add both ask the service, so both must pass on the same reason, in a single line.
    // Add must also leave the list as it was, since it has no candidate to save.
    for (const Args& args : {Args{"places", "search", "Innsbruck"}, Args{"places", "add", "Innsbruck"}}) {
      auto run = app(args);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
      EXPECT_EQ(lines(run.err), 1) << run.err;
      EXPECT_EQ(text(), before);
    }
  }
}

TEST_F(AppCommandLine, ConcurrentAddsAllLand) {
  // Each process reads the whole snapshot and writes it back with one place more. If the two
  // overlapped, one would overwrite the other's addition and the count would fall short: round 0
  // must end with 2 places, round 19 with 40. Such a clash depends on timing, hence the many
  // rounds.
  for (int round = 0; round < 20; ++round) {
    std::string lat = std::to_string(round);
    // The two longitudes differ, so the ids do as well and neither add can be refused as already
    // saved.
    testing::ChildProcess first(BRISEL_APP_E2E_BINARY, {"places", "add", "--lat", lat, "--lon", "1", "--name", "A"},
                                environment());
    testing::ChildProcess second(BRISEL_APP_E2E_BINARY, {"places", "add", "--lat", lat, "--lon", "2", "--name", "B"},
                                 environment());
    auto one = first.wait();
    auto two = second.wait();
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(two.status, 0) << two.err;
    ASSERT_EQ(snapshot()["places"].size(), 2u * (round + 1)) << "round " << round;
  }
}

// Whether process `pid` has `file` open: a writer opens the lock file only
// to take the lock, and keeps trying while another holds it.
bool waitsForLock(pid_t pid, const std::filesystem::path& file) {
  // The process may end or close files while its folder is being read. Error codes instead of
  // exceptions turn that into false, and the caller's polling simply asks again.
  std::error_code error;
  const auto fds = std::filesystem::path("/proc") / std::to_string(pid) / "fd";
  for (std::filesystem::directory_iterator it(fds, error), end; !error && it != end; it.increment(error)) {
    std::error_code linkError;
    if (std::filesystem::read_symlink(it->path(), linkError) == file) return true;
  }
  return false;
}

TEST_F(AppCommandLine, AWriterWaitsWhileAnotherHoldsTheLock) {
  addAt(1, 1, "Alpha");
  const std::string lockFile = file().string() + ".lock";
  // Declared outside the block so that it outlives the lock: the writer can finish only after the
  // lock is released, and it is waited for below.
  std::optional<testing::ChildProcess> writer;
  {
    platform::files::ExclusiveLock held(lockFile);
    writer.emplace(BRISEL_APP_E2E_BINARY, Args{"unit", "fahrenheit"}, environment());
    // The writer reaches the lock held here and waits; until it is let go
    // the snapshot stays as it was.
    ASSERT_TRUE(testing::waitFor([&] { return waitsForLock(writer->pid(), lockFile); }, std::chrono::seconds(10)))
        << "the writer never waited for the lock (finished: " << !writer->running() << ")";
    // Leaves time for a writer that opened the lock file but did not respect the lock to write,
    // which the next two checks would then notice.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(writer->running());
    EXPECT_EQ(snapshot()["unit"], "celsius");
  }
  EXPECT_EQ(writer->wait().status, 0);
  EXPECT_EQ(snapshot()["unit"], "fahrenheit");
  // The writer changed the unit in the stored snapshot and kept its places, instead of writing a
  // new one with the unit alone.
  EXPECT_EQ(names(), std::vector<std::string>{"Alpha"});
}

TEST_F(AppCommandLine, OpenSelectsTheLinkedPlaceAndRefusesOthers) {
  addAt(1, 1, "Alpha");
  addAt(-2.5, 3, "Beta");
  ok({"open", "brisel://place?id=-2.500,3.000"});
  EXPECT_EQ(selected(), "-2.500,3.000");
  // The desktop passes a link as the only argument; its id may come
  // percent-encoded.
  ok({"brisel://place?id=1.000%2C1.000"});
  EXPECT_EQ(selected(), "1.000,1.000");
  // URL schemes are case-insensitive.
  ok({"BRISEL://place?id=-2.500,3.000"});
  EXPECT_EQ(selected(), "-2.500,3.000");
  ok({"open", "Brisel://place?id=1.000,1.000"});
  EXPECT_EQ(selected(), "1.000,1.000");

  const std::string before = text();
  // Scheme, host and key must each be right, and the key is matched by case although the scheme is
  // not. The last one gives a saved place's name: a link finds places by id only, unlike the
  // places commands.
  const std::pair<std::string, std::string> refused[] = {
      {"https://example.org/place?id=1.000,1.000", "is not a Brisel place link"},
      {"brisel://city?id=1.000,1.000", "is not a Brisel place link"},
      {"brisel://place?ID=1.000,1.000", "is not a Brisel place link"},
      {"brisel://place?id=9.000,9.000", "no place has the id \"9.000,9.000\""},
      {"brisel://place?id=Beta", "no place has the id \"Beta\""},
  };
  for (const auto& [link, says] : refused) {
    // Each link is tried both after `open` and on its own, the way the desktop passes it.
    for (const Args& args : {Args{"open", link}, Args{link}}) {
      auto run = app(args);
      // Only a brisel: link is taken as a command of its own.
      bool usageError = args.size() == 1 && link.rfind("https", 0) == 0;
      EXPECT_EQ(run.status, usageError ? 2 : 1) << link;
      if (!usageError) {
        EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
      }
      EXPECT_EQ(text(), before);
    }
  }
}

TEST_F(AppCommandLine, EveryCommandHasHelpAndUsageErrorsExitWith2) {
  const std::vector<Args> commands = {
      {},
      {"places"},
      {"places", "search"},
      {"places", "add"},
      {"places", "remove"},
      {"places", "select"},
      {"places", "move"},
      {"places", "reset"},
      {"unit"},
      {"open"},
      {"controls"},
  };
  for (auto args : commands) {
    // Added before front() is used below, since the first case has no arguments of its own and
    // front() needs at least one.
    args.push_back("--help");
    auto run = app(args);
    EXPECT_EQ(run.status, 0) << args.front();
    EXPECT_NE(run.out.find("Usage"), std::string::npos) << run.out;
  }
  // Unknown words, missing arguments, one argument too many and an empty output path all count as
  // usage errors.
  for (const auto& args : std::vector<Args>{{"frobnicate"},
                                            {"places", "frobnicate"},
                                            {"places", "search"},
                                            {"open"},
                                            {"unit", "celsius", "x"},
                                            {"controls"},
                                            {"controls", "--out"},
                                            {"controls", "--out", ""}}) {
    auto run = app(args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_NE(run.err, "");
  }
  EXPECT_FALSE(exists());
}

TEST_F(AppCommandLine, ControlsDrawsEveryControlLightAndDarkWithTheTreesBeside) {
  // The folder "sheet" does not exist yet, so the command has to create it. The tree file goes
  // beside the image under the same base name.
  const auto png = dir_.path() / "sheet" / "controls.png";
  auto run = app({"controls", "--out", png.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("controls.tree.json"), std::string::npos) << run.out;
  EXPECT_GT(std::filesystem::file_size(png), 10000u);
  const Value tree = platform::json::parse(testing::readText(dir_.path() / "sheet" / "controls.tree.json"));
  // Sets, because a control may have several cells in its row; what matters is that each row turns
  // up in both appearances and that no unexpected one does.
  std::map<std::string, std::set<std::string>> rows;  // appearance -> rows
  for (const auto& cell : tree["cells"])
    rows[cell["appearance"].get<std::string>()].insert(cell["row"].get<std::string>());
  const std::set<std::string> expected{"SquareButton", "SquareButton spinning",        "BarButton",
                                       "Chip",         "SignalTag, eyebrow, hairline", "ShimmerBar",
                                       "WidgetCard"};
  EXPECT_EQ(rows["light"], expected);
  EXPECT_EQ(rows["dark"], expected);
  // A cell's tree is the control as laid out at its moment: the spin at
  // 0.225 s is a quarter turn in.
  bool found = false;
  for (const auto& cell : tree["cells"])
    if (cell["caption"] == "on +0.225 s") {
      found = true;
      EXPECT_NE(cell["tree"].dump().find("\"angle\":90.0"), std::string::npos) << cell["tree"].dump();
    }
  // Without this, a renamed caption would match no cell and the angle would go unchecked while the
  // test still passed.
  EXPECT_TRUE(found);
  // A folder that cannot be written to fails with a message, not a crash.
  auto blocked = app({"controls", "--out", (dir_.path() / "sheet" / "controls.png" / "x.png").string()});
  // The path runs through controls.png, a regular file, so the folder cannot be made whatever
  // rights the user running the test has.
  EXPECT_EQ(blocked.status, 1);
  EXPECT_NE(blocked.err, "");
}

}  // namespace
}  // namespace brisel
