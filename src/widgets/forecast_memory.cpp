#include "widgets/forecast_memory.hpp"

namespace brisel {

void ForecastMemory::remember(const Place& place, const Forecast& forecast) {
  std::lock_guard lock(mutex_);
  byPlace_.insert_or_assign(place.id(), forecast);
}

std::optional<Forecast> ForecastMemory::recall(const Place& place, Date now) const {
  std::lock_guard lock(mutex_);
  auto it = byPlace_.find(place.id());
  if (it == byPlace_.end() || now - it->second.fetchedAt >= maxAge) return std::nullopt;
  return it->second;
}

}  // namespace brisel
