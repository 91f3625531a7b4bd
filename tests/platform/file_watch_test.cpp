/*
 * Checks that a FileWatcher reports changes to one file and stays quiet about its neighbours, even
 * when the file's folder does not exist yet. changes() waits on the watcher's descriptor and asks
 * takeChanges() whether the event concerned the file. The tests run their steps in order on a
 * single watcher, so each step starts from the state the last one left.
 */
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>

#include "platform/foundation/file_watch.hpp"
#include "platform/foundation/files.hpp"
#include "support/support.hpp"

namespace brisel::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether the watcher reports the file changed before `within` has passed.
bool changes(FileWatcher& watcher, std::chrono::milliseconds within = 2000ms) {
  auto deadline = std::chrono::steady_clock::now() + within;
  while (true) {
    // Recomputed on each pass so that wake-ups for other files do not extend the total wait. Less
    // than a millisecond left truncates to 0 and ends the loop.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{watcher.descriptor(), POLLIN, 0};
    poll(&fd, 1, int(left.count()));
    // A wake-up alone proves nothing, since the descriptor may signal for another file in the
    // folder; only true from takeChanges() counts. After a timeout this is false too, and the next
    // pass returns.
    if (watcher.takeChanges()) return true;
  }
}

TEST(FileWatcherTest, WritesReplacementsAndRemovalsOfTheFile) {
  testing::TempDir dir;
  auto file = dir.path() / "shared.json";
  testing::writeText(file, "{}");
  FileWatcher watcher(file);
  struct Case {
    const char* what;
    std::function<void()> act;
    bool seen;
  } cases[] = {
      {"written in place", [&] { testing::writeText(file, "{\"a\":1}"); }, true},
      {"replaced by a rename", [&] { ASSERT_TRUE(files::writeFileAtomically(file, "{\"b\":2}")); }, true},
      {"another file beside it", [&] { testing::writeText(dir.path() / "other.json", "x"); }, false},
      {"another file renamed beside it",
       [&] {
         testing::writeText(dir.path() / "a.tmp", "x");
         fs::rename(dir.path() / "a.tmp", dir.path() / "b.json");
       },
       false},
      {"removed", [&] { fs::remove(file); }, true},
      {"written again", [&] { testing::writeText(file, "{}"); }, true},
  };
  for (const auto& c : cases) {
    // A failed ASSERT inside act leaves only that lambda; the check below still runs.
    c.act();
    // Expected silence has to be waited out in full, so it gets a short window. The longer one is
    // just an upper limit, as a change returns at once.
    EXPECT_EQ(changes(watcher, c.seen ? 2000ms : 300ms), c.seen) << c.what;
  }
}

TEST(FileWatcherTest, FolderThatAppearsLater) {
  testing::TempDir dir;
  // Two levels are missing at first, so the watcher starts without even the parent of the file's
  // folder.
  auto folder = dir.path() / "data" / "group";
  auto file = folder / "shared.json";
  FileWatcher watcher(file);
  EXPECT_FALSE(changes(watcher, 200ms));

  fs::create_directories(folder);
  // The watcher is not asked anything between making the folders and writing the file, so it must
  // report a file that may already exist when it first notices the folder.
  ASSERT_TRUE(files::writeFileAtomically(file, "{}"));
  EXPECT_TRUE(changes(watcher)) << "folder made, then the file";
  ASSERT_TRUE(files::writeFileAtomically(file, "{\"x\":1}"));
  EXPECT_TRUE(changes(watcher)) << "replaced once the folder is watched";

  // The folder goes away with the file, then comes back.
  fs::remove_all(dir.path() / "data");
  EXPECT_TRUE(changes(watcher)) << "folder removed";
  fs::create_directories(folder);
  testing::writeText(file, "{}");
  EXPECT_TRUE(changes(watcher)) << "folder and file back";
}

}  // namespace
}  // namespace brisel::platform
