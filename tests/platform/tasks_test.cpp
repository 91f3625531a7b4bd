#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/foundation/tasks.hpp"

namespace brisel::platform {
namespace {

using namespace std::chrono_literals;

TEST(TaskGroupTest, YieldsResultsInFinishingOrderAndRunsChildrenTogether) {
  TaskGroup<int> group;
  std::atomic<int> running{0}, peak{0};
  for (int i = 0; i < 4; ++i) {
    group.add([i, &running, &peak] {
      int now = ++running;
      int seen = peak.load();
      while (now > seen && !peak.compare_exchange_weak(seen, now)) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(40 * (4 - i)));
      --running;
      return i;
    });
  }
  std::vector<int> order;
  while (auto r = group.next()) order.push_back(*r);
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(peak.load(), 4);
  EXPECT_FALSE(group.next());
}

TEST(TaskScopeTest, WaitsForEveryTaskIncludingOnesSpawnedByTasks) {
  std::atomic<int> finished{0};
  {
    TaskScope scope;
    for (int i = 0; i < 3; ++i) {
      scope.spawn([&] {
        std::this_thread::sleep_for(10ms);
        scope.spawn([&] {
          std::this_thread::sleep_for(10ms);
          ++finished;
        });
        ++finished;
      });
    }
    scope.waitAll();
    EXPECT_EQ(finished.load(), 6);
  }
}

TEST(TaskScopeTest, FinishedTasksAreJoinedAsNewOnesStart) {
  // A host that runs for days spawns a task per reload; the dead ones must
  // not pile up until the end.
  TaskScope scope;
  for (int i = 0; i < 50; ++i) {
    std::atomic<bool> done{false};
    scope.spawn([&] { done = true; });
    while (!done) std::this_thread::yield();
    std::this_thread::sleep_for(1ms);  // lets the thread finish its last steps
  }
  EXPECT_LE(scope.held(), 2u);
  scope.waitAll();
  EXPECT_EQ(scope.held(), 0u);
}

}  // namespace
}  // namespace brisel::platform
