#include "service/forecast_fetch.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <mutex>
#include <random>
#include <semaphore>
#include <thread>

#include "platform/foundation/clock.hpp"
#include "platform/foundation/files.hpp"
#include "platform/foundation/json.hpp"
#include "service/forecast_batch.hpp"
#include "service/forecast_cache.hpp"

namespace brisel::OpenMeteo {

namespace http = platform::http;
using SteadyClock = std::chrono::steady_clock;

namespace {

std::counting_semaphore<kMaxInFlight>& gate() {
  // Never destroyed: a detached worker may still hold a slot at exit.
  static auto* slots = new std::counting_semaphore<kMaxInFlight>(kMaxInFlight);
  return *slots;
}

// A random factor in [low, high): clients refused at the same moment must
// not all come back at the same moment.
double jitter(double low, double high) {
  thread_local std::mt19937 generator{std::random_device{}()};
  return std::uniform_real_distribution<double>(low, high)(generator);
}

// The first wait after a refusal without Retry-After, doubled each time.
constexpr double kFirstBackoff = 1.0;

std::chrono::milliseconds millis(double seconds) {
  return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
}

// One GET of `url`, repeated while the service asks for it and the time
// limit allows. Returns the last response; throws TransportError, or Busy
// when the next try would come too late.
http::Response send(const std::string& url, SteadyClock::time_point deadline) {
  for (int attempt = 0;; ++attempt) {
    if (!gate().try_acquire_until(deadline))
      throw http::TransportError(http::TransportError::Kind::timedOut, url,
                                 "no request could be sent within the time limit");
    http::Response response;
    try {
      auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
      response = http::get(url, requestHeaders(), std::min(remaining, http::defaultTimeout));
    } catch (...) {
      gate().release();
      throw;
    }
    gate().release();
    if (response.status != 429 && response.status != 503) return response;
    std::optional<double> asked;
    if (auto value = response.header("Retry-After"))
      asked = retryAfterSeconds(*value, Date::since1970(static_cast<double>(std::time(nullptr))));
    // A 503 that names no wait is an outage, not a queue: no retry.
    if (response.status == 503 && !asked) return response;
    double wait = asked ? *asked + jitter(0, 1) : kFirstBackoff * std::pow(2.0, attempt) * jitter(0.5, 1.5);
    auto resume = SteadyClock::now() + millis(wait);
    if (resume >= deadline) throw Busy(response.status, platform::Clock::now() + wait);
    std::this_thread::sleep_until(resume);
  }
}

// The answer for `places`, one element each; throws as send does, and
// Failure for a status other than 200.
// The moment a Busy refusal names, or none for any other error.
std::optional<Date> busyRetry(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const Busy& busy) {
    return busy.retryAt();
  } catch (...) {
  }
  return std::nullopt;
}

std::vector<BatchElement> request(const std::vector<Place>& places, const std::string& endpoint,
                                  SteadyClock::time_point deadline) {
  const std::string url = forecastURL(places, endpoint);
  http::Response response = send(url, deadline);
  // A server that cannot take several places at once (an older or a
  // self-hosted one) refuses the lists; each place is then asked for alone,
  // one after the other.
  if (response.status == 400 && places.size() > 1) {
    std::vector<BatchElement> out;
    std::exception_ptr busy;
    for (const auto& place : places) {
      // Once the service is busy, the places after wait for the next try.
      if (busy) {
        out.push_back(BatchElement{std::nullopt, std::nullopt, busy});
        continue;
      }
      try {
        out.push_back(std::move(request({place}, endpoint, deadline).front()));
      } catch (const Busy&) {
        busy = std::current_exception();
        out.push_back(BatchElement{std::nullopt, std::nullopt, busy});
      } catch (...) {
        out.push_back(BatchElement{std::nullopt, std::nullopt, std::current_exception()});
      }
    }
    return out;
  }
  if (response.status != 200) throw Failure(Failure::badResponse, response.status);
  return decodeBatch(response.body, places.size());
}

}  // namespace

