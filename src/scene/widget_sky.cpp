#include "scene/widget_sky.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/foundation/clock.hpp"
#include "scene/picture_cache.hpp"
#include "scene/scene_renderer.hpp"

namespace brisel {

double WidgetSky::scaleFactor(double width) { return std::clamp(width / 820, 0.42, 1.0); }

void WidgetSky::draw(gfx::GraphicsContext& ctx, gfx::Size size) const {
  // Every entry and family of one kind, day flag and size shows the same
  // still frame, so a frame that comes back is composited from one picture.
  // The night's moon follows the calendar: a host that runs for days must not
  // keep showing the phase of the night it started.
  PictureCache::FrameKey key{kind.rawValue(), isDay, {size.width}, {size.height}, std::nullopt};
  if (!isDay) key.night = static_cast<long long>(std::floor(platform::Clock::now().timeIntervalSince1970 / 86400));
  const SceneConfig config = SceneConfig::make(kind, isDay);
  PictureCache::draw(ctx, size, SceneRenderer::pixelDensity, key,
                     [&](gfx::GraphicsContext& target) { drawScene(target, size, config, frameTime, true); });
}

void WidgetSky::drawScene(gfx::GraphicsContext& ctx, gfx::Size size, const SceneConfig& config, double t, bool veil) {
  if (!(size.width > 0 && size.height > 0)) return;
  // The scene's clouds and fog reach beyond the edges; the view shows only its own rectangle.
  gfx::GraphicsContext view = ctx;
  view.clip(gfx::Path::rect({0, 0, size.width, size.height}));
  const double s = scaleFactor(size.width);
  {
    // The scene is laid out for a canvas at least 820 points wide and shrunk
    // to fit, so small widgets show the same composition as large ones.
    gfx::GraphicsContext scene = view;
    scene.scaleBy(s, s);
    const SceneRenderer renderer{config, t, {size.width / s, size.height / s}, {0, 0}};
    renderer.drawForScreen(scene);
  }
  if (!veil) return;
  const PictureCache::VeilKey key{{size.width}, {size.height}};
  PictureCache::draw(view, size, SceneRenderer::pixelDensity, key, [size](gfx::GraphicsContext& target) {
    // The veil runs corner to corner in the view's unit square, so on a
    // non-square widget its bands stay parallel to the other diagonal.
    gfx::GraphicsContext overlay = target;
    overlay.scaleBy(size.width, size.height);
    const gfx::Gradient colors =
        gfx::Gradient::evenly({gfx::Color::black(0.42), gfx::Color::black(0.05), gfx::Color::black(0.35)});
    overlay.fill(gfx::Path::rect({0, 0, 1, 1}), gfx::Shading::linear(colors, {0, 0}, {1, 1}));
  });
}

}  // namespace brisel
