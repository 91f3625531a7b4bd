// The clock every part of the program reads for "now". Tests and the widget
// host's --now option pin it to a fixed moment; otherwise it is the system clock.
#pragma once

#include <chrono>
#include <optional>

#include "platform/foundation/date.hpp"

namespace brisel::platform::Clock {

Date now();
// Pins the clock to `fixed`, or releases it with std::nullopt. Thread-safe.
void set(std::optional<Date> fixed);
// Lets the clock run from `start` onwards at the real pace.
void startAt(Date start);

// How the clock is set: pinned, running from a moment of its own, or (both
// empty) the system clock. Taken and put back whole by whoever pins the clock
// for a while and must leave it as it found it.
struct Setting {
  std::optional<Date> fixed;
  std::optional<std::pair<Date, std::chrono::steady_clock::time_point>> runningFrom;
};
Setting setting();
void restore(const Setting& setting);

}  // namespace brisel::platform::Clock
