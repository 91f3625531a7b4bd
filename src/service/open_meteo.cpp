#include "service/open_meteo.hpp"

#include "brisel/config.hpp"
#include "platform/foundation/numbers.hpp"
#include "platform/foundation/settings.hpp"
#include "platform/foundation/time.hpp"
#include "platform/foundation/url.hpp"
#include "service/forecast_dto.hpp"
#include "service/geocode_dto.hpp"

namespace brisel::OpenMeteo {

namespace http = platform::http;
using platform::QueryItem;

namespace {

// One request fetches everything the widgets show, so a timeline costs one
// request per place.
constexpr const char* currentFields =
    "temperature_2m,apparent_temperature,relative_humidity_2m,dew_point_2m,is_day,precipitation,weather_code,"
    "cloud_cover,pressure_msl,wind_speed_10m,wind_direction_10m,wind_gusts_10m,visibility,uv_index";
constexpr const char* hourlyFields = "temperature_2m,weather_code,precipitation_probability,is_day";
constexpr const char* dailyFields =
    "weather_code,temperature_2m_max,temperature_2m_min,sunrise,sunset,uv_index_max,precipitation_probability_max";

std::string withQuery(const std::string& endpoint, std::vector<QueryItem> items) {
  auto components = platform::URLComponents::parse(endpoint);
  std::optional<std::string> url;
  if (components) {
    components->queryItems = std::move(items);
    url = components->string();
  }
  if (!url) throw http::TransportError(http::TransportError::Kind::badURL, endpoint, "the endpoint is not a URL");
  return *url;
}

// Place names come back in the language the user reads messages in, which
// may differ from the locale that formats their clock times.
std::string searchLanguage() { return platform::Locale::messages().languageCode().value_or("en"); }

}  // namespace

const char* Failure::what() const noexcept {
  switch (value_) {
    case badResponse: break;
  }
  return "Open-Meteo returned an unexpected response.";
}

std::string forecastURL(const Place& place, const std::string& endpoint) {
  return forecastURL(std::vector<Place>{place}, endpoint);
}

std::string forecastURL(const std::vector<Place>& places, const std::string& endpoint) {
  std::string latitudes, longitudes;
  for (const auto& place : places) {
    latitudes += (latitudes.empty() ? "" : ",") + platform::shortestRoundTrip(place.latitude, true);
    longitudes += (longitudes.empty() ? "" : ",") + platform::shortestRoundTrip(place.longitude, true);
  }
  return withQuery(endpoint, {
                                 {"latitude", latitudes},
                                 {"longitude", longitudes},
                                 {"current", currentFields},
                                 {"hourly", hourlyFields},
                                 {"daily", dailyFields},
                                 {"timezone", "auto"},
                                 {"forecast_days", "10"},
                             });
}

std::string forecastParameters() {
  return std::string("current=") + currentFields + "&hourly=" + hourlyFields + "&daily=" + dailyFields +
         "&timezone=auto&forecast_days=10";
}

std::string forecastEndpoint() { return platform::settings::current().forecastURL.value_or(config::forecastEndpoint); }

std::string searchEndpoint() { return platform::settings::current().searchURL.value_or(config::searchEndpoint); }

http::Headers requestHeaders() {
  http::Headers headers;
  if (auto key = platform::settings::current().apiKey) headers.emplace_back("x-api-key", *key);
  return headers;
}

std::string searchURL(const std::string& query, const std::string& endpoint) {
  return withQuery(endpoint, {
                                 {"name", query},
                                 {"count", "8"},
                                 {"language", searchLanguage()},
                                 {"format", "json"},
                             });
}

Forecast forecast(const Place& place, const std::string& endpoint, std::chrono::milliseconds timeout) {
  http::Response response = http::get(forecastURL(place, endpoint), requestHeaders(), timeout);
  // Anything but 200, other 2xx codes included, carries no forecast.
  if (response.status != 200) throw Failure(Failure::badResponse, response.status);
  return ForecastDTO::decode(response.body).domain();
}

std::vector<Place> search(const std::string& query, const std::string& endpoint, std::chrono::milliseconds timeout) {
  http::Response response = http::get(searchURL(query, endpoint), requestHeaders(), timeout);
  // The geocoding service answers errors with a JSON object without
  // "results", which reads as no match.
  return GeocodeDTO::decode(response.body).places();
}

Forecast forecast(const Place& place) { return forecast(place, forecastEndpoint()); }

std::vector<Place> search(const std::string& query) { return search(query, searchEndpoint()); }

std::vector<Place> checkedSearch(const std::string& query) {
  http::Response response = http::get(searchURL(query, searchEndpoint()), requestHeaders());
  if (response.status < 200 || response.status > 299) throw Failure(Failure::badResponse, response.status);
  return GeocodeDTO::decode(response.body).places();
}

}  // namespace brisel::OpenMeteo