std::optional<double> retryAfterSeconds(const std::string& value, Date now) {
  std::string text = value;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  if (text.empty()) return std::nullopt;
  if (std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    if (text.size() > 9) return std::nullopt;
    return std::stod(text);
  }
  std::tm parts{};
  const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts);
  if (!end || *end) return std::nullopt;
  double at = static_cast<double>(timegm(&parts));
  return std::max(0.0, at - now.timeIntervalSince1970);
}

Forecasts forecasts(const std::vector<Place>& places, const FetchOptions& options) {
  const auto deadline = SteadyClock::now() + options.timeLimit;
  const std::string endpoint = options.endpoint.value_or(forecastEndpoint());
  Forecasts out{std::vector<PlaceForecast>(places.size()), std::nullopt};
  std::optional<ForecastCache> cache;
  // A folder that cannot be written only goes without the cache.
  if (options.cacheFolder && platform::files::createDirectories(*options.cacheFolder) &&
      platform::files::isWritableFolder(*options.cacheFolder))
    cache.emplace(*options.cacheFolder);

  // What the cache holds decides what is asked for: a fresh entry is used
  // as it is, an older one only when the fetch fails.
  std::vector<std::optional<ForecastCache::Hit>> kept(places.size());
  std::vector<std::size_t> wanted;
  auto consult = [&] {
    wanted.clear();
    const Date now = platform::Clock::now();
    for (std::size_t i = 0; i < places.size(); ++i) {
      if (out.places[i].forecast) continue;
      if (cache) kept[i] = cache->lookup(endpoint, places[i], now);
      if (kept[i] && now - kept[i]->fetchedAt < ForecastCache::freshFor)
        out.places[i].forecast = kept[i]->forecast;
      else
        wanted.push_back(i);
    }
  };
  consult();
  if (wanted.empty()) return out;

  std::unique_ptr<ForecastCache::Lock> lock;
  if (cache) {
    lock = cache->lock(deadline);
    // Another program may have fetched these places while we waited.
    if (lock) consult();
  }

  auto fail = [&](std::size_t i, std::exception_ptr error) {
    out.places[i].error = error;
    if (kept[i]) {
      out.places[i].forecast = kept[i]->forecast;
      out.places[i].isEarlier = true;
    }
  };
  if (wanted.empty()) return out;
  if (cache && !lock) {
    auto error = std::make_exception_ptr(
        http::TransportError(http::TransportError::Kind::timedOut, endpoint,
                             "another fetch of the shared cache did not end within the time limit"));
    for (std::size_t i : wanted) fail(i, error);
    return out;
  }
  // A refusal another program met still holds: no request until it ends.
  if (cache)
    if (auto until = cache->busyUntil(); until && *until > platform::Clock::now()) {
      auto error = std::make_exception_ptr(Busy(429, *until));
      for (std::size_t i : wanted) fail(i, error);
      out.retryAt = until;
      return out;
    }

  std::vector<Place> asked;
  for (std::size_t i : wanted) asked.push_back(places[i]);
  try {
    auto elements = request(asked, endpoint, deadline);
    bool anyAnswer = false;
    for (std::size_t k = 0; k < wanted.size(); ++k) {
      std::size_t i = wanted[k];
      auto& element = elements[k];
      if (!element.dto) {
        if (auto at = busyRetry(element.error)) out.retryAt = std::max(out.retryAt.value_or(*at), *at);
        fail(i, element.error);
        continue;
      }
      Forecast forecast = element.dto->domain();
      if (cache) cache->store(endpoint, places[i], *element.json, forecast.fetchedAt);
      out.places[i].forecast = std::move(forecast);
      anyAnswer = true;
    }
    if (cache && out.retryAt)
      cache->setBusyUntil(out.retryAt);
    else if (cache && anyAnswer)
      cache->setBusyUntil(std::nullopt);
  } catch (const Busy& busy) {
    out.retryAt = busy.retryAt();
    if (cache) cache->setBusyUntil(busy.retryAt());
    for (std::size_t i : wanted) fail(i, std::current_exception());
  } catch (...) {
    for (std::size_t i : wanted) fail(i, std::current_exception());
  }
  return out;
}

}  // namespace brisel::OpenMeteo
