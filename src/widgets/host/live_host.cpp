#include "widgets/host/live_host.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <system_error>

#include "platform/foundation/clock.hpp"
#include "platform/foundation/file_watch.hpp"
#include "platform/foundation/http.hpp"

namespace brisel::wk {

Waker::Waker() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

Waker::~Waker() { close(fd_); }

void Waker::wake() const {
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = write(fd_, &one, sizeof one);
}

void Waker::drain() const {
  std::uint64_t count;
  [[maybe_unused]] auto read_ = read(fd_, &count, sizeof count);
}

struct LiveLoop::Impl {
  sigset_t signals, previousMask;
  int signalFd = -1;
  std::vector<std::unique_ptr<platform::FileWatcher>> watchers;
};

LiveLoop::LiveLoop(const std::vector<std::filesystem::path>& watchedFiles, std::vector<int> signals)
    : impl_(std::make_unique<Impl>()), waker_(std::make_shared<Waker>()) {
  sigemptyset(&impl_->signals);
  signals.push_back(SIGINT);
  signals.push_back(SIGTERM);
  for (int s : signals) sigaddset(&impl_->signals, s);
  pthread_sigmask(SIG_BLOCK, &impl_->signals, &impl_->previousMask);
  impl_->signalFd = signalfd(-1, &impl_->signals, SFD_NONBLOCK | SFD_CLOEXEC);
  if (impl_->signalFd < 0) throw std::system_error(errno, std::generic_category(), "signalfd");
  for (const auto& file : watchedFiles) impl_->watchers.push_back(std::make_unique<platform::FileWatcher>(file));
}

LiveLoop::~LiveLoop() {
  close(impl_->signalFd);
  pthread_sigmask(SIG_SETMASK, &impl_->previousMask, nullptr);
}

void LiveLoop::run(const std::vector<Client*>& clients, const std::function<void(int)>& onSignal) {
  while (!stopping_) {
    platform::Date now = platform::Clock::now();
    double wait = 60;
    for (Client* client : clients)
      if (auto next = client->step(now)) wait = std::min(wait, *next - now);
    if (stopping_) break;

    std::vector<pollfd> fds{{impl_->signalFd, POLLIN, 0}, {waker_->descriptor(), POLLIN, 0}};
    for (const auto& watcher : impl_->watchers) fds.push_back({watcher->descriptor(), POLLIN, 0});
    // A date just past still gets a pass of its own after a millisecond.
    wait = std::clamp(wait, 0.001, 60.0);
    timespec timeout{static_cast<time_t>(wait), static_cast<long>((wait - std::floor(wait)) * 1e9)};
    if (ppoll(fds.data(), fds.size(), &timeout, nullptr) < 0 && errno != EINTR)
      throw std::system_error(errno, std::generic_category(), "ppoll");

    if (fds[1].revents) waker_->drain();
    bool changed = false;
    for (const auto& watcher : impl_->watchers) changed |= watcher->takeChanges();
    if (changed)
      for (Client* client : clients) client->reloadNow();
    signalfd_siginfo info;
    while (read(impl_->signalFd, &info, sizeof info) == sizeof info) {
      int signal = static_cast<int>(info.ssi_signo);
      if (signal == SIGINT || signal == SIGTERM) {
        // What is still being fetched would only be thrown away.
        platform::http::cancelAll();
        stopping_ = true;
      } else if (onSignal)
        onSignal(signal);
    }
  }
}

}  // namespace brisel::wk
