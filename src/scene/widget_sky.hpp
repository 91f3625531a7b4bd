// The sky behind a widget: one still frame of the scene for a weather kind
// and day flag, scaled to the widget, under a dark diagonal veil.
#pragma once

#include "model/weather_kind.hpp"
#include "platform/graphics/graphics_context.hpp"
#include "scene/scene_config.hpp"

namespace brisel {

struct WidgetSky {
  WeatherKind kind;
  bool isDay;

  // The time of the frame every widget shows.
  static constexpr double frameTime = 14.2;

  // Fills `size` points with the frame and the veil over it.
  void draw(gfx::GraphicsContext& ctx, gfx::Size size) const;
  // The factor the scene is shrunk by for a canvas `width` points wide.
  static double scaleFactor(double width);
  // The scene of `config` at time `t`, laid out and scaled as a widget lays
  // it out, with or without the veil. `draw` is this at the frame time.
  static void drawScene(gfx::GraphicsContext& ctx, gfx::Size size, const SceneConfig& config, double t, bool veil);
};

}  // namespace brisel
