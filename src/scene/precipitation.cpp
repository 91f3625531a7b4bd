// Rain with splashes, ice pellets, bouncing hail and snow. Every particle is
// a function of its index and the time, so nothing is stored between frames.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/graphics/color.hpp"
#include "scene/picture_cache.hpp"
#include "scene/random.hpp"
#include "scene/scene_renderer.hpp"
#include "scene/sprite_bank.hpp"

namespace brisel {

using gfx::Color;
using gfx::GraphicsContext;
using gfx::hex;
using gfx::Path;
using gfx::Rect;

namespace {
Rect circle(double x, double y, double r) { return {x - r, y - r, 2 * r, 2 * r}; }

// Counts of rain and snow follow the canvas width within limits.
double widthFactor(double w) { return std::clamp(w / 1200, 0.7, 1.4); }
}  // namespace

void SceneRenderer::drawRain(GraphicsContext& ctx, bool forScreen) const {
  struct Style {
    double shortBase, longBase, count, speed, widths[3];
  };
  static constexpr Style drizzle{7, 13, 300, 380, {0.6, 0.8, 1.0}};
  static constexpr Style rain{18, 32, 420, 950, {0.7, 1.0, 1.4}};
  static constexpr Style heavy{26, 46, 760, 1350, {0.7, 1.0, 1.4}};
  const Style& style = c.rainStyle == RainStyle::drizzle ? drizzle : c.rainStyle == RainStyle::heavy ? heavy : rain;

  const double w = size.width, h = size.height, R = c.rain;
  const double m = c.isDay ? 1 : 0.75;
  const auto n = wholePart(widthFactor(w) * (R * style.count));
  const double s = 0.07 + 0.5 * c.wind;

  // On a screen the streaks of rain go straight into the pixels of a layer:
  // a stroke per depth through Cairo's general path machinery cost several
  // times the whole rest of a rainy frame. Drizzle's few short streaks cost
  // Cairo less than the layer's pass over the canvas.
  std::optional<PictureCache::PixelGrid> grid;
  if (forScreen && c.rainStyle != RainStyle::drizzle && ctx.blendMode() == gfx::BlendMode::normal)
    grid = PictureCache::wholePixelGrid(ctx, size, pixelDensity);
  const double k = grid ? grid->density : 1;
  std::vector<gfx::Point> streaks[3];
  for (auto& ends : streaks) ends.reserve(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)) * 2 / 3 + 8);
  for (std::int64_t i = 0; i < n; ++i) {
    const double a = rnd(i, 21);  // depth: nearer streaks are longer, faster, brighter, wider
    const double L = (0.55 + 0.7 * a) * (style.shortBase + (style.longBase - style.shortBase) * rnd(i, 22));
    const double v = style.speed * (0.55 + 0.75 * a);
    const double span = h + 2 * L;
    const double y = span * frac(rnd(i, 23) + t * v / span) - L;
    // The start band reaches s·h further left so slanted streaks cover the left edge too.
    const double x = (w + s * h) * rnd(i, 24) - s * h + s * y - px.width * (4 + 10 * a);
    const int bucket = std::min(static_cast<int>(3 * a), 2);
    streaks[bucket].push_back({k * x, k * y});
    streaks[bucket].push_back({k * (x + s * L), k * (y + L)});
  }
  // Splashes at the bottom: a flattened ring spreading out and fading, in
  // three buckets by age, the youngest with a drop thrown up beside it.
  std::vector<Rect> rings[3];
  if (c.rainStyle != RainStyle::drizzle) {
    const auto splashes = wholePart(R * (c.rainStyle == RainStyle::heavy ? 70 : 40));
    for (std::int64_t j = 0; j < splashes; ++j) {
      const double P = 0.45 + 0.45 * rnd(j, 31);
      const double z = rnd(j, 32) + t / P;
      const auto cycle = wholePart(std::floor(z));
      const double phase = frac(z);
      // Each cycle of a splash lands somewhere new.
      const std::int64_t k = 977 * j + cycle;
      const double x = w * rnd(k, 33), y = h * (0.88 + 0.11 * rnd(k, 34));
      const double r = phase * (6 + 5 * rnd(j, 35)) + 1.5;
      rings[std::min(static_cast<int>(3 * phase), 2)].push_back({x - r, y - 0.28 * r, 2 * r, 0.56 * r});
      if (phase < 0.35)
        rings[0].push_back({x - 0.8 + 0.6 * r, y + 7 * std::sin(-std::numbers::pi * phase / 0.35) - 0.8, 1.6, 1.6});
    }
  }
  const double ringAlpha[3] = {0.38, 0.22, 0.08};
  constexpr double ringWidth = 0.8;

  const double streakAlpha[3] = {0.16, 0.3, 0.52};
  if (grid) {
    // The rings go into the same layer after the streaks: the layer drawn
    // over the frame then shows what drawing each over the frame in turn
    // would, and their few hundred small ellipses cost Cairo's stroker as
    // much as the rest of the rain.
    for (auto& boxes : rings)
      for (Rect& box : boxes) box = {k * box.x, k * box.y, k * box.width, k * box.height};
    PictureCache::drawPixelBands(ctx, *grid, 0, grid->ph, [&](raster::PixelLayer& layer) {
      for (int b = 0; b < 3; ++b)
        layer.strokeSegments(streaks[b], k * style.widths[b] / 2,
                             hex(0xC6D4E6, m * streakAlpha[b] * ctx.opacity()).resolved(ctx.appearance()));
      for (int b = 0; b < 3; ++b)
        layer.strokeEllipses(rings[b], k * ringWidth / 2,
                             hex(0xC6D4E6, m * ringAlpha[b] * ctx.opacity()).resolved(ctx.appearance()));
    });
    return;
  }
  for (int b = 0; b < 3; ++b) {
    Path path;
    path.reserve(streaks[b].size());
    for (std::size_t e = 0; e + 1 < streaks[b].size(); e += 2) {
      path.move(streaks[b][e]);
      path.addLine(streaks[b][e + 1]);
    }
    ctx.stroke(path, hex(0xC6D4E6, m * streakAlpha[b]),
               gfx::StrokeStyle{style.widths[b], gfx::LineCap::round, gfx::LineJoin::miter, 10});
  }
  if (c.rainStyle == RainStyle::drizzle) return;
  for (int b = 0; b < 3; ++b) {
    Path path;
    for (const Rect& box : rings[b]) path.addEllipse(box);
    ctx.stroke(path, hex(0xC6D4E6, m * ringAlpha[b]), ringWidth);
  }
}

