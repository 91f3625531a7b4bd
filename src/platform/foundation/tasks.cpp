#include "platform/foundation/tasks.hpp"

namespace brisel::platform {

void TaskScope::spawn(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  threads_.emplace_back([work = std::move(work)] {
    // A task that throws ends alone; the owner of the scope carries on.
    try {
      work();
    } catch (...) {
    }
  });
}

void TaskScope::waitAll() {
  while (true) {
    std::vector<std::thread> running;
    {
      std::lock_guard lock(mutex_);
      if (threads_.empty()) return;
      running.swap(threads_);
    }
    // Tasks may spawn further tasks while we wait; loop until none are left.
    for (auto& t : running) t.join();
  }
}

}  // namespace brisel::platform
