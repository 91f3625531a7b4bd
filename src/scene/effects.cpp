// Lightning, fog banks, motes, wind streaks, leaves and frost.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/color.hpp"
#include "scene/frost_cache.hpp"
#include "scene/picture_cache.hpp"
#include "scene/random.hpp"
#include "scene/raster/screen_flash.hpp"
#include "scene/raster/sprite_scaler.hpp"
#include "scene/scene_renderer.hpp"
#include "scene/sprite_bank.hpp"

namespace brisel {

using gfx::Color;
using gfx::Gradient;
using gfx::GraphicsContext;
using gfx::hex;
using gfx::Path;
using gfx::Rect;
using gfx::Shading;

namespace {
Rect circle(double x, double y, double r) { return {x - r, y - r, 2 * r, 2 * r}; }
}  // namespace

double SceneRenderer::lightningPeriod(double lightning) { return 5.2 / std::max(lightning, 0.4); }

double SceneRenderer::flashEnvelope(double phi) {
  if (!(phi >= 0 && phi < 0.75)) return 0;
  double e = std::exp(-13 * phi);
  if (phi >= 0.09) e = std::max(e, 0.5 * std::exp(-13 * (phi - 0.09)));
  if (phi >= 0.21) e = std::max(e, 0.85 * std::exp(-13 * (phi - 0.21)));
  if (phi >= 0.36) e = std::max(e, 0.3 * std::exp(-13 * (phi - 0.36)));
  return e;
}

std::optional<SceneRenderer::Flash> SceneRenderer::flash(double lightning, double t) {
  if (!(lightning > 0)) return std::nullopt;
  const double P = lightningPeriod(lightning);
  const auto n = wholePart(std::floor(t / P));
  // Each slot strikes once, at a random moment in its first 55 percent.
  const double phi = t - P * static_cast<double>(n) - 0.55 * P * rnd(n, 151);
  if (!(phi >= 0 && phi < 0.75)) return std::nullopt;
  return Flash{lightning * flashEnvelope(phi), rnd(n, 152) > 0.25, n, 0.12 + 0.76 * rnd(n, 153)};
}

void SceneRenderer::drawBolt(GraphicsContext& ctx, bool forScreen, const Flash& flash) const {
  const double w = size.width, h = size.height;
  double X = flash.x * w, y = 0.1 * h;
  const double G = h * (0.72 + 0.2 * rnd(flash.seed, 154));
  // Index arithmetic wraps like the hash itself, whatever the slot number.
  const std::uint64_t base = 131 * static_cast<std::uint64_t>(flash.seed) + 1;
  Path main, branches;
  main.move({X, y});
  if (0.1 * h < G) {
    for (std::uint64_t k = 0; k < 80; ++k) {
      const auto id = static_cast<std::int64_t>(base + k);
      X += 46 * (rnd(id, 1) - 0.5);
      y += 12 + 26 * rnd(id, 2);
      main.addLine({X, y});
      if (rnd(id, 3) < 0.2) {
        const double direction = rnd(id, 4) < 0.5 ? -1 : 1;
        const auto segments = wholePart(5 * rnd(id, 5)) + 3;
        gfx::Point p{X, y};
        branches.move(p);
        for (std::int64_t m = 0; m < segments; ++m) {
          const auto j = static_cast<std::int64_t>(static_cast<std::uint64_t>(id) + static_cast<std::uint64_t>(m));
          p.x += direction * (8 + 22 * rnd(j, 6));
          p.y += 8 + 18 * rnd(j, 7);
          branches.addLine(p);
        }
      }
      if (y >= G) break;
    }
  }
  if (main.elements().size() < 2) return;

  GraphicsContext glow = ctx;
  glow.setBlendMode(gfx::BlendMode::plusLighter);
  const double I = std::min(1.3 * flash.intensity, 1.0);
  auto strokes = [&](GraphicsContext& target, double strength) {
    auto style = [](double width) { return gfx::StrokeStyle{width, gfx::LineCap::round, gfx::LineJoin::round, 10}; };
    target.stroke(main, hex(0xB9C8FF, 0.18 * strength), style(14));
    target.stroke(main, hex(0xB9C8FF, 0.45 * strength), style(4.5));
    target.stroke(branches, hex(0xB9C8FF, 0.35 * strength), style(2));
    target.stroke(main, Color::white(strength), style(1.6));
    target.stroke(branches, Color::white(0.7 * strength), style(0.8));
  };
  // The bolt keeps its shape through a strike and only its strength changes.
  // On a screen its strokes come from a picture made once per strike, which
  // is what Cairo's stroker for its hundreds of round joins cost every frame.
  // Lighter adds, so the strokes at strength I are their picture at full
  // strength added at opacity I; where a branch leaves the main stroke they
  // add up to 2.7 times full, more than a picture holds, so the picture
  // holds them at a third of their strength and is added three times.
  std::optional<PictureCache::PixelGrid> grid;
  Rect box;
  const double k = ctx.transform().a * pixelDensity;  // screen pixels a point, when upright
  if (forScreen && k > 0) {
    // The widest stroke's half width and a pixel for its antialiasing, out
    // to whole pixels so that the picture lands on them.
    Rect reach = main.bounds();
    if (!branches.elements().empty()) {
      const Rect b = branches.bounds();
      const double left = std::min(reach.minX(), b.minX()), top = std::min(reach.minY(), b.minY());
      reach = {left, top, std::max(reach.maxX(), b.maxX()) - left, std::max(reach.maxY(), b.maxY()) - top};
    }
    const double margin = 7 + 1 / k;
    const double x0 = std::floor((reach.minX() - margin) * k) / k, y0 = std::floor((reach.minY() - margin) * k) / k;
    const double x1 = std::ceil((reach.maxX() + margin) * k) / k, y1 = std::ceil((reach.maxY() + margin) * k) / k;
    box = {x0, y0, x1 - x0, y1 - y0};
    GraphicsContext placed = glow;
    placed.translateBy(box.x, box.y);
    grid = PictureCache::wholePixelGrid(placed, box.size(), pixelDensity);
  }
  if (!grid) {
    strokes(glow, I);
    return;
  }
  glow.translateBy(box.x, box.y);
  glow.setOpacity(glow.opacity() * I);
  const PictureCache::BoltKey key{flash.seed, {flash.x}, {w}, {h}, {box.x}, {box.y}, {box.width}, {box.height}};
  constexpr int passes = 3;
  for (int pass = 0; pass < passes; ++pass)
    PictureCache::draw(glow, box.size(), pixelDensity, key, [&](GraphicsContext& picture) {
      // A copy: the first time, `picture` is `glow` itself. Into a picture
      // the strokes add up as they do on the sky.
      GraphicsContext placed = picture;
      placed.setBlendMode(gfx::BlendMode::plusLighter);
      placed.translateBy(-box.x, -box.y);
      strokes(placed, 1.0 / passes);
    });
}

void SceneRenderer::drawFlash(GraphicsContext& ctx, const Flash& flash) const {
  const double w = size.width, h = size.height;
  GraphicsContext wash = ctx;
  wash.setBlendMode(gfx::BlendMode::screen);
  const Path all = Path::rect({0, 0, w, h});
  wash.fill(all, hex(0xC9D4FF, 0.22 * flash.intensity));
  wash.fill(all, Shading::radial(Gradient::evenly({hex(0xDDE4FF, 0.4 * flash.intensity), Color::clear()}),
                                 {flash.x * w, 0.15 * h}, 0, 0.6 * w));
}

void SceneRenderer::flashPixels(gfx::Image& pixels, const Flash& flash, double density,
                                gfx::Appearance appearance) const {
  const double w = size.width, h = size.height;
  const gfx::GradientTable glow(
      {hex(0xDDE4FF, 0.4 * flash.intensity).resolved(appearance), Color::clear().resolved(appearance)}, {0, 1}, 1);
  raster::screenFlash(pixels, hex(0xC9D4FF, 0.22 * flash.intensity).resolved(appearance),
                      {density * flash.x * w, density * 0.15 * h}, 0, density * 0.6 * w, glow);
}

void SceneRenderer::drawFog(GraphicsContext& ctx, bool forScreen) const {
  const double w = size.width, h = size.height, F = c.fog;
  // `grid`: the pixels of the reduced picture that `target` draws into.
  auto banks = [&](GraphicsContext& target, std::optional<PictureCache::PixelGrid> grid) {
    SpriteBank& bank = SpriteBank::shared();
    std::vector<Rect> rects;
    std::vector<raster::PlacedSprite> sprites;
    for (int k = 0; k < 7; ++k) {
      const double u = k / 6.0;  // 0 far … 1 near
      const double W = 1.7 * w;
      const double bh = W * (SpriteBank::fogSize.height / SpriteBank::fogSize.width) * (1.2 + u);
      const double x = 0.22 * w * std::sin(1.7 * k + (1 + 2 * c.wind) * t * (0.025 + 0.02 * rnd(k, 101))) - 0.2 * W -
                       px.width * (8 + 20 * u);
      const double y = h * (0.3 + 0.67 * u) - 0.5 * bh;
      const Rect rect{x, y, W, bh};
      const int level = SpriteBank::fogLevel(
          screenScale(target, rect, {2 * SpriteBank::fogSize.width, 2 * SpriteBank::fogSize.height}));
      const double d = grid ? grid->density : 0;
      rects.push_back(rect);
      sprites.push_back({bank.fog(k, !c.isDay, level),
                         grid ? bank.fogRows(k, !c.isDay, level) : nullptr,
                         {x * d, y * d, W * d, bh * d},
                         F * (0.4 + 0.45 * u)});
    }
    // Into the reduced picture the banks are composited straight into
    // pixels, as the clouds are: Cairo resamples each bank over its whole
    // rectangle and blends it in on its own.
    if (grid && std::all_of(sprites.begin(), sprites.end(), raster::blendsLikeCairo)) {
      raster::drawSpriteLayer(target, grid->density, grid->pw, 0, grid->ph, sprites);
    } else {
      for (std::size_t k = 0; k < sprites.size(); ++k) {
        GraphicsContext one = target;
        one.setOpacity(sprites[k].opacity);
        one.draw(sprites[k].image, rects[k]);
      }
    }
    target.fill(Path::rect({0, 0, w, h}),
                Shading::linear(Gradient::evenly({Color::clear(), hex(c.isDay ? 0xB9C3CE : 0x3A4454, F * 0.55)}),
                                {0, 0.25 * h}, {0, h}));
  };
  // The banks' blobs are hundreds of pixels across: seven of them and the
  // haze drawn small and enlarged once cost a fraction of seven full passes.
  if (forScreen)
    PictureCache::drawReduced(ctx, size, pixelDensity, 4, [&](GraphicsContext& picture) {
      // The picture's canvas has a pixel a unit of its context's scale.
      banks(picture, PictureCache::wholePixelGrid(picture, size, 1));
    });
  else
    banks(ctx, std::nullopt);
}

void SceneRenderer::drawMotes(GraphicsContext& ctx) const {
  const double w = size.width, h = size.height, M = c.motes;
  const gfx::Image dot = SpriteBank::shared().softDot();
  GraphicsContext light = ctx;
  light.setBlendMode(gfx::BlendMode::plusLighter);
  for (int i = 0; i < 28; ++i) {
    const double x = w * frac(rnd(i, 61) + 0.006 * t * (rnd(i, 62) + 0.4)) - 14 * px.width;
    const double y = h * (0.2 + 0.75 * rnd(i, 63)) + 18 * std::sin(0.35 * t + i) - 14 * px.height;
    const double s = 0.8 + 2.2 * rnd(i, 64);
    const double a = M * (0.15 + 0.45 * rnd(i, 65)) * (0.5 + 0.5 * std::sin(t * (rnd(i, 66) + 0.6) + i));
    light.setOpacity(0.35 * a);
    light.draw(dot, {x - 3 * s, y - 3 * s, 6 * s, 6 * s});
    light.setOpacity(a);
    light.fill(Path::ellipse(circle(x, y, s / 2)), hex(0xF3D78A));
  }
}

void SceneRenderer::drawWindStreaks(GraphicsContext& ctx) const {
  const double w = size.width, h = size.height, V = c.windStreaks;
  const auto n = wholePart(24 * V);
  for (std::int64_t i = 0; i < n; ++i) {
    const double L = 160 + 280 * rnd(i, 51);
    const double v = 420 + 520 * rnd(i, 52);
    const double span = w + 2 * L;
    const double hx = span * frac(rnd(i, 53) + t * v / span) - L;
    const double y = h * (0.08 + 0.84 * rnd(i, 54)) - 12 * px.height;
    const double psi = 6.28 * rnd(i, 55);
    Path streak;
    streak.reserve(29);
    for (int j = 0; j <= 28; ++j) {
      const double u = j / 28.0;
      const double X = hx - L * u;
      double Y = y + 11 * std::sin(1.3 * t + psi + 0.011 * X);
      if (u > 0.7) Y += 9 * std::sin(10 * (u - 0.7)) * rnd(i, 56);  // the tail curls
      streak.addLine({X, Y});
    }
    ctx.stroke(streak,
               Shading::linear(Gradient::evenly({Color::white(V * (0.12 + 0.18 * rnd(i, 57))), Color::clear()}),
                               {hx, y}, {hx - L, y}),
               gfx::StrokeStyle{1 + 0.8 * rnd(i, 58), gfx::LineCap::round, gfx::LineJoin::miter, 10});
  }
}

void SceneRenderer::drawLeaves(GraphicsContext& ctx) const {
  static constexpr std::uint32_t colors[] = {0xC9A84C, 0xE09A3A, 0xA8803A, 0xDFD2BC};
  const double w = size.width, h = size.height;
  const auto n = wholePart(11 * c.leaves);
  for (std::int64_t i = 0; i < n; ++i) {
    const double fi = static_cast<double>(i);
    const double v = 170 + 230 * rnd(i, 141);
    const double span = w + 120;
    const double x = span * frac(rnd(i, 142) + t * v / span) - 60;
    const double y = 0.06 * x + h * (0.25 + 0.65 * rnd(i, 143)) + 46 * std::sin(t * (rnd(i, 144) + 1) + fi);
    GraphicsContext leaf = ctx;
    leaf.translateBy(x, y);
    leaf.rotate(t * (1.5 + 3 * rnd(i, 145)) + fi);
    // Squeezing the width with |cos| makes the leaf seem to tumble.
    leaf.scaleBy(std::max(std::abs(std::cos(t * (2 + 2 * rnd(i, 146)) + fi)), 0.15), 1);
    const double L = 5 + 4 * rnd(i, 147);
    Path shape;
    shape.move({-1.6 * L, 0});
    shape.addQuadCurve({1.6 * L, 0}, {0, -1.2 * L});
    shape.addQuadCurve({-1.6 * L, 0}, {0, 1.2 * L});
    leaf.setOpacity(c.isDay ? 0.85 : 0.5);
    leaf.fill(shape, hex(colors[i % 4]));
    Path midrib;
    midrib.move({-1.4 * L, 0});
    midrib.addLine({1.4 * L, 0});
    leaf.stroke(midrib, Color::black(0.25), 0.6);
  }
}

void SceneRenderer::drawFrost(GraphicsContext& ctx, bool forScreen) const {
  const double w = size.width, h = size.height, Fr = c.frost;
  auto glows = [&](GraphicsContext& target) {
    const Path all = Path::rect({0, 0, w, h});
    const Gradient glow(std::vector<gfx::GradientStop>{
        {hex(0xDCEBFF, Fr * 0.26), 0}, {hex(0xDCEBFF, Fr * 0.08), 0.5}, {Color::clear(), 1}});
    for (const gfx::Point corner : {gfx::Point{0, 0}, gfx::Point{w, 0}, gfx::Point{0, h}, gfx::Point{w, h}})
      target.fill(all, Shading::radial(glow, corner, 0, 0.45 * std::min(w, h)));
  };
  if (forScreen)
    PictureCache::draw(ctx, size, pixelDensity, PictureCache::FrostGlowsKey{{w}, {h}, {Fr}}, glows);
  else
    glows(ctx);
  // The crystals shimmer slowly: only their strength changes from frame to
  // frame, so on screen they come from a picture made at the screen's own
  // resolution (drawn pixel for pixel, never resampled) and faded as one.
  const double shimmer = Fr * 0.13 * (0.85 + 0.15 * std::sin(0.9 * t));
  const std::shared_ptr<const Path> crystals = FrostCache::path(size);
  if (!forScreen) {
    ctx.stroke(*crystals, hex(0xDCEBFF, shimmer), 0.6);
    return;
  }
  GraphicsContext faded = ctx;
  faded.setOpacity(shimmer);
  PictureCache::drawApart(faded, size, pixelDensity, PictureCache::FrostCrystalsKey{{w}, {h}},
                          [&](GraphicsContext& target) { target.stroke(*crystals, hex(0xDCEBFF), 0.6); });
}

}  // namespace brisel
