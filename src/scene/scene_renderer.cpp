/*
 * Paints one frame of the sky from back to front: sky, stars, sun or moon, deck, clouds, then the
 * weather over them. Both public draws lead to paint, which works from the intensities in c, the
 * size, the offset px and the time t. Positions are computed afresh from rnd with fixed indexes
 * and from t, so the drawing shown here carries no animation state from one frame to the next. For
 * a screen, slow fills are replaced by kept pictures and pixel layers where
 * PictureCache::wholePixelGrid yields a grid; otherwise the same shapes go through ordinary
 * context calls.
 */
#include "scene/scene_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/foundation/clock.hpp"
#include "platform/foundation/numbers.hpp"
#include "platform/graphics/color.hpp"
#include "platform/graphics/gradient_raster.hpp"
#include "scene/picture_cache.hpp"
#include "scene/random.hpp"
#include "scene/raster/sprite_scaler.hpp"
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
constexpr double pi = std::numbers::pi;

Rect circle(double x, double y, double r) { return {x - r, y - r, 2 * r, 2 * r}; }

// The full-resolution sprites' sizes in pixels.
constexpr gfx::Size cloudPixels{2 * SpriteBank::cloudSize.width, 2 * SpriteBank::cloudSize.height};
constexpr gfx::Size fogPixels{2 * SpriteBank::fogSize.width, 2 * SpriteBank::fogSize.height};

Gradient stops(std::initializer_list<gfx::GradientStop> list) { return Gradient(std::vector<gfx::GradientStop>(list)); }
}  // namespace

void SceneRenderer::draw(GraphicsContext& ctx) const { paint(ctx, false); }

void SceneRenderer::drawForScreen(GraphicsContext& ctx) const { paint(ctx, true); }

// Draw order is depth order, so moving a call changes what covers what. withFlash is false when
// the caller applies the flash itself.
void SceneRenderer::paint(GraphicsContext& ctx, bool forScreen, bool withFlash) const {
  // Worked out once, so the bolt and the flash belong to the same strike.
  const std::optional<Flash> strike = c.lightning > 0 ? flash(c.lightning, t) : std::nullopt;
  // A flash screens the whole frame, which Cairo does several times slower
  // than the rest of the frame together: on a screen the frame is drawn into
  // a picture of its pixels (opaque under its sky) and the flash applied to
  // them directly.
  if (forScreen && withFlash && strike && !c.sky.empty() && ctx.blendMode() == gfx::BlendMode::normal &&
      ctx.opacity() == 1) {
    // Without a grid the frame carries on below and the flash is drawn as its last layer.
    if (const auto grid = PictureCache::wholePixelGrid(ctx, size, pixelDensity)) {
      // The inner paint gets withFlash false, which keeps it from entering this branch again and
      // from flashing twice. The bolt is still drawn there, since it depends on the strike alone.
      PictureCache::drawFinished(
          ctx, *grid, pixelDensity, [&](GraphicsContext& frame) { paint(frame, true, false); },
          [&](gfx::Image& pixels) { flashPixels(pixels, *strike, grid->density, ctx.appearance()); });
      return;
    }
  }
  const bool milkyWay = c.stars > 0 && c.milkyWay;
  // The deck joins the sky's picture when nothing that moves lies between them.
  const bool deckWithSky = forScreen && c.deck > 0 && !(c.stars > 0) && !(c.celestial > 0);
  if (forScreen) {
    // The key has to name whatever the picture's content depends on. An input added to drawSky,
    // drawMilkyWay or drawDeck must be added here too, or a picture made with the old value would
    // match. The optional parts stay empty when their layer is absent.
    PictureCache::SkyKey key{c.sky, {size.width}, {size.height}, {px.width}, {px.height}, {}, {}, {}};
    // The same test as the glow's in drawSky; the two must change together.
    if (c.isDay && c.celestial > 0.5) key.glow = {c.celestial};
    if (milkyWay) key.milkyWay = {c.stars};
    if (deckWithSky) key.deck = PictureCache::SkyKey::Deck{{c.deck}, c.cloudTone.rawValue()};
    PictureCache::draw(ctx, size, pixelDensity, key, [&](GraphicsContext& picture) {
      drawSky(picture);
      if (milkyWay) drawMilkyWay(picture);
      if (deckWithSky) drawDeck(picture);
    });
  } else {
    // The deck is not drawn here: deckWithSky is false off screen, so it comes after the sun or
    // moon below.
    drawSky(ctx);
    if (milkyWay) drawMilkyWay(ctx);
  }
  if (c.stars > 0) drawStars(ctx);
  if (c.celestial > 0) {
    if (c.isDay)
      drawSun(ctx, forScreen);
    else
      drawMoon(ctx);
  }
  // The deck lies over the stars and the sun or moon, and dims them.
  if (c.deck > 0 && !deckWithSky) drawDeck(ctx);
  if (strike && strike->bolt) {
    // Between the middle and the front clouds, so the bolt seems to come out of them.
    drawClouds(ctx, forScreen, 0, 1);
    drawBolt(ctx, forScreen, *strike);
    drawClouds(ctx, forScreen, 2, 2);
  } else {
    drawClouds(ctx, forScreen, 0, 2);
  }
  // From here on layers go over the clouds, with frost over the rain, ice, hail and snow.
  if (c.motes > 0) drawMotes(ctx);
  if (c.fog > 0) drawFog(ctx, forScreen);
  if (c.rain > 0) drawRain(ctx, forScreen);
  if (c.ice > 0) drawIce(ctx);
  if (c.hail > 0) drawHail(ctx);
  if (c.snow > 0) drawSnow(ctx);
  if (c.windStreaks > 0) drawWindStreaks(ctx);
  if (c.leaves > 0) drawLeaves(ctx);
  if (c.frost > 0) drawFrost(ctx, forScreen);
  // The flash comes last so that it lightens the finished frame.
  if (strike && withFlash) drawFlash(ctx, *strike);
}

