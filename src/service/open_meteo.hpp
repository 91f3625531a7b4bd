// The Open-Meteo client: a place's forecast and the place-name search. Every
// call is one GET through the shared URL session and keeps no state, so calls
// may run on any number of threads at once.
//
// Failures are thrown as three distinct types: platform::http::TransportError
// (no complete response), OpenMeteo::Failure (an unexpected status) and
// platform::json::DecodingError (a body that is not the documented shape).
#pragma once

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "model/forecast.hpp"
#include "model/place.hpp"
#include "platform/foundation/http.hpp"

namespace brisel::OpenMeteo {

class Failure : public std::exception {
 public:
  enum Case { badResponse };

  explicit Failure(Case value, std::optional<int> status = std::nullopt) : value_(value), status_(status) {}
  Case value() const { return value_; }
  // The HTTP status that was refused, for logs; not part of the description.
  std::optional<int> status() const { return status_; }
  std::string errorDescription() const { return what(); }
  const char* what() const noexcept override;

 private:
  Case value_;
  std::optional<int> status_;
};

// Current conditions, 10 days of hours and 10 days from the forecast
// endpoint of the process (forecastEndpoint()). Only status 200 is accepted.
Forecast forecast(const Place& place);
// Up to 8 places whose names match `query`, in the service's order, from the
// search endpoint of the process. The status is not looked at: an error body
// without results gives an empty list.
std::vector<Place> search(const std::string& query);

// As search, for a caller that must tell "nothing matched" from "the service
// failed": an answer whose status is outside 200-299 throws Failure with it.
std::vector<Place> checkedSearch(const std::string& query);

// The same operations against another endpoint and with another timeout.
Forecast forecast(const Place& place, const std::string& endpoint,
                  std::chrono::milliseconds timeout = platform::http::defaultTimeout);
std::vector<Place> search(const std::string& query, const std::string& endpoint,
                          std::chrono::milliseconds timeout = platform::http::defaultTimeout);

// The request URLs, as sent. Throws TransportError (badURL) when the
// endpoint is not a URL.
std::string forecastURL(const Place& place, const std::string& endpoint);
// One request for several places: their latitudes and longitudes as
// comma-separated lists, in order. For one place the same URL as above.
std::string forecastURL(const std::vector<Place>& places, const std::string& endpoint);
// What a forecast request asks for besides the coordinates, the same for
// every place: the part of the query after latitude and longitude.
std::string forecastParameters();
std::string searchURL(const std::string& query, const std::string& endpoint);

// The endpoints and header fields the process sends with: the run-time
// settings where they name them, else the build's. The API key goes only
// into a header field, never into a URL.
std::string forecastEndpoint();
std::string searchEndpoint();
platform::http::Headers requestHeaders();

}  // namespace brisel::OpenMeteo