void SceneRenderer::drawIce(GraphicsContext& ctx) const {
  const double w = size.width, h = size.height;
  const auto n = wholePart(170 * c.ice);
  const double s = 0.06 + 0.4 * c.wind, span = h + 20;
  Path pellets;
  for (std::int64_t i = 0; i < n; ++i) {
    const double a = rnd(i, 111);
    const double v = 600 + 420 * a;
    const double y = span * frac(rnd(i, 112) + t * v / span) - 10;
    const double x = (w + s * h) * rnd(i, 113) - s * h + s * y - 8 * px.width;
    const double q = 1 + 1.4 * a;
    pellets.addRoundedRect({x - q / 2, y, q, 3.2 * q}, {q / 2, q / 2});
  }
  ctx.fill(pellets, hex(0xEAF3FF, c.isDay ? 0.75 : 0.5625));
}

void SceneRenderer::drawHail(GraphicsContext& ctx) const {
  const double w = size.width, h = size.height, H = c.hail;
  const auto n = wholePart(110 * H);
  Path stones, shine;
  for (std::int64_t i = 0; i < n; ++i) {
    const double a = rnd(i, 121);
    const double v = 820 + 520 * a;
    const double G = h * (0.84 + 0.14 * rnd(i, 122));  // this stone's ground line
    const double D = G + 20;                           // it drops from 20 points above the top
    const double F = D / v, B = 0.38 + 0.2 * rnd(i, 123), T = F + B;
    const double z = rnd(i, 124) + t / T;
    const auto cycle = wholePart(std::floor(z));
    const double tau = T * frac(z);
    const double u = rnd(131 * i + cycle, 125);
    double y, drift;
    if (tau < F) {
      y = v * tau - 20;
      drift = 0.25 * c.wind * (y + 20);
    } else {
      const double b = (tau - F) / B;
      if (1 - 0.8 * b < 0.5) continue;  // gone until the next cycle
      y = G - 4 * b * (1 - b) * (18 + 34 * rnd(i, 126));
      drift = 0.25 * c.wind * D + 50 * b * (rnd(i, 127) - 0.5);
    }
    const double q = 1.8 + 2.8 * a;
    const double x = w * u - 8 * px.width + drift;
    stones.addEllipse(circle(x, y, q));
    shine.addEllipse({x - 0.45 * q, y - 0.55 * q, 0.6 * q, 0.6 * q});
  }
  ctx.fill(stones, hex(0xDCE6F2, c.isDay ? 0.82 : 0.615));
  ctx.fill(shine, Color::white(0.9));

  const auto k = wholePart(90 * H);
  Path ground;
  for (std::int64_t j = 0; j < k; ++j) {
    const double x = w * rnd(j, 128), y = h * (0.9 + 0.1 * rnd(j, 129)), q = 1 + 1.6 * rnd(j, 130);
    ground.addEllipse({x - q, y - 0.6 * q, 2 * q, 1.2 * q});
  }
  ctx.fill(ground, hex(0xDCE6F2, 0.35));
}

