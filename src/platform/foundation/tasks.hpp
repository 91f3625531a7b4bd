// Structured concurrency on std::thread: unstructured tasks owned by a scope
// that joins every one before it goes away, and task groups whose children
// return values, gathered in the order they finish.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace brisel::platform {

// Owns detached-looking tasks: spawn() returns at once, waitAll() (and the
// destructor) block until every task spawned so far has finished.
class TaskScope {
 public:
  TaskScope() = default;
  TaskScope(const TaskScope&) = delete;
  TaskScope& operator=(const TaskScope&) = delete;
  ~TaskScope() { waitAll(); }

  void spawn(std::function<void()> work);
  void waitAll();
  // Tasks spawned and not yet joined: the running ones, and finished ones
  // until the next spawn joins them.
  std::size_t held();

 private:
  struct Task {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::mutex mutex_;
  std::vector<Task> tasks_;
};

// Runs each child on its own thread; next() yields results as children
// finish. The group joins every child before it is destroyed.
template <class Result>
class TaskGroup {
 public:
  TaskGroup() = default;
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;
  ~TaskGroup() {
    for (auto& t : threads_) t.join();
  }

  void add(std::function<Result()> child) {
    ++pending_;
    threads_.emplace_back([this, child = std::move(child)] {
      Result r = child();
      std::lock_guard lock(mutex_);
      finished_.push_back(std::move(r));
      ready_.notify_one();
    });
  }

  // The next finished child's result; none when every child has been collected.
  std::optional<Result> next() {
    if (pending_ == 0) return std::nullopt;
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return !finished_.empty(); });
    Result r = std::move(finished_.front());
    finished_.pop_front();
    --pending_;
    return r;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Result> finished_;
  std::vector<std::thread> threads_;
  std::size_t pending_ = 0;
};

}  // namespace brisel::platform
