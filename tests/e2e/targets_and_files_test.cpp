// End-to-end: what the programs do to the files they are pointed at when
// those are not what they expect: a device or pipe as the picture, a full
// disk, a lock someone never lets go, a folder that cannot be written, a
// symbolic link, a snapshot far too large. Each row says how the program
// must end and what must become of the file.
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "end_to_end.hpp"

namespace brisel {
namespace {

using namespace e2e;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Public, for the rows of the table below.
class TargetsAndFiles : public EndToEnd {
 public:
  using EndToEnd::dir_;
  using EndToEnd::snapshotText;
  fs::path snapshotFile() const { return data() / config::appGroup / "shared.json"; }
  fs::path picture() const { return dir_.path() / "sky.png"; }
  std::string sky(const std::string& kind = "clear") const {
    return std::string(BRISEL_E2E_BINARY) + " sky --kind " + kind + " --size 40x40 --scale 1 --out ";
  }
  // A good picture to start from, and its bytes.
  std::string goodPicture(const fs::path& at) {
    auto run = testing::runProcess(BRISEL_E2E_BINARY,
                                   {"sky", "--kind", "snow", "--size", "40x40", "--scale", "1", "--out", at.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    return testing::readText(at);
  }
  void twoPlaces() { replaceSnapshot(places(2), std::nullopt); }
  void snapshotIs(const std::string& text) {
    writeSnapshot(text);
    before_ = text;
  }
  void unchanged() const { EXPECT_EQ(testing::readText(snapshotFile()), before_); }

  std::string before_;
};

// The files beside `file` that a writer made and left (".<name>.XXXXXX").
std::vector<std::string> leftovers(const fs::path& file) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("." + file.filename().string() + ".")) found.push_back(name);
  }
  return found;
}

fs::file_type typeOf(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type();
}

struct Row {
  const char* name;
  // Sets the files up; returns what to run, through the shell (program
  // paths are put in by the row itself).
  std::function<std::string(TargetsAndFiles&)> prepare;
  int status;
  std::chrono::seconds within;
  const char* says;  // part of what it prints on standard error; "" for nothing asked
  std::function<void(TargetsAndFiles&)> check;
};

class TargetsAndFilesTable : public TargetsAndFiles, public ::testing::WithParamInterface<Row> {};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

TEST_P(TargetsAndFilesTable, EndsInTimeAndKeepsWhatWasThere) {
  const Row& row = GetParam();
  const std::string command = row.prepare(*this);
  const auto started = std::chrono::steady_clock::now();
  auto run = testing::runProcess("/bin/sh", {"-c", command}, environment());
  if (run.status == 77) GTEST_SKIP() << "no mount namespace of its own here: " << run.err;
  EXPECT_LT(std::chrono::steady_clock::now() - started, row.within) << "it took too long";
  EXPECT_EQ(run.status, row.status) << run.err;
  EXPECT_NE(run.err.find(row.says), std::string::npos) << run.err;
  row.check(*this);
}

// Held by the test while the row runs: nobody lets go of it.
std::unique_ptr<platform::files::ExclusiveLock> gHeld;

std::string heldLockRow(TargetsAndFiles& t, const std::string& args) {
  t.snapshotIs(TargetsAndFiles::snapshotText(places(2), std::nullopt));
  gHeld = std::make_unique<platform::files::ExclusiveLock>(t.snapshotFile().string() + ".lock");
  return std::string(BRISEL_APP_E2E_BINARY) + " " + args;
}

void unchangedAndReleased(TargetsAndFiles& t) {
  gHeld.reset();
  t.unchanged();
}

const Row rows[] = {
    {"PictureOverAnExistingGoodOne",
     [](TargetsAndFiles& t) {
       t.goodPicture(t.picture());
       fs::permissions(t.picture(), fs::perms(0640));
       return t.sky("thunderstorm") + t.picture().string();
     },
     0, 2s, "",
     [](TargetsAndFiles& t) {
       EXPECT_EQ(testing::readText(t.picture()).substr(1, 3), "PNG");
       EXPECT_EQ(fs::status(t.picture()).permissions(), fs::perms(0640));
       EXPECT_TRUE(leftovers(t.picture()).empty());
     }},
    // A device node behaves the same; a pipe is one anybody may make.
    {"PictureOntoAPipe",
     [](TargetsAndFiles& t) {
       EXPECT_EQ(::mkfifo(t.picture().c_str(), 0644), 0);
       return t.sky() + t.picture().string();
     },
     1, 10s, "not a regular file",
     [](TargetsAndFiles& t) {
       EXPECT_EQ(typeOf(t.picture()), fs::file_type::fifo);
       EXPECT_TRUE(leftovers(t.picture()).empty());
     }},
    {"PictureIntoAMissingFolder",
     [](TargetsAndFiles& t) { return t.sky() + (t.picture().parent_path() / "no/such.png").string(); }, 1, 10s,
     "cannot write",
     [](TargetsAndFiles& t) { EXPECT_EQ(typeOf(t.picture().parent_path() / "no"), fs::file_type::not_found); }},
    // In a mount namespace of its own: a small tmpfs holding a good
    // picture, filled to the last byte before the new one is written.
    {"PictureOnAFullDisk",
     [](TargetsAndFiles& t) {
       const auto disk = t.dir_.path() / "disk";
       fs::create_directories(disk);
       const std::string good = t.goodPicture(t.dir_.path() / "good.png");
       return "unshare -rm sh -c 'mount -t tmpfs -o size=256k none " + disk.string() + " || exit 77; cp " +
              (t.dir_.path() / "good.png").string() + " " + disk.string() + "/p.png; cat /dev/zero > " + disk.string() +
              "/fill 2>/dev/null; " + t.sky("thunderstorm") + disk.string() + "/p.png; status=$?; cmp -s " +
              (t.dir_.path() / "good.png").string() + " " + disk.string() + "/p.png || exit 99; ls -a " +
              disk.string() + " | grep -q p.png. && exit 98; exit $status'";
     },
     1, 10s, "cannot write", [](TargetsAndFiles&) {}},
    {"WatchIntoAFolderItCannotWrite",
     [](TargetsAndFiles& t) {
       testing::writeText(t.dir_.path() / "a-file", "x");
       return std::string(BRISEL_E2E_BINARY) + " watch --widget now --out " + (t.dir_.path() / "a-file/out").string();
     },
     1, 5s, "cannot write into", [](TargetsAndFiles&) {}},
    {"UnitUnderAHeldLock", [](TargetsAndFiles& t) { return heldLockRow(t, "unit fahrenheit"); }, 1, 10s,
     "another Brisel process is changing", unchangedAndReleased},
    {"AddUnderAHeldLock", [](TargetsAndFiles& t) { return heldLockRow(t, "places add --lat 5 --lon 5 --name Five"); },
     1, 10s, "another Brisel process is changing", unchangedAndReleased},
    {"ResetUnderAHeldLock", [](TargetsAndFiles& t) { return heldLockRow(t, "places reset"); }, 1, 10s,
     "another Brisel process is changing", unchangedAndReleased},
    {"OpenLinkUnderAHeldLock", [](TargetsAndFiles& t) { return heldLockRow(t, "'brisel://place?id=12.000,22.000'"); },
     1, 10s, "another Brisel process is changing", unchangedAndReleased},
    {"SymlinkedSnapshot",
     [](TargetsAndFiles& t) {
       const auto real = t.dir_.path() / "real" / "shared.json";
       fs::create_directories(real.parent_path());
       testing::writeText(real, TargetsAndFiles::snapshotText(places(1), std::nullopt));
       fs::permissions(real, fs::perms(0600));
       fs::create_directories(t.snapshotFile().parent_path());
       fs::create_symlink(real, t.snapshotFile());
       return std::string(BRISEL_APP_E2E_BINARY) + " places add --lat 5 --lon 5 --name Five";
     },
     0, 10s, "",
     [](TargetsAndFiles& t) {
       const auto real = t.dir_.path() / "real" / "shared.json";
       EXPECT_EQ(typeOf(t.snapshotFile()), fs::file_type::symlink);
       EXPECT_EQ(platform::json::parse(testing::readText(real))["places"].size(), 2u);
       EXPECT_EQ(fs::status(real).permissions(), fs::perms(0600));
     }},
    {"SnapshotOfTwoMegabytes",
     [](TargetsAndFiles& t) {
       Value big = Value::parse(TargetsAndFiles::snapshotText(places(1), std::nullopt));
       big["padding"] = std::string(2'000'000, 'x');  // a key readers skip
       t.snapshotIs(big.dump());
       return std::string(BRISEL_APP_E2E_BINARY) + " places add --lat 5 --lon 5 --name Five";
     },
     1, 10s, "places reset", [](TargetsAndFiles& t) { t.unchanged(); }},
    {"SnapshotOfTooManyPlaces",
     [](TargetsAndFiles& t) {
       t.snapshotIs(TargetsAndFiles::snapshotText(places(501), std::nullopt));
       return std::string(BRISEL_APP_E2E_BINARY) + " places add --lat 5 --lon 5 --name Five";
     },
     1, 10s, "More than 500 places", [](TargetsAndFiles& t) { t.unchanged(); }},
    {"TemporariesLeftByAKilledWriter",
     [](TargetsAndFiles& t) {
       t.twoPlaces();
       const auto dir = t.snapshotFile().parent_path();
       testing::writeText(dir / ".shared.json.Abc123", "{\"places\"");
       testing::writeText(dir / ".shared.json.Def456", "{\"pla");
       const timeval old[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
       EXPECT_EQ(::utimes((dir / ".shared.json.Abc123").c_str(), old), 0);
       return std::string(BRISEL_APP_E2E_BINARY) + " places add --lat 5 --lon 5 --name Five";
     },
     0, 10s, "",
     [](TargetsAndFiles& t) {
       // The one a minute old goes; one that may still be written stays.
       EXPECT_EQ(leftovers(t.snapshotFile()), std::vector<std::string>{".shared.json.Def456"});
       EXPECT_EQ(platform::json::parse(testing::readText(t.snapshotFile()))["places"].size(), 3u);
     }},
};

INSTANTIATE_TEST_SUITE_P(Hostile, TargetsAndFilesTable, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

// The snapshot that is refused by the host application is refused by the
// widgets too: they show the fallback place, as for a broken file.
TEST_F(TargetsAndFiles, AnOversizedSnapshotShowsTheFallbackPlace) {
  serveForecasts();
  writeSnapshot(places(501), std::nullopt);
  auto run = render({"--widget", "now", "--family", "small"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(cities("now", "small"), std::vector<std::string>{"Innsbruck:yes"});
}

}  // namespace
}  // namespace brisel
