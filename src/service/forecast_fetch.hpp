// Forecasts for the places of one timeline, fetched as a good client of the
// forecast service: places the shared cache holds fresh are not asked for,
// the others go in one request, at most kMaxInFlight requests of the process
// are in flight at once, and refusals the service asks us to retry are
// retried after the wait it names, within the timeline's time limit.
#pragma once

#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/forecast.hpp"
#include "model/place.hpp"
#include "platform/foundation/date.hpp"
#include "service/open_meteo.hpp"

namespace brisel::OpenMeteo {

// Requests of one process in flight at once, across all its widgets and
// windows; the service refuses a client with more than a few.
inline constexpr int kMaxInFlight = 2;

// The service refused with 429 or 503 and the wait it asks for (or our own,
// growing one) would end past the time limit.
class Busy : public Failure {
 public:
  Busy(int status, Date retryAt) : Failure(Failure::badResponse, status), retryAt_(retryAt) {}
  Date retryAt() const { return retryAt_; }

 private:
  Date retryAt_;
};

struct PlaceForecast {
  std::optional<Forecast> forecast;
  // The forecast is an earlier one kept in the cache, because this fetch failed.
  bool isEarlier = false;
  // Why no new forecast came; none when one came or the cache's was fresh.
  std::exception_ptr error = nullptr;
};

struct Forecasts {
  std::vector<PlaceForecast> places;  // one per place, in order
  // Set when the service asked to wait beyond the time limit: the next try
  // should not come before this moment.
  std::optional<Date> retryAt;
};

struct FetchOptions {
  // None: forecastEndpoint().
  std::optional<std::string> endpoint = std::nullopt;
  // For everything together: waiting for a slot, every request and retry.
  std::chrono::milliseconds timeLimit{60'000};
  // The shared cache's folder; none: no cache.
  std::optional<std::filesystem::path> cacheFolder = std::nullopt;
};

// Never throws: every failure is in its place's `error`.
Forecasts forecasts(const std::vector<Place>& places, const FetchOptions& options = {});

// The wait a Retry-After value asks for, from `now` (system time): seconds,
// or an HTTP date. None when it is neither.
std::optional<double> retryAfterSeconds(const std::string& value, Date now);

}  // namespace brisel::OpenMeteo
