// The forecast service's response as it arrives on the wire, decoded
// strictly, and its conversion into a Forecast in the place's own zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/forecast.hpp"
#include "platform/foundation/json.hpp"

namespace brisel {

struct ForecastDTO {
  struct Current {
    std::string time;  // local time, "yyyy-MM-dd'T'HH:mm"
    double temperature = 0;
    double apparent = 0;
    double humidity = 0;
    std::optional<double> dewPoint;
    int isDay = 0;
    std::optional<double> precipitation;
    int weatherCode = 0;
    std::optional<double> cloudCover;
    std::optional<double> pressure;
    double windSpeed = 0;
    double windDirection = 0;
    std::optional<double> windGusts;
    std::optional<double> visibility;
    std::optional<double> uvIndex;
  };

  // Parallel arrays, one element per hour; they need not be equally long.
  struct Hourly {
    std::vector<std::string> time;
    std::vector<std::optional<double>> temperature;
    std::vector<std::optional<int>> weatherCode;
    std::optional<std::vector<std::optional<int>>> precipitationProbability;
    std::vector<std::optional<int>> isDay;
  };

  // Parallel arrays, one element per day.
  struct Daily {
    std::vector<std::string> time;  // "yyyy-MM-dd"
    std::vector<std::optional<int>> weatherCode;
    std::vector<std::optional<double>> high;
    std::vector<std::optional<double>> low;
    std::vector<std::optional<std::string>> sunrise;
    std::vector<std::optional<std::string>> sunset;
    std::optional<std::vector<std::optional<double>>> uvIndexMax;
    std::optional<std::vector<std::optional<int>>> precipitationProbabilityMax;
  };

  std::string timezone;
  std::int64_t utcOffsetSeconds = 0;
  Current current;
  Hourly hourly;
  Daily daily;

  // A ten-day answer holds about 1,100 values, six places at once under
  // 7,000; a body with more is refused before it is all parsed.
  static constexpr std::size_t maxValues = 50'000;

  // Throws platform::json::DecodingError for text that is not JSON, a
  // required key that is missing or null, a value of the wrong type, or
  // more than maxValues values.
  static ForecastDTO decode(std::string_view body);
  static ForecastDTO fromJSON(const platform::json::Value& value);

  // Never fails: hours and days whose time does not parse or whose required
  // values are null are left out; an unreadable current time becomes now.
  Forecast domain() const;
};

}  // namespace brisel
