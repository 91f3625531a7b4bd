#include "platform/foundation/clock.hpp"

#include <chrono>
#include <mutex>

namespace brisel::platform::Clock {
namespace {
std::mutex gMutex;
std::optional<Date> gFixed;
}  // namespace

Date now() {
  {
    std::lock_guard lock(gMutex);
    if (gFixed) return *gFixed;
  }
  using namespace std::chrono;
  auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  return Date::since1970(static_cast<double>(micros) / 1e6);
}

void set(std::optional<Date> fixed) {
  std::lock_guard lock(gMutex);
  gFixed = fixed;
}

}  // namespace brisel::platform::Clock
