// One place's forecast: the conditions now, an hourly and a daily series, all
// in the place's own time zone, and the readings the views ask of it.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/units.hpp"
#include "model/weather_kind.hpp"
#include "platform/foundation/clock.hpp"
#include "platform/foundation/date.hpp"
#include "platform/foundation/time.hpp"

namespace brisel {

using platform::Date;

// The weather at one moment.
struct Reading {
  double temperature = 0;
  int code = 0;
  bool isDay = true;
  WeatherKind kind;
  bool operator==(const Reading&) const = default;
};

// The nested types of Forecast are declared at namespace level (and aliased
// inside it) so their default member initialisers are complete where the
// variant of HourItem needs them.
struct ForecastCurrent {
  Date time;
  double temperature = 0;
  double apparent = 0;
  double humidity = 0;
  std::optional<double> dewPoint;
  bool isDay = true;
  double precipitation = 0;
  int code = 0;
  std::optional<double> cloudCover;
  std::optional<double> pressure;
  double windSpeed = 0;
  double windDirection = 0;
  std::optional<double> windGusts;
  std::optional<double> visibility;
  std::optional<double> uvIndex;
  bool operator==(const ForecastCurrent&) const = default;
};

struct ForecastHour {
  Date date;
  double temperature = 0;
  int code = 0;
  std::optional<int> precipProbability;
  bool isDay = true;

  Date id() const { return date; }
  // Without wind: an hour is never windy.
  WeatherKind kind() const;
  bool operator==(const ForecastHour&) const = default;
};

struct ForecastDay {
  Date date;
  int code = 0;
  double high = 0;
  double low = 0;
  std::optional<Date> sunrise;
  std::optional<Date> sunset;
  std::optional<double> uvMax;
  std::optional<int> precipProbability;

  Date id() const { return date; }
  // The mean of the day's extremes stands in for its temperature.
  WeatherKind kind() const;
  bool operator==(const ForecastDay&) const = default;
};

// An item of an hourly strip: an hour, or a sunrise or sunset marker.
struct ForecastHourItem {
  struct HourCase {
    ForecastHour hour;
    bool isNow = false;
    bool operator==(const HourCase&) const = default;
  };
  struct SunCase {
    Date date;
    bool rising = false;
    bool operator==(const SunCase&) const = default;
  };
  std::variant<HourCase, SunCase> value;

  static ForecastHourItem hour(ForecastHour h, bool isNow) { return ForecastHourItem{HourCase{std::move(h), isNow}}; }
  static ForecastHourItem sun(Date d, bool rising) { return ForecastHourItem{SunCase{d, rising}}; }
  Date date() const;
  // "h<seconds>" or "s<rising><seconds>", seconds since 1970 with a fraction.
  std::string id() const;
  bool operator==(const ForecastHourItem&) const = default;
};

struct Forecast {
  using Current = ForecastCurrent;
  using Hour = ForecastHour;
  using Day = ForecastDay;
  using HourItem = ForecastHourItem;

  platform::TimeZone timeZone = platform::TimeZone::gmt();
  Current current;
  std::vector<Hour> hours;
  std::vector<Day> days;
  Date fetchedAt;

  // The current conditions' kind, the only one that looks at the wind.
  WeatherKind kind() const;
  // The first day, whatever its date.
  std::optional<Day> today() const;
  Reading reading(Date at) const;
  std::optional<Day> day(Date containing) const;

  std::vector<HourItem> upcoming(Date now = platform::Clock::now(), int count = 24) const;
  // One short English sentence about the next hours; never empty.
  std::string headline(TempUnit unit, Date now = platform::Clock::now()) const;
};

}  // namespace brisel
