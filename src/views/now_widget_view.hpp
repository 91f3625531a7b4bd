// The Now widget: the selected place's temperature and condition over its
// sky; the medium size adds the headline and five hours, the large size the
// headline, six hours and five days.
#pragma once

#include <optional>

#include "model/entry.hpp"
#include "model/forecast.hpp"
#include "model/place.hpp"
#include "platform/ui/view.hpp"
#include "views/palette.hpp"

namespace brisel {

struct NowWidgetView {
  BriselEntry entry;
  std::optional<ui::WidgetFamily> familyOverride;
  ui::WidgetFamily envFamily = ui::WidgetFamily::systemSmall;
  ui::RenderingMode mode = ui::RenderingMode::fullColor;

  // The view as the host shows it: the family and the rendering mode are
  // read from the host's environment when it lays the view out.
  static ui::View make(BriselEntry entry, std::optional<ui::WidgetFamily> familyOverride = std::nullopt);

  // The root, for the family and mode held in the fields.
  ui::View body() const;

 private:
  ui::View small(const Place& place, const Forecast& forecast, const Reading& reading, const Palette& palette) const;
  ui::View medium(const Place& place, const Forecast& forecast, const Reading& reading, const Palette& palette) const;
  ui::View large(const Place& place, const Forecast& forecast, const Reading& reading, const Palette& palette) const;
  ui::View summary(const Place& place, const Forecast& forecast, const Reading& reading, const Palette& palette,
                   double tempSize) const;
  // "as of 10:20" when the primary's forecast is a kept one.
  std::optional<ui::View> staleLabel(const Palette& palette) const;
};

}  // namespace brisel
