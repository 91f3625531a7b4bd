// The last forecast fetched for each place, kept in memory by a long-lived
// widget host so that a reload whose fetch fails can show it, marked stale,
// instead of the placeholder. Safe for the provider's parallel fetches.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "model/forecast.hpp"
#include "model/place.hpp"

namespace brisel {

class ForecastMemory {
 public:
  // A forecast older than this is no better than none.
  static constexpr double maxAge = 12 * 3600;

  void remember(const Place& place, const Forecast& forecast);
  // The place's last forecast when it was fetched less than maxAge before `now`.
  std::optional<Forecast> recall(const Place& place, Date now) const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Forecast> byPlace_;  // by Place::id()
};

}  // namespace brisel
