// The clock every part of the program reads for "now". Tests and the widget
// host's --now option pin it to a fixed moment; otherwise it is the system clock.
#pragma once

#include <optional>

#include "platform/foundation/date.hpp"

namespace brisel::platform::Clock {

Date now();
// Pins the clock to `fixed`, or releases it with std::nullopt. Thread-safe.
void set(std::optional<Date> fixed);
// Lets the clock run from `start` onwards at the real pace.
void startAt(Date start);

}  // namespace brisel::platform::Clock
