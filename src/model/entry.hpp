// The values that travel from the timeline provider to the widget views, and
// the built-in data shown for placeholders and previews.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/forecast.hpp"
#include "model/place.hpp"
#include "model/units.hpp"

namespace brisel {

// One place with its forecast, when one could be fetched.
struct PlaceWeather {
  Place place;
  std::optional<Forecast> forecast = std::nullopt;  // absent when the fetch failed or was not made
  // The forecast is the last good one a long-lived host kept, because this
  // reload's fetch failed.
  bool isStale = false;
  // Why this reload's fetch failed, in a few words; none when it did not.
  std::optional<std::string> failure = std::nullopt;

  std::string id() const { return place.id(); }
  // "as of 10:20" for a stale forecast: when it was fetched, in the user's
  // time zone and time format; none for a fresh one.
  std::optional<std::string> staleLabel() const;
};

// One moment of a widget's timeline.
struct BriselEntry {
  Date date;
  std::vector<PlaceWeather> cities;
  TempUnit unit;
  bool isSample = false;
  // The forecast service asked to wait: the next try comes at this moment.
  std::optional<Date> retryAt = std::nullopt;

  // "The forecast service is busy; trying again at 10:42" while retryAt is
  // set, in the user's time zone and time format.
  std::optional<std::string> serviceNote() const;
  // The first city, the main one.
  std::optional<PlaceWeather> primary() const;
  // Innsbruck, and with `allCities` also Vienna, London and Tokyo, with
  // synthetic forecasts in the user's time zone, dated now.
  static BriselEntry sample(bool allCities);
};

namespace WidgetDefaults {
// Innsbruck, Tyrol, Austria: shown when no snapshot can be read.
const Place& fallbackPlace();
}  // namespace WidgetDefaults

}  // namespace brisel
