#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/foundation/tasks.hpp"
#include "support/support.hpp"

namespace brisel::platform {
namespace {

using namespace std::chrono_literals;

// Each wait in these tests is bounded, so a fault shows as a failed
// expectation rather than a test that never ends.
constexpr auto kBound = 10s;

TEST(TaskGroupTest, YieldsResultsInFinishingOrderAndRunsChildrenTogether) {
  TaskGroup<int> group;
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0, mayFinish = -1;
  bool together[4] = {};
  for (int i = 0; i < 4; ++i) {
    group.add([&, i] {
      std::unique_lock lock(mutex);
      ++started;
      changed.notify_all();
      // All four run at once: each sees the others start while it runs.
      together[i] = changed.wait_for(lock, kBound, [&] { return started == 4; });
      changed.wait_for(lock, kBound, [&] { return mayFinish == i; });
      return i;
    });
  }
  // The children finish in the reverse of their adding order, each only
  // once the one before it has been yielded.
  for (int i = 3; i >= 0; --i) {
    {
      std::lock_guard lock(mutex);
      mayFinish = i;
    }
    changed.notify_all();
    EXPECT_EQ(group.next(), std::optional<int>(i));
  }
  EXPECT_FALSE(group.next());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(together[i]) << "child " << i << " ran alone";
}

TEST(TaskScopeTest, WaitsForEveryTaskIncludingOnesSpawnedByTasks) {
  std::atomic<int> finished{0};
  std::atomic<bool> waiting{false};
  // Tasks and the tasks they spawn go on only once the test is about to
  // wait, so waitAll() finds work spawned while it waits.
  const auto untilWaiting = [&] {
    const auto end = std::chrono::steady_clock::now() + kBound;
    while (!waiting && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  };
  {
    TaskScope scope;
    for (int i = 0; i < 3; ++i) {
      scope.spawn([&] {
        untilWaiting();
        scope.spawn([&] {
          untilWaiting();
          ++finished;
        });
        ++finished;
      });
    }
    waiting = true;
    scope.waitAll();
    EXPECT_EQ(finished.load(), 6);
  }
}

TEST(TaskScopeTest, FinishedTasksAreJoinedAsNewOnesStart) {
  // A host that runs for days spawns a task per reload; the dead ones must
  // not pile up until the end.
  const auto threads = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}); };
  const auto alone = threads();
  TaskScope scope;
  for (int i = 0; i < 50; ++i) {
    std::atomic<bool> done{false};
    scope.spawn([&] { done = true; });
    while (!done) std::this_thread::yield();
    // The task's thread has ended (it leaves the process's list of threads
    // after marking itself finished), so the next spawn may join it.
    ASSERT_TRUE(testing::waitFor([&] { return threads() == alone; }, std::chrono::milliseconds(kBound)));
  }
  EXPECT_LE(scope.held(), 2u);
  scope.waitAll();
  EXPECT_EQ(scope.held(), 0u);
}

}  // namespace
}  // namespace brisel::platform