void SceneRenderer::drawSnow(GraphicsContext& ctx) const {
  const double w = size.width, h = size.height, S = c.snow;
  const double m = c.isDay ? 1 : 0.75;
  const bool blizzard = c.blizzard;
  const double count = blizzard ? 560 : 260;
  const double k = blizzard ? 1.1 : 0.08 + 0.35 * c.wind;
  const double swayFactor = blizzard ? 0.4 : 1.0;
  const auto n = wholePart(widthFactor(w) * (S * count));

  const gfx::Image dot = SpriteBank::shared().softDot();
  GraphicsContext near = ctx;
  Path middle, far;
  for (std::int64_t i = 0; i < n; ++i) {
    const double a = rnd(i, 41);
    const double r = blizzard ? 0.7 + 2.0 * a : 0.9 + 2.8 * a;
    const double v = blizzard ? 110 + 220 * a : 26 + 58 * a;
    const double y = (h + 30) * frac(rnd(i, 42) + t * v / (h + 30)) - 15;
    const double sway = swayFactor * (6 + 22 * a) * std::sin(6.28 * rnd(i, 44) + t * (0.35 + 0.9 * rnd(i, 43)));
    const double x = w * frac(rnd(i, 45) + (k * y + sway - px.width * (6 + 18 * a)) / w);
    if (a > 0.78) {
      near.setOpacity((0.55 + 0.4 * a) * m);
      near.draw(dot, {x - 2.4 * r, y - 2.4 * r, 4.8 * r, 4.8 * r});
    } else if (a > 0.35) {
      middle.addEllipse(circle(x, y, r));
    } else {
      far.addEllipse(circle(x, y, r));
    }
  }
  ctx.fill(middle, Color::white(m * 0.75));
  ctx.fill(far, Color::white(m * 0.4));

  ctx.fill(Path::rect({0, 0.82 * h, w, 0.18 * h}),
           gfx::Shading::linear(gfx::Gradient::evenly({Color::clear(), hex(0xE8EEF5, S * (blizzard ? 0.22 : 0.14))}),
                                {0, 0.82 * h}, {0, h}));
}

}  // namespace brisel
