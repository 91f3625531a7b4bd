#include "views/sky_view.hpp"

namespace brisel {

ui::View skyView(WidgetSky sky) {
  return ui::Canvas(
      "WidgetSky", {{"kind", sky.kind.rawValue()}, {"isDay", sky.isDay}},
      [sky](gfx::GraphicsContext& ctx, gfx::Size size) { sky.draw(ctx, size); }, sky);
}

}  // namespace brisel
