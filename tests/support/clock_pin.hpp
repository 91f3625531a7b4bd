// Pins the program's clock for a scope: the clock reads `at` from
// construction on, and on destruction it goes back to what it was before,
// pinned or running, even when a failed assertion ends the test early.
//
//   testing::ClockPin pin(platform::Date::since1970(1'700'000'000));
//   pin.moveTo(pin.at() + 3600);  // an hour later, still pinned
#pragma once

#include "platform/foundation/clock.hpp"
#include "platform/foundation/date.hpp"

namespace brisel::testing {

class ClockPin {
 public:
  explicit ClockPin(platform::Date at);
  ~ClockPin();
  ClockPin(const ClockPin&) = delete;
  ClockPin& operator=(const ClockPin&) = delete;

  platform::Date at() const { return at_; }
  // Pins the clock to another moment; the destructor still restores what
  // was there before the pin.
  void moveTo(platform::Date at);

 private:
  platform::Clock::Setting before_;
  platform::Date at_;
};

}  // namespace brisel::testing
