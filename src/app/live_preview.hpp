// One widget as the window previews it: laid out and drawn by the same views
// as the widget host, but over a live sky, the scene drawn at the running
// time instead of the widgets' fixed frame time. The content is drawn once
// into an image; each frame repaints only the sky and lays the image over it.
#pragma once

#include <optional>

#include "platform/graphics/graphics_context.hpp"
#include "platform/graphics/image.hpp"
#include "platform/ui/render.hpp"
#include "platform/ui/view.hpp"
#include "scene/scene_config.hpp"

namespace brisel::app {

class LivePreview {
 public:
  // `scale` is the pixels per point of the screen the window is on.
  LivePreview(const ui::View& widget, const ui::Environment& environment, double scale);

  gfx::Size size() const { return rendered_.size; }
  // Whether frames differ over time: the widget stands on a scene.
  bool isLive() const { return sky_.has_value(); }
  const ui::RenderedWidget& rendered() const { return rendered_; }

  // Draws the widget with its top-left corner at `origin`, the sky at time `t`.
  void draw(gfx::GraphicsContext& ctx, gfx::Point origin, double t) const;

 private:
  ui::RenderedWidget rendered_;
  std::optional<SceneConfig> sky_;  // none: the background is drawn as laid out
  gfx::Image content_;
};

}  // namespace brisel::app
