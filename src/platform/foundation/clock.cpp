#include "platform/foundation/clock.hpp"

#include <chrono>
#include <mutex>

namespace brisel::platform::Clock {
namespace {
std::mutex gMutex;
std::optional<Date> gFixed;
std::optional<std::pair<Date, std::chrono::steady_clock::time_point>> gRunningFrom;
}  // namespace

Date now() {
  using namespace std::chrono;
  {
    std::lock_guard lock(gMutex);
    if (gFixed) return *gFixed;
    if (gRunningFrom) {
      auto elapsed = duration_cast<microseconds>(steady_clock::now() - gRunningFrom->second).count();
      return gRunningFrom->first + static_cast<double>(elapsed) / 1e6;
    }
  }
  auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  return Date::since1970(static_cast<double>(micros) / 1e6);
}

void set(std::optional<Date> fixed) {
  std::lock_guard lock(gMutex);
  gFixed = fixed;
  gRunningFrom.reset();
}

void startAt(Date start) {
  std::lock_guard lock(gMutex);
  gFixed.reset();
  gRunningFrom = {start, std::chrono::steady_clock::now()};
}

}  // namespace brisel::platform::Clock