// Gives the screen pixels that fall on one sprite pixel, from which a sprite level is chosen. The
// hypotenuses measure the transform's scale even when it is rotated. The larger axis wins, so
// neither is judged by less detail than it needs: a rectangle 400 wide at density 2 with an 800
// pixel sprite gives 1 across.
double SceneRenderer::screenScale(const GraphicsContext& ctx, Rect rect, gfx::Size pixels) {
  const gfx::AffineTransform& m = ctx.transform();
  const double x = std::hypot(m.a, m.b) * std::abs(rect.width) / pixels.width;
  const double y = std::hypot(m.c, m.d) * std::abs(rect.height) / pixels.height;
  return pixelDensity * std::max(x, y);
}

void SceneRenderer::drawSky(GraphicsContext& ctx) const {
  const double w = size.width, h = size.height;
  if (!c.sky.empty()) {
    // Spreads the colours evenly, four of them at 0, 1/3, 2/3 and 1. A single colour divides by 1
    // instead of 0.
    const double last = c.sky.size() > 1 ? static_cast<double>(c.sky.size() - 1) : 1.0;
    Gradient sky;
    for (std::size_t i = 0; i < c.sky.size(); ++i) sky.stops.push_back({hex(c.sky[i]), static_cast<double>(i) / last});
    ctx.fill(Path::rect({0, 0, w, h}), Shading::linear(sky, {0, 0}, {0, h}));
  }
  // Needs a fairly strong sun, so overcast at 0.08 and fog at 0.3 get none. Centred at 1.05 of the
  // height with a radius of 0.9, the glow ends 0.15 of the height below the top.
  if (c.isDay && c.celestial > 0.5) {
    // A warm glow rising from just below the bottom edge, under the sun.
    ctx.fill(Path::rect({0, 0, w, h}),
             Shading::radial(Gradient::evenly({hex(0xC9A84C, c.celestial * 0.16), Color::clear()}),
                             {0.57 * w - 9 * px.width, 1.05 * h}, 0, 0.9 * h));
  }
}

