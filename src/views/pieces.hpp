// The small views the widget views are assembled from: the big temperature,
// the place line, the hour strip, the day list with its range bars, and the
// placeholder shown when there is nothing to forecast.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "design/tokens.hpp"
#include "model/forecast.hpp"
#include "model/place.hpp"
#include "model/units.hpp"
#include "platform/ui/view.hpp"
#include "views/palette.hpp"

namespace brisel {

// The temperature number with a small raised degree sign.
struct Degrees {
  std::int64_t value;  // already in the display unit
  double size;
  Palette palette;
  ui::View body() const;
};

// The place's name with the current-location arrow and a square mark.
struct CityHeader {
  Place place;
  Palette palette;
  double size;  // base size: 13 or 14
  ui::View body() const;
};

// Hourly columns from the hour that contains `from`, which is labelled "Now".
struct HourRow {
  Forecast forecast;
  Date from;
  int count;
  TempUnit unit;
  Palette palette;
  ui::View body() const;
};

// One row per day: weekday, glyph, low, range bar, high.
struct DayList {
  Forecast forecast;
  int count;
  TempUnit unit;
  Palette palette;
  // The span every row's bar stands for: lowest low to highest high, at
  // least one degree wide.
  struct Range {
    double lowerBound, upperBound;
  };
  Range sharedRange() const;
  ui::View body() const;
};

// One day's low-to-high span inside a shared range, with an optional marker
// for the current temperature. All values in one unit.
struct TempRangeBar {
  double low;
  double high;
  DayList::Range range;
  std::optional<double> now;
  gfx::Color ink = V3::ink();
  gfx::Color track = V3::line();
  ui::View body() const;
};

// "as of 10:20" in small muted type, under a forecast kept from an earlier
// fetch because the last one failed. The tree names it with the fetch time.
struct StaleLabel {
  std::string text;  // PlaceWeather::staleLabel()
  Date fetchedAt;
  Palette palette;
  double size;
  ui::View body() const;
};

// The placeholder: a cloud, the place's name (or "Brisel") and "Waiting for the sky…".
struct Unavailable {
  std::optional<std::string> name;
  Palette palette;
  ui::View body() const;
};

}  // namespace brisel
