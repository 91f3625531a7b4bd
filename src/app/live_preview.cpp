#include "app/live_preview.hpp"

#include <any>

#include "platform/graphics/render.hpp"
#include "scene/widget_sky.hpp"

namespace brisel::app {

namespace {

// The scene the widget's container background holds: the first canvas in it
// that draws a widget sky (views/sky_view.hpp).
std::optional<SceneConfig> skyOf(const ui::RenderedWidget& widget) {
  if (!widget.background) return std::nullopt;
  auto found =
      widget.background->find([](const ui::LaidOutNode& n) { return std::any_cast<WidgetSky>(&n.content) != nullptr; });
  if (found.empty()) return std::nullopt;
  const WidgetSky& sky = *std::any_cast<WidgetSky>(&found.front()->content);
  return SceneConfig::make(sky.kind, sky.isDay);
}

}  // namespace

LivePreview::LivePreview(const ui::View& widget, const ui::Environment& environment, double scale)
    : rendered_(ui::renderWidget(widget, environment)), sky_(skyOf(rendered_)) {
  content_ = gfx::renderImage(rendered_.size, scale, [&](gfx::GraphicsContext& ctx, gfx::Size) {
    ctx.setAppearance(environment.appearance);
    if (!sky_ && rendered_.background) ui::draw(*rendered_.background, ctx);
    ui::draw(rendered_.root, ctx);
  });
}

void LivePreview::draw(gfx::GraphicsContext& ctx, gfx::Point origin, double t) const {
  gfx::GraphicsContext widget = ctx;
  widget.translateBy(origin.x, origin.y);
  const double corner = ui::cornerRadius(rendered_.environment.family);
  widget.clip(gfx::Path::roundedRect({0, 0, size().width, size().height}, {corner, corner}));
  if (sky_) WidgetSky::drawScene(widget, size(), *sky_, t, true);
  widget.draw(content_, {0, 0, size().width, size().height});
}

}  // namespace brisel::app
