#include "platform/foundation/clock.hpp"

#include <chrono>
#include <mutex>

namespace brisel::platform::Clock {
namespace {
std::mutex gMutex;
Setting gSetting;
}  // namespace

Date now() {
  using namespace std::chrono;
  {
    std::lock_guard lock(gMutex);
    if (gSetting.fixed) return *gSetting.fixed;
    if (gSetting.runningFrom) {
      auto elapsed = duration_cast<microseconds>(steady_clock::now() - gSetting.runningFrom->second).count();
      return gSetting.runningFrom->first + static_cast<double>(elapsed) / 1e6;
    }
  }
  auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  return Date::since1970(static_cast<double>(micros) / 1e6);
}

void set(std::optional<Date> fixed) {
  std::lock_guard lock(gMutex);
  gSetting = {fixed, std::nullopt};
}

void startAt(Date start) {
  std::lock_guard lock(gMutex);
  gSetting = {std::nullopt, std::pair{start, std::chrono::steady_clock::now()}};
}

Setting setting() {
  std::lock_guard lock(gMutex);
  return gSetting;
}

void restore(const Setting& setting) {
  std::lock_guard lock(gMutex);
  gSetting = setting;
}

}  // namespace brisel::platform::Clock