// The band of the milky way, drawn with the stars and still from frame to frame.
void SceneRenderer::drawMilkyWay(GraphicsContext& ctx) const {
  const double w = size.width, h = size.height, S = c.stars;
  GraphicsContext band = ctx;
  band.setOpacity(S * 0.09);
  // The origin moves to the band's middle before the turn of about 24 degrees, so the rectangle
  // and the dust below are laid out around 0, 0 and turn with it. The shift by px matches the one
  // in drawStars.
  band.translateBy(-4 * px.width + 0.5 * w, -4 * px.height + 0.32 * h);
  band.rotate(-0.4188790204786391);
  const Rect rect{-0.85 * w, -0.16 * h, 1.7 * w, 0.32 * h};
  // The scale is taken from the context that has already been moved and turned, so it is the one
  // the sprite is drawn at.
  band.draw(SpriteBank::shared().fog(1, false, SpriteBank::fogLevel(screenScale(band, rect, fogPixels))), rect);
  // The dust depends on its index and not on t, which is what lets it be kept in the sky's
  // picture.
  for (int i = 0; i < 260; ++i) {
    const double r = 0.3 + 0.7 * rnd(i, 74);
    band.setOpacity(S * (0.3 + 0.7 * rnd(i, 75)));
    // Two values summed crowd the dust towards the band's middle.
    band.fill(Path::ellipse(circle(1.6 * w * (rnd(i, 71) - 0.5), 0.12 * h * (rnd(i, 72) + rnd(i, 73) - 1), r)),
              Color::white());
  }
}

// Each star's place, size and tint come from its index, so it stays put while t moves its twinkle.
// S sets both the number of stars, 240 at full strength, and their brightness.
void SceneRenderer::drawStars(GraphicsContext& ctx) const {
  const double w = size.width, h = size.height, S = c.stars;
  const double ox = -4 * px.width, oy = -4 * px.height;
  const gfx::Image dot = SpriteBank::shared().softDot();

  const auto n = wholePart(S * 240);
  for (std::int64_t i = 0; i < n; ++i) {
    const double x = ox + w * rnd(i, 1);
    // The power crowds stars towards the top: a random 0.5 lands at about 0.32 of the height
    // instead of 0.41.
    const double y = oy + 0.82 * h * std::pow(rnd(i, 2), 1.35);
    // The cube keeps large stars rare: 0.5 gives a radius of 0.55, and the halo's threshold of 1.3
    // takes a value above about 0.84.
    const double r = 0.35 + 1.6 * std::pow(rnd(i, 3), 3);
    const double twinkle = std::sin(6.283 * rnd(i, 5) + t * (0.5 + 2.4 * rnd(i, 4)));
    // The twinkle factor runs from 0.1 to 1, so a star dims but never goes out or turns negative.
    const double alpha = S * (0.25 + 0.75 * rnd(i, 6)) * (0.55 + 0.45 * twinkle);
    const double tint = rnd(i, 7);
    const Color color = tint < 0.15 ? hex(0xDFD2BC, alpha) : tint <= 0.9 ? Color::white(alpha) : hex(0xC8D8F5, alpha);
    ctx.fill(Path::ellipse(circle(x, y, r)), color);
    if (r > 1.3) {
      GraphicsContext glow = ctx;
      glow.setOpacity(alpha * 0.5);
      glow.draw(dot, {x - 4 * r, y - 4 * r, 8 * r, 8 * r});
    }
  }

  // Shooting stars come from slots of 6.5 in t: k numbers the slot and p is the time since it
  // began. A draw on k decides whether the slot has one, and it lasts while p is below 1. At t =
  // 13.4, k is 2 and p is 0.4.
  const auto k = wholePart(std::floor(t / 6.5));
  const double p = t - 6.5 * static_cast<double>(k);
  if (rnd(k, 81) < 0.55 && p < 1) {
    const double L = 260 + 220 * rnd(k, 84);
    // The head travels L to the lower left as p goes from 0 to 1.
    const double hx = w * (0.25 + 0.65 * rnd(k, 82)) - 0.86 * p * L;
    const double hy = h * (0.04 + 0.25 * rnd(k, 83)) + 0.5 * p * L;
    // Rises from 0 to 1 and back, so the trail grows and fades in, then shrinks and fades out,
    // without a jump at either end.
    const double f = std::sin(pi * p);
    const gfx::Point tail{hx + 0.86 * 120 * f, hy - 0.5 * 120 * f};
    Path trail;
    trail.move(tail);
    trail.addLine({hx, hy});
    ctx.stroke(trail, Shading::linear(Gradient::evenly({Color::clear(), Color::white(S * f * 0.9)}), tail, {hx, hy}),
               gfx::StrokeStyle{1.4, gfx::LineCap::round, gfx::LineJoin::miter, 10});
    GraphicsContext head = ctx;
    head.setOpacity(S * f);
    head.draw(dot, {hx - 5, hy - 5, 10, 10});
  }
}

