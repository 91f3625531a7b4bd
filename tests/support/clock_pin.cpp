#include "support/clock_pin.hpp"

#include <chrono>
#include <cmath>

#include "platform/foundation/clock.hpp"

namespace brisel::testing {

namespace {

platform::Date systemNow() {
  using namespace std::chrono;
  const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  return platform::Date::since1970(static_cast<double>(micros) / 1e6);
}

}  // namespace

ClockPin::ClockPin(platform::Date at) : at_(at) {
  // The clock does not say how it is set, so it is watched: a pinned clock
  // stands still, a running one moves within microseconds, and the system
  // clock is the one that reads what the system's does.
  using namespace std::chrono;
  then_ = platform::Clock::now();
  taken_ = steady_clock::now();
  platform::Date later = then_;
  while (later == then_ && steady_clock::now() - taken_ < milliseconds(2)) later = platform::Clock::now();
  if (later == then_)
    before_ = Before::pinned;
  else if (std::fabs(later.timeIntervalSince1970 - systemNow().timeIntervalSince1970) < 0.05)
    before_ = Before::system;
  else
    before_ = Before::running;
  platform::Clock::set(at);
}

ClockPin::~ClockPin() {
  switch (before_) {
    case Before::pinned: platform::Clock::set(then_); break;
    case Before::system: platform::Clock::set(std::nullopt); break;
    case Before::running: {
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - taken_).count();
      platform::Clock::startAt(then_ + elapsed);
      break;
    }
  }
}

void ClockPin::moveTo(platform::Date at) {
  at_ = at;
  platform::Clock::set(at);
}

}  // namespace brisel::testing
