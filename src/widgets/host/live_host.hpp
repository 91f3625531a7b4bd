// The event loop of a long-lived widget host (watch, bar), asleep until an
// entry or reload date, a provider's answer, a changed shared file or a
// signal; and TimelineFollower, which keeps one widget's timelines coming.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/date.hpp"
#include "widgets/host/host.hpp"
#include "widgets/host/timeline.hpp"

namespace brisel::wk {

// Wakes a waiting LiveLoop from any thread; shared, so a provider task that
// answers after the loop has gone still has something to call.
class Waker {
 public:
  Waker();
  ~Waker();
  Waker(const Waker&) = delete;
  Waker& operator=(const Waker&) = delete;
  void wake() const;
  int descriptor() const { return fd_; }
  void drain() const;

 private:
  int fd_;
};

class LiveLoop {
 public:
  // Something the loop drives.
  class Client {
   public:
    virtual ~Client() = default;
    // Does what is due at `now`; returns when it needs the loop next (none:
    // only when woken).
    virtual std::optional<platform::Date> step(platform::Date now) = 0;
    // A file the widgets read has changed.
    virtual void reloadNow() = 0;
  };

  // Blocks SIGINT, SIGTERM and `signals` in the calling thread, so construct
  // it before any thread starts: later threads inherit the mask, and only
  // the loop takes these signals.
  explicit LiveLoop(const std::vector<std::filesystem::path>& watchedFiles, std::vector<int> signals = {});
  ~LiveLoop();
  LiveLoop(const LiveLoop&) = delete;
  LiveLoop& operator=(const LiveLoop&) = delete;

  const std::shared_ptr<Waker>& waker() const { return waker_; }

  // Runs until SIGINT, SIGTERM or stop(). Each pass lets every client do what
  // is due, then waits for the earliest date a client named, at most a
  // minute (so a clock that jumped, as after a suspend, is seen soon). A
  // changed watched file tells every client to reload; the signals given at
  // construction go to `onSignal`.
  void run(const std::vector<Client*>& clients, const std::function<void(int signal)>& onSignal = {});
  // Ends run() after the current pass; for clients and signal handlers.
  void stop() { stopping_ = true; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::shared_ptr<Waker> waker_;
  bool stopping_ = false;
};

// A failed timeline request is tried again after this long.
inline constexpr double kRetryAfterFailure = 900;

// One widget's timelines: asks for one at once, again after its reload date
// (or kRetryAfterFailure after a request that failed) and whenever told to;
// shows each entry from its date on.
template <class Entry>
class TimelineFollower final : public LiveLoop::Client {
 public:
  // Starts a request; the completion may run later on any thread, or never
  // (a provider task that failed), which counts as a failed request.
  using Request = std::function<void(std::function<void(Timeline<Entry>)>)>;

  TimelineFollower(Request request, std::function<void(const Entry&)> show, std::shared_ptr<Waker> waker)
      : request_(std::move(request)), show_(std::move(show)), waker_(std::move(waker)) {}

  // Called with each answer: whether a timeline came, and when the next request is due.
  std::function<void(bool answered, platform::Date next)> onAnswer;

  std::optional<platform::Date> step(platform::Date now) override {
    if (pending_ && collect(now)) pending_ = false;
    if (!pending_ && (reloadWanted_ || !reloadAt_ || now >= *reloadAt_)) start();
    std::optional<platform::Date> next;
    if (timeline_) {
      const auto& entries = timeline_->entries;
      std::optional<std::size_t> due;
      for (std::size_t i = shown_.value_or(0); i < entries.size() && entries[i].date <= now; ++i) due = i;
      if (due && due != shown_) {
        shown_ = due;
        show_(entries[*due]);
      }
      std::size_t upcoming = shown_ ? *shown_ + 1 : 0;
      if (upcoming < entries.size()) next = entries[upcoming].date;
    }
    if (!pending_ && (!next || *reloadAt_ < *next)) next = reloadAt_;
    return next;
  }

  // Asks again as soon as possible; an answer still on its way is dropped,
  // since it was made from what has just changed.
  void reloadNow() override { reloadWanted_ = true; }

 private:
  struct Slot {
    std::mutex mutex;
    std::optional<std::optional<Timeline<Entry>>> answer;
  };

  void start() {
    pending_ = true;
    reloadWanted_ = false;
    auto slot = std::make_shared<Slot>();
    slot_ = slot;
    auto deliver = [slot, waker = waker_](std::optional<Timeline<Entry>> timeline) {
      {
        std::lock_guard lock(slot->mutex);
        slot->answer = std::move(timeline);
      }
      waker->wake();
    };
    request_(std::function<void(Timeline<Entry>)>(Completion<Timeline<Entry>>(
        [deliver](Timeline<Entry> t) { deliver(std::move(t)); }, [deliver] { deliver(std::nullopt); })));
  }

  // Takes the answer when it has come; true then.
  bool collect(platform::Date now) {
    std::optional<Timeline<Entry>> answer;
    {
      std::lock_guard lock(slot_->mutex);
      if (!slot_->answer) return false;
      answer = std::move(*slot_->answer);
    }
    if (reloadWanted_) return true;
    bool answered = answer.has_value();
    reloadAt_ = answered ? answer->policy.after : now + kRetryAfterFailure;
    // After a failure the last timeline carries on until the retry.
    if (answered) {
      timeline_ = std::move(answer);
      shown_.reset();
    }
    if (onAnswer) onAnswer(answered, *reloadAt_);
    return true;
  }

  Request request_;
  std::function<void(const Entry&)> show_;
  std::shared_ptr<Waker> waker_;
  std::shared_ptr<Slot> slot_;
  bool pending_ = false;
  bool reloadWanted_ = false;
  std::optional<platform::Date> reloadAt_;
  std::optional<Timeline<Entry>> timeline_;
  std::optional<std::size_t> shown_;
};

}  // namespace brisel::wk