void SceneRenderer::drawSun(GraphicsContext& ctx, bool forScreen) const {
  const double w = size.width, h = size.height, C = c.celestial;
  const double cx = 0.57 * w - 9 * px.width, cy = 0.21 * h - 7 * px.height;

  // The radius breathes by 3 percent, between about 320 and 340.
  const double R = 330 * (1 + 0.03 * std::sin(0.8 * t));
  // The glow's gradient is clear from its rim outwards, so its square
  // paints the same pixels as its disc and spares Cairo a round mask the
  // size of the sky.
  ctx.fill(Path::rect(circle(cx, cy, R)),
           Shading::radial(stops({{hex(0xF3D78A, C * 0.42), 0}, {hex(0xC9A84C, C * 0.14), 0.35}, {Color::clear(), 1}}),
                           {cx, cy}, 0, R));

  // Rays and ring need a sun above 0.5 and grow from there: 0.85 gives 0.7. The rays are drawn
  // before the disc, which covers the point where they meet.
  const double q = std::max(0.0, (C - 0.5) * 2);
  if (q > 0) drawRays(ctx, forScreen, {cx, cy}, q);
  GraphicsContext disk = ctx;
  // Reaches full opacity at about 0.88 and falls off quickly below it: 0.08 leaves about 0.035, a
  // sun barely seen through overcast.
  disk.setOpacity(std::min(1.2 * std::pow(C, 1.4), 1.0));
  disk.fill(Path::ellipse(circle(cx, cy, 44)),
            Shading::radial(stops({{hex(0xFFFBEF), 0}, {hex(0xF7E2A6), 0.6}, {hex(0xE3BC5E), 1}}), {cx - 10, cy - 12},
                            0, 57.2));
  if (q > 0) {
    disk.setOpacity(q * 0.14);
    disk.stroke(Path::ellipse(circle(cx, cy, 64 + 6 * std::sin(1.1 * t))), hex(0xF3D78A), 1);
  }
}

