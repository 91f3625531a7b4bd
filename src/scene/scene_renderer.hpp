// Paints one frame of the sky scene: sky, stars, sun or moon, deck, three
// cloud layers, precipitation and weather effects, in a fixed layer order.
// The frame is a pure function of configuration, time and size, apart from
// the moon's phase, which follows the calendar.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/foundation/date.hpp"
#include "platform/graphics/graphics_context.hpp"
#include "scene/scene_config.hpp"
#include "scene/sprite_bank.hpp"

namespace brisel {

struct SceneRenderer {
  SceneConfig c;
  double t;        // scene time in seconds
  gfx::Size size;  // canvas size in points
  gfx::Size px;    // parallax offset in points

  struct Flash {
    double intensity;  // lightning times the flicker envelope
    bool bolt;
    std::int64_t seed;  // the flash slot; shapes the bolt
    double x;           // bolt and glow position, as a fraction of the width
    bool operator==(const Flash&) const = default;
  };

  void draw(gfx::GraphicsContext& ctx) const;
  // The same frame for a screen of `pixelDensity`: the layers that look the
  // same in every frame (the sky, the milky way, a deck with no sun, moon or
  // stars above it, the frost glows) come from pictures kept between frames,
  // and the fog, soft throughout, is drawn at a quarter of the resolution.
  void drawForScreen(gfx::GraphicsContext& ctx) const;

  // Pixels per point of the canvases the scene is drawn on: our host renders
  // at two. It only picks how much of a sprite's detail to draw from; any
  // other density still gets the same picture, resampled a little more.
  static constexpr double pixelDensity = 2;
  // How many screen pixels each pixel of an image `pixels` large covers when
  // it is drawn into `rect` through `ctx`, along its more magnified side.
  static double screenScale(const gfx::GraphicsContext& ctx, gfx::Rect rect, gfx::Size pixels);

  // The flash of the lightning schedule at `t` for strength `lightning`, if any.
  static std::optional<Flash> flash(double lightning, double t);
  // The seconds between strikes for strength `lightning`.
  static double lightningPeriod(double lightning);
  // Brightness of a strike φ seconds after it began: a main strike and three
  // decaying re-strikes; 0 outside [0, 0.75).
  static double flashEnvelope(double phi);
  // 0 new moon, 0.25 first quarter, 0.5 full, 0.75 last quarter.
  static double moonPhase(platform::Date date);
  // The lit part of a moon of radius r centred on the origin.
  static gfx::Path moonPath(double radius, double phase);

 private:
  void paint(gfx::GraphicsContext& ctx, bool forScreen, bool withFlash = true) const;
  void drawSky(gfx::GraphicsContext& ctx) const;
  void drawMilkyWay(gfx::GraphicsContext& ctx) const;
  void drawStars(gfx::GraphicsContext& ctx) const;
  void drawSun(gfx::GraphicsContext& ctx, bool forScreen) const;
  void drawRays(gfx::GraphicsContext& ctx, bool forScreen, gfx::Point center, double q) const;
  void drawMoon(gfx::GraphicsContext& ctx) const;
  void drawDeck(gfx::GraphicsContext& ctx) const;
  // The cloud layers [firstLayer, lastLayer], back to front.
  void drawClouds(gfx::GraphicsContext& ctx, bool forScreen, int firstLayer, int lastLayer) const;
  static bool clipToSpans(gfx::GraphicsContext& ctx, gfx::Rect rect, const gfx::Image& sprite,
                          const SpriteBank::Spans& spans);
  void drawRain(gfx::GraphicsContext& ctx, bool forScreen) const;
  void drawIce(gfx::GraphicsContext& ctx) const;
  void drawHail(gfx::GraphicsContext& ctx) const;
  void drawSnow(gfx::GraphicsContext& ctx) const;
  void drawBolt(gfx::GraphicsContext& ctx, bool forScreen, const Flash& flash) const;
  void drawFlash(gfx::GraphicsContext& ctx, const Flash& flash) const;
  // The flash screened straight over the finished frame's pixels, `density`
  // of them a point of the scene.
  void flashPixels(gfx::Image& pixels, const Flash& flash, double density, gfx::Appearance appearance) const;
  void drawFog(gfx::GraphicsContext& ctx, bool forScreen) const;
  void drawMotes(gfx::GraphicsContext& ctx) const;
  void drawWindStreaks(gfx::GraphicsContext& ctx) const;
  void drawLeaves(gfx::GraphicsContext& ctx) const;
  void drawFrost(gfx::GraphicsContext& ctx, bool forScreen) const;
};

}  // namespace brisel
