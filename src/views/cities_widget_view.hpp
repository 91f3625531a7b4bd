// The Cities widget: a small header and one row per saved place (three in
// the medium size, six in the large), each row a link into the host
// application, over the sky of the first place.
#pragma once

#include <optional>

#include "model/entry.hpp"
#include "model/forecast.hpp"
#include "platform/ui/view.hpp"
#include "views/palette.hpp"

namespace brisel {

// One place: glyph, name and condition, today's high and low, the temperature.
struct CityRow {
  PlaceWeather city;
  Date date;
  TempUnit unit;
  Palette palette;
  ui::View body() const;

 private:
  // The condition text, with "as of 10:20" after it for a kept forecast.
  ui::View condition(const Reading& reading) const;
};

struct CitiesWidgetView {
  BriselEntry entry;
  std::optional<ui::WidgetFamily> familyOverride;
  ui::WidgetFamily envFamily = ui::WidgetFamily::systemMedium;
  bool links = true;
  ui::RenderingMode mode = ui::RenderingMode::fullColor;

  // The view as the host shows it, with the family and mode of its environment.
  static ui::View make(BriselEntry entry, std::optional<ui::WidgetFamily> familyOverride, bool links);

  ui::View body() const;

  // Where a row leads: the place's deep link, or the bare "brisel://" that
  // opens the host application when the place has none.
  static std::string linkDestination(const std::optional<std::string>& placeURL);
};

}  // namespace brisel