// Twelve slowly turning rays of light around the sun at `center`, at strength `q`.
void SceneRenderer::drawRays(GraphicsContext& ctx, bool forScreen, gfx::Point center, double q) const {
  struct Ray {
    double angle, length, halfWidth, alpha;
  };
  Ray rays[12];
  for (int k = 0; k < 12; ++k) {
    // Rays start 30 degrees apart with up to 0.3 radians of jitter, less than the spacing, so they
    // keep their order round the sun.
    const double a = 2 * pi * k / 12 + 0.3 * rnd(k, 91);
    const double len = (190 + 170 * rnd(k, 92)) * (0.85 + 0.15 * std::sin(t * (0.3 + 0.4 * rnd(k, 93)) + k));
    // The strength swings between 0.01 and 0.09 of q and so stays positive.
    rays[k] = {a, len, 0.05 + 0.06 * rnd(k, 94), q * (0.05 + 0.04 * std::sin(0.5 * t + 1.7 * k))};
  }
  const double turn = 0.02 * t;
  std::optional<PictureCache::PixelGrid> grid;
  if (forScreen) grid = PictureCache::wholePixelGrid(ctx, size, pixelDensity);
  // Without a grid the rays are ordinary paths in a moved and turned context, and where they
  // overlap their light adds up.
  if (!grid) {
    GraphicsContext light = ctx;
    light.translateBy(center.x, center.y);
    light.rotate(turn);
    light.setBlendMode(gfx::BlendMode::plusLighter);
    for (const Ray& r : rays) {
      Path ray;
      ray.move({0, 0});
      ray.addLine({r.length * std::cos(r.angle - r.halfWidth), r.length * std::sin(r.angle - r.halfWidth)});
      ray.addLine({r.length * std::cos(r.angle + r.halfWidth), r.length * std::sin(r.angle + r.halfWidth)});
      ray.closeSubpath();
      light.fill(ray,
                 Shading::radial(Gradient::evenly({hex(0xFFF1CC, r.alpha), Color::clear()}), {0, 0}, 30, r.length));
    }
    return;
  }
  // On a screen the rays go straight into pixels: each is a thin sliver, and
  // a gradient fill through Cairo paid for every pixel of its bounding box.
  const double k = grid->density;
  // From here on c is the sun's centre in grid pixels and hides the scene's c. Lengths and radii
  // are multiplied by k in the same way.
  const gfx::Point c{k * center.x, k * center.y};
  std::vector<gfx::Point> outlines[12];
  double top = INFINITY, bottom = -INFINITY;
  for (int i = 0; i < 12; ++i) {
    outlines[i].push_back(c);
    for (double side : {-1.0, 1.0}) {
      // The pixel layer is given finished points, so the turn that the other branch puts into the
      // transform is added to the angle here.
      const double a = turn + rays[i].angle + side * rays[i].halfWidth;
      outlines[i].push_back({c.x + k * rays[i].length * std::cos(a), c.y + k * rays[i].length * std::sin(a)});
    }
    for (const gfx::Point& p : outlines[i]) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
  // Coordinates that are not numbers leave both extents at their starting infinities, and this
  // test then stops before they are rounded to rows.
  if (!(top < bottom)) return;
  GraphicsContext light = ctx;
  light.setBlendMode(gfx::BlendMode::plusLighter);
  const gfx::RGBA clear = Color::clear().resolved(ctx.appearance());
  std::vector<gfx::GradientTable> tables;
  tables.reserve(12);
  for (const Ray& r : rays)
    tables.emplace_back(std::vector<gfx::RGBA>{hex(0xFFF1CC, r.alpha).resolved(ctx.appearance()), clear},
                        std::vector<double>{0, 1}, ctx.opacity());
  // Only the rows the rays reach are passed, rounded outwards. The inner radius of 30 lies beneath
  // the disc, whose radius is 44.
  PictureCache::drawPixelBands(light, *grid, static_cast<int>(std::floor(top)), static_cast<int>(std::ceil(bottom)) + 1,
                               [&](raster::PixelLayer& layer) {
                                 for (int i = 0; i < 12; ++i)
                                   layer.addRadialPolygon(outlines[i], c, 30 * k, rays[i].length * k, tables[i]);
                               });
}

void SceneRenderer::drawMoon(GraphicsContext& ctx) const {
  const double w = size.width, h = size.height, C = c.celestial;
  const double cx = 0.57 * w - 9 * px.width, cy = 0.21 * h - 7 * px.height;

  ctx.fill(Path::rect(circle(cx, cy, 240)),  // clear from the rim out, like the sun's glow
           Shading::radial(stops({{hex(0xCFD8E8, C * 0.2), 0}, {hex(0x6B89C4, C * 0.06), 0.4}, {Color::clear(), 1}}),
                           {cx, cy}, 0, 240));

  GraphicsContext moon = ctx;
  moon.translateBy(cx, cy);
  moon.setOpacity(C);
  const Path disk = Path::ellipse(circle(0, 0, 34));
  // A dark disc goes under the lit shape, so the unlit part of the moon still shows faintly.
  moon.fill(disk, hex(0x1A2231, 0.9));
  // The phase follows the real clock and not t, so the same t can show another moon on another
  // day.
  const Path lit = moonPath(34, moonPhase(platform::Clock::now()));
  moon.fill(lit, Shading::radial(Gradient::evenly({hex(0xF6F3EA), hex(0xD5D0C2)}), {-8, -10}, 0, 47.6));
  // The craters get their own context because the clip must not reach the rim stroked below.
  // Clipped to the lit shape, they stay off the dark side.
  GraphicsContext craters = moon;
  craters.clip(lit);
  for (const Rect& r : {Rect{-19, -15, 14, 14}, Rect{3.5, 4.5, 11, 11}, Rect{8.5, -17.5, 7, 7}, Rect{-10, 11, 8, 8},
                        Rect{-0.5, -4.5, 5, 5}})
    craters.fill(Path::ellipse(r), hex(0x8A8778, 0.22));
  moon.stroke(disk, Color::white(0.06), 1);
}

// Counts days from a reference new moon in lunar months and keeps the fraction: 0 is new, and
// about 14.77 days later it is 0.5, full.
double SceneRenderer::moonPhase(platform::Date date) {
  const double days = (date.timeIntervalSince1970 - 947182440.0) / 86400.0;
  return frac(days / 29.530588853);
}

// Outlines the lit part: down the outer rim, then back up the edge of the shadow, a half ellipse
// whose width is scaled by k. Phase 0 gives k = 1, so both curves coincide and nothing is lit. At
// 0.25 k is 0, a straight edge and a right half moon; at 0.5 k is -1 and the outline is the whole
// disc. Later phases are lit on the left.
Path SceneRenderer::moonPath(double r, double phase) {
  const double k = std::cos(2 * pi * phase);
  const double side = phase < 0.5 ? 1 : -1;
  Path path;
  path.reserve(100);
  path.move({0, -r});
  for (int i = 1; i <= 48; ++i) path.addLine({r * side * std::sin(i * pi / 48), -r * std::cos(i * pi / 48)});
  for (int i = 48; i >= 0; --i) path.addLine({r * side * k * std::sin(i * pi / 48), -r * std::cos(i * pi / 48)});
  path.closeSubpath();
  return path;
}

// A shade in the cloud tone's base colour, heaviest at the top and gone at 0.7 of the height, so
// it darkens with the clouds at night.
void SceneRenderer::drawDeck(GraphicsContext& ctx) const {
  const double D = c.deck;
  const std::uint32_t B = c.cloudTone.colors().second;
  ctx.fill(Path::rect({0, 0, size.width, size.height}),
           Shading::linear(stops({{hex(B, D * 0.95), 0}, {hex(B, D * 0.55), 0.3}, {Color::clear(), 0.7}}), {0, 0},
                           {0, size.height}));
}

// Clips `ctx` to the bands of `sprite`, drawn into `rect`, that hold
// anything, each widened to whole screen pixels so the clip costs nothing
// to apply: half of what a cloud covers is clear. False when nothing of it
// shows. Under a rotation or a mirror the clip is left alone.
bool SceneRenderer::clipToSpans(GraphicsContext& ctx, Rect rect, const gfx::Image& sprite,
                                const SpriteBank::Spans& spans) {
  const gfx::AffineTransform& m = ctx.transform();
  const int pw = sprite.pixelWidth(), ph = sprite.pixelHeight();
  // True here tells the caller to draw unclipped. The bands below assume upright, unmirrored axes
  // and sizes above 0.
  if (m.b != 0 || m.c != 0 || !(m.a > 0 && m.d > 0) || !(rect.width > 0 && rect.height > 0) || pw <= 0 || ph <= 0)
    return true;
  // Goes to screen pixels, rounds away from the band and comes back. At density 2 with scale 1 and
  // no offset, 10.3 becomes 20.6, then 21 upwards and 10.5 again.
  auto outward = [](double user, double scale, double offset, bool up) {
    const double device = pixelDensity * (scale * user + offset);
    return ((up ? std::ceil(device) : std::floor(device)) / pixelDensity - offset) / scale;
  };
  Path clip;
  for (int band = 0; band < SpriteBank::spanBands; ++band) {
    const SpriteBank::Span span = spans[band];
    if (span.first >= span.last) continue;
    const double x0 = rect.x + rect.width * span.first / pw, x1 = rect.x + rect.width * span.last / pw;
    // The division is in whole sprite rows, and a band's bottom uses the same sum as the next
    // one's top, so no gap opens between them.
    const double y0 = rect.y + rect.height * (band * ph / SpriteBank::spanBands) / ph;
    const double y1 = rect.y + rect.height * ((band + 1) * ph / SpriteBank::spanBands) / ph;
    const double left = outward(x0, m.a, m.tx, false), right = outward(x1, m.a, m.tx, true);
    const double top = outward(y0, m.d, m.ty, false), bottom = outward(y1, m.d, m.ty, true);
    clip.addRect({left, top, right - left, bottom - top});
  }
  if (clip.elements().empty()) return false;
  ctx.clip(clip);
  return true;
}

void SceneRenderer::drawClouds(GraphicsContext& ctx, bool forScreen, int firstLayer, int lastLayer) const {
  const double K = c.cloudCover;
  // Written this way round so that a cover that is not a number also draws nothing.
  if (!(K > 0)) return;
  struct Layer {
    double count, parallax, speed, scaleLo, scaleHi, topLo, topHi, opacity;
  };
  // From far to near, clouds get larger, faster and more opaque. The near count grows with the
  // square of the cover, so light skies lack that layer: a cover of 0.28 rounds to 4, 2 and 0
  // clouds, full cover to 10, 7 and 6.
  const Layer layers[] = {
      {8 * K + 2, 10, 5, 0.5, 0.75, 0, 0.34, 0.55},
      {7 * K, 20, 10, 0.85, 1.15, -0.04, 0.4, 0.82},
      {K * K * 6, 34, 18, 1.3, 1.85, -0.12, 0.3, 0.94},
  };
  struct Cloud {
    int variant, level;
    Rect rect;
    double opacity;
  };
  std::vector<Cloud> clouds;
  const double w = size.width, h = size.height;
  // Clouds keep their nominal size at a width of 1200, with limits reached at 1020 and 1920.
  const double g = std::min(std::max(w / 1200, 0.85), 1.6);
  for (int layer = std::max(firstLayer, 0); layer <= std::min(lastLayer, 2); ++layer) {
    const Layer& L = layers[layer];
    const std::int64_t n = platform::roundHalfAwayFromZero(L.count);
    for (std::int64_t i = 0; i < n; ++i) {
      // The step of 97 keeps indexes of different layers apart, so a cloud looks and moves the
      // same whether the layers are drawn together or split around a bolt.
      const std::int64_t id = 97 * layer + i;
      const double s = g * (L.scaleLo + (L.scaleHi - L.scaleLo) * rnd(id, 11));
      const double cw = SpriteBank::cloudSize.width * s, ch = SpriteBank::cloudSize.height * s;
      // The distance covered since t = 0, not a step, so a cloud's place follows from t alone for
      // a given scene. Full wind makes clouds four times as fast as none.
      const double drift = t * c.cloudSpeed * (1 + 3 * c.wind) * L.speed * (0.7 + 0.6 * rnd(id, 12));
      // Evenly spread with jitter, drifting right and wrapping round.
      const double f = frac((static_cast<double>(i) + 0.7 * rnd(id, 13)) / static_cast<double>(n) + drift / (w + cw));
      // Before the shift by px, 0 puts the cloud just past the left edge and 1 just past the
      // right, so the jump on wrapping happens out of sight.
      const double x = (w + cw) * f - cw - L.parallax * px.width;
      const double y = h * (L.topLo + (L.topHi - L.topLo) * rnd(id, 14)) +
                       5 * std::sin(0.07 * t + static_cast<double>(id)) - 0.6 * L.parallax * px.height;
      const Rect rect{x, y, cw, ch};
      clouds.push_back({static_cast<int>(id), SpriteBank::cloudLevel(screenScale(ctx, rect, cloudPixels)), rect,
                        L.opacity * (0.75 + 0.25 * rnd(id, 15))});
    }
  }
  if (clouds.empty()) return;
  SpriteBank& bank = SpriteBank::shared();
  // On a screen the clouds are composited straight into a layer of pixels,
  // clear rows and columns passed over, and the layer drawn once: Cairo
  // resamples each cloud over its whole rectangle and blends it into the
  // frame on its own.
  if (forScreen && ctx.opacity() == 1 && ctx.blendMode() == gfx::BlendMode::normal) {
    if (const auto grid = PictureCache::wholePixelGrid(ctx, size, pixelDensity)) {
      const double k = grid->density;
      std::vector<raster::PlacedSprite> sprites;
      for (const Cloud& cloud : clouds) {
        const Rect& r = cloud.rect;
        // The picture and its rows must come from the same variant, tone and level, since the rows
        // are columns counted in that picture's own pixels.
        sprites.push_back({bank.cloud(cloud.variant, c.cloudTone, cloud.level),
                           bank.cloudRows(cloud.variant, c.cloudTone, cloud.level),
                           {r.x * k, r.y * k, r.width * k, r.height * k},
                           cloud.opacity});
      }
      // It is all or none: a single unsuitable sprite sends the whole list to the loop below,
      // which keeps the clouds in their back to front order.
      if (std::all_of(sprites.begin(), sprites.end(), raster::blendsLikeCairo)) {
        raster::drawSpriteLayer(ctx, k, grid->pw, 0, grid->ph, sprites);
        return;
      }
    }
  }
  for (const Cloud& cloud : clouds) {
    // A fresh context for each cloud keeps its opacity and clip from reaching the next one.
    GraphicsContext layer = ctx;
    layer.setOpacity(cloud.opacity);
    const gfx::Image sprite = bank.cloud(cloud.variant, c.cloudTone, cloud.level);
    if (!clipToSpans(layer, cloud.rect, sprite, bank.cloudSpans(cloud.variant, c.cloudTone, cloud.level))) continue;
    layer.draw(sprite, cloud.rect);
  }
}

}  // namespace brisel
