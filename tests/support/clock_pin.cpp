#include "support/clock_pin.hpp"

namespace brisel::testing {

ClockPin::ClockPin(platform::Date at) : before_(platform::Clock::setting()), at_(at) { platform::Clock::set(at); }

ClockPin::~ClockPin() { platform::Clock::restore(before_); }

void ClockPin::moveTo(platform::Date at) {
  at_ = at;
  platform::Clock::set(at);
}

}  // namespace brisel::testing
