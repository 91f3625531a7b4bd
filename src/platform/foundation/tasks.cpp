#include "platform/foundation/tasks.hpp"

#include <algorithm>

namespace brisel::platform {

void TaskScope::spawn(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  // A long-lived host spawns tasks for as long as it runs; an exited thread
  // keeps its stack until it is joined, so finished ones are joined here.
  auto finished = std::partition(tasks_.begin(), tasks_.end(), [](const Task& t) { return !t.finished->load(); });
  for (auto it = finished; it != tasks_.end(); ++it) it->thread.join();
  tasks_.erase(finished, tasks_.end());

  auto flag = std::make_shared<std::atomic<bool>>(false);
  tasks_.push_back({std::thread([work = std::move(work), flag] {
                      // A task that throws ends alone; the owner of the scope carries on.
                      try {
                        work();
                      } catch (...) {
                      }
                      flag->store(true);
                    }),
                    flag});
}

void TaskScope::waitAll() {
  while (true) {
    std::vector<Task> running;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;
      running.swap(tasks_);
    }
    // Tasks may spawn further tasks while we wait; loop until none are left.
    for (auto& t : running) t.thread.join();
  }
}

std::size_t TaskScope::held() {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

}  // namespace brisel::platform
