// The tests' clock pin: whatever the clock was before it, pinned, running
// from a moment of its own or the system's, it is that again afterwards.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>

#include "platform/foundation/clock.hpp"
#include "support/clock_pin.hpp"

namespace brisel {
namespace {

using platform::Date;

double systemSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Whether the clock reads later than `now` within a moment.
bool moves(Date now) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
  while (std::chrono::steady_clock::now() < end)
    if (platform::Clock::now() > now) return true;
  return false;
}

TEST(ClockPin, PinsAndRestoresWhatWasThereBefore) {
  const Date pinnedAt = Date::since1970(1'000'000'000), runningFrom = Date::since1970(1'500'000'000);
  struct Case {
    const char* before;
    std::function<void()> set;
    std::function<bool(Date)> isBack;  // given the clock's reading after the pin
  } cases[] = {
      {"the system's", [] { platform::Clock::set(std::nullopt); },
       [](Date now) { return std::fabs(now.timeIntervalSince1970 - systemSeconds()) < 0.05; }},
      {"pinned", [&] { platform::Clock::set(pinnedAt); }, [&](Date now) { return now == pinnedAt; }},
      {"running from a moment of its own", [&] { platform::Clock::startAt(runningFrom); },
       [&](Date now) { return now >= runningFrom && now - runningFrom < 5 && moves(now); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    c.set();
    {
      testing::ClockPin pin(Date::since1970(42));
      EXPECT_EQ(platform::Clock::now(), Date::since1970(42));
      pin.moveTo(Date::since1970(43));
      EXPECT_EQ(platform::Clock::now(), Date::since1970(43));
    }
    const Date after = platform::Clock::now();
    EXPECT_TRUE(c.isBack(after)) << after.timeIntervalSince1970;
  }
  platform::Clock::set(std::nullopt);
}

// A failed assertion between pin and unpin ends the test early; the clock
// must not stay pinned for the tests after it.
TEST(ClockPin, RestoresWhenAnAssertionEndsTheTestEarly) {
  platform::Clock::set(std::nullopt);
  EXPECT_FATAL_FAILURE(
      {
        brisel::testing::ClockPin pin(brisel::platform::Date::since1970(42));
        ASSERT_TRUE(false) << "a failed assertion";
      },
      "a failed assertion");
  EXPECT_NEAR(platform::Clock::now().timeIntervalSince1970, systemSeconds(), 0.05);
}

}  // namespace
}  // namespace brisel
