#include "scene/sprite_bank.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "scene/random.hpp"

namespace brisel {

namespace {
constexpr double spriteScale = 2;

gfx::RGBA mix(std::uint32_t a, std::uint32_t b, double t) {
  auto channel = [](std::uint32_t c, int shift) { return ((c >> shift) & 0xFF) / 255.0; };
  auto lerp = [t](double x, double y) { return x + t * (y - x); };
  return {lerp(channel(a, 16), channel(b, 16)), lerp(channel(a, 8), channel(b, 8)), lerp(channel(a, 0), channel(b, 0)),
          1};
}

gfx::RGBA rgb(std::uint32_t c) { return mix(c, c, 0); }

// Pixels per point of a level: every level keeps the sprite's size in points.
double levelScale(int level) { return spriteScale / (1 << std::clamp(level, 0, SpriteBank::levels - 1)); }

int levelPixels(double points, int level) { return static_cast<int>(points * levelScale(level)); }

// Lets a level's bitmap be drawn in the full sprite's pixel coordinates, so
// the blobs are laid out once for every level.
void useFullResolutionCoordinates(gfx::BitmapContext& ctx, int level) {
  const double f = levelScale(level) / spriteScale;
  ctx.scaleBy(f, f);
}

// One blob: a single colour fading through four alphas out to radius r.
void blob(gfx::BitmapContext& ctx, gfx::RGBA color, const double (&alphas)[4], gfx::Point center, double r) {
  static const std::vector<double> locations{0, 0.5, 0.78, 1};
  ctx.drawRadialGradient(
      {color.withAlpha(alphas[0]), color.withAlpha(alphas[1]), color.withAlpha(alphas[2]), color.withAlpha(alphas[3])},
      locations, center, 0, r);
}
}  // namespace

SpriteBank& SpriteBank::shared() {
  static SpriteBank* bank = new SpriteBank();  // never destroyed: lives as long as the process
  return *bank;
}

namespace {
int levelEnlargedAtMost(double scale, double enlargement) {
  int k = 0;
  while (k + 1 < SpriteBank::levels && scale * (2 << k) <= enlargement) ++k;
  return k;
}
}  // namespace

int SpriteBank::cloudLevel(double scale) { return levelEnlargedAtMost(scale, 3); }
int SpriteBank::fogLevel(double scale) { return levelEnlargedAtMost(scale, 6); }

gfx::Image SpriteBank::cloud(int variant, CloudTone tone, int level) {
  const int v = cloudVariant(variant), k = std::clamp(level, 0, levels - 1);
  const int key = (tone.rawValue() * 100 + v) * levels + k;
  std::lock_guard guard(lock_);
  auto found = cloudCache_.find(key);
  if (found != cloudCache_.end()) return found->second;
  gfx::Image image = makeCloud(v, tone, k);
  cloudCache_.emplace(key, image);
  return image;
}

SpriteBank::Spans SpriteBank::cloudSpans(int variant, CloudTone tone, int level) {
  const int v = cloudVariant(variant), k = std::clamp(level, 0, levels - 1);
  const int key = (tone.rawValue() * 100 + v) * levels + k;
  {
    std::lock_guard guard(lock_);
    auto found = cloudSpans_.find(key);
    if (found != cloudSpans_.end()) return found->second;
  }
  const Spans spans = spansOf(cloud(v, tone, k));
  std::lock_guard guard(lock_);
  cloudSpans_.emplace(key, spans);
  return spans;
}

template <class Sprite>
std::shared_ptr<const raster::RowSpans> SpriteBank::keptRows(
    std::map<int, std::shared_ptr<const raster::RowSpans>>& kept, int key, Sprite sprite) {
  {
    std::lock_guard guard(lock_);
    auto found = kept.find(key);
    if (found != kept.end()) return found->second;
  }
  // Measured outside the lock (the sprite takes it); a thread that measured
  // the same rows first keeps its own.
  auto rows = std::make_shared<const raster::RowSpans>(raster::occupiedColumns(sprite()));
  std::lock_guard guard(lock_);
  return kept.emplace(key, std::move(rows)).first->second;
}

std::shared_ptr<const raster::RowSpans> SpriteBank::cloudRows(int variant, CloudTone tone, int level) {
  const int v = cloudVariant(variant), k = std::clamp(level, 0, levels - 1);
  return keptRows(cloudRows_, (tone.rawValue() * 100 + v) * levels + k, [&] { return cloud(v, tone, k); });
}

std::shared_ptr<const raster::RowSpans> SpriteBank::fogRows(int variant, bool dark, int level) {
  const int v = fogVariant(variant), k = std::clamp(level, 0, levels - 1);
  return keptRows(fogRows_, ((dark ? 10 : 0) + v) * levels + k, [&] { return fog(v, dark, k); });
}

SpriteBank::Spans SpriteBank::spansOf(const gfx::Image& sprite) {
  // Two pixels to spare each way: a pixel drawn just outside a span still
  // blends its neighbours when the sprite is scaled.
  constexpr int margin = 2;
  const int w = sprite.pixelWidth(), h = sprite.pixelHeight();
  const std::vector<std::uint8_t> bytes = sprite.rgbaBytes();
  Spans spans{};
  if (w <= 0 || h <= 0 || bytes.size() < static_cast<std::size_t>(w) * h * 4) return spans;
  for (int band = 0; band < spanBands; ++band) {
    const int top = std::max(0, band * h / spanBands - margin);
    const int bottom = std::min(h, (band + 1) * h / spanBands + margin);
    int first = w, last = 0;
    for (int y = top; y < bottom; ++y) {
      const std::uint8_t* row = bytes.data() + static_cast<std::size_t>(y) * w * 4;
      for (int x = 0; x < w; ++x)
        if (row[4 * x + 3] != 0) first = std::min(first, x), last = std::max(last, x + 1);
    }
    if (first < last) spans[band] = {std::max(0, first - margin), std::min(w, last + margin)};
  }
  return spans;
}

gfx::Image SpriteBank::fog(int variant, bool dark, int level) {
  const int v = fogVariant(variant), k = std::clamp(level, 0, levels - 1);
  const int key = ((dark ? 10 : 0) + v) * levels + k;
  std::lock_guard guard(lock_);
  auto found = fogCache_.find(key);
  if (found != fogCache_.end()) return found->second;
  gfx::Image image = makeFog(v, dark, k);
  fogCache_.emplace(key, image);
  return image;
}

gfx::Image SpriteBank::softDot() {
  std::lock_guard guard(lock_);
  if (!softDot_) softDot_ = makeSoftDot();
  return *softDot_;
}

gfx::Image SpriteBank::makeCloud(int variant, CloudTone tone, int level) {
  const int v = cloudVariant(variant);
  gfx::BitmapContext ctx(levelPixels(cloudSize.width, level), levelPixels(cloudSize.height, level));
  useFullResolutionCoordinates(ctx, level);
  SeededRandom random(cloudSeed(v));
  const auto [top, bottom] = tone.colors();
  const double pi = std::numbers::pi;

  const double puff = 0.65 + 0.45 * random.next();
  const double skew = (random.next() - 0.5) * 0.5;
  const gfx::RGBA base = mix(top, bottom, 0.95);

  // A flat, dark base the body sits on.
  for (int i = 0; i < 9; ++i) {
    const double x = 170 + 88 * i + 30 * (random.next() - 0.5);
    const double r = 78 + 20 * random.next();
    blob(ctx, base, {0.42, 0.378, 0.147, 0}, {x, 415}, r);
  }
  // The body: puffs along a lopsided sine arch, lighter the higher they sit.
  for (int j = 0; j < 34; ++j) {
    const double u = j / 33.0;
    const double w = u + skew * (u - 0.5);
    const double s = w < 0 ? 0 : std::sin(pi * std::min(w, 1.0));
    const double X = random.next(), R = random.next(), L = random.next(), Y = random.next();
    const double y = 395 - 125 * puff * s * (0.65 + 0.4 * L) + 24 * (Y - 0.5);
    const double shade = std::pow(std::clamp((y - 120) / 300, 0.0, 1.0), 1.15);
    const double x = 130 + 780 * u + 60 * (X - 0.5);
    const double r = 62 + 128 * s * (0.7 + 0.45 * R);
    blob(ctx, mix(top, bottom, shade), {0.5, 0.45, 0.175, 0}, {x, y}, r);
  }
  // Sunlit highlights along the crown.
  for (int k = 0; k < 10; ++k) {
    const double u = 0.25 + 0.5 * random.next();
    const double r = 50 + 50 * random.next();
    blob(ctx, rgb(top), {0.32, 0.288, 0.112, 0}, {130 + 780 * u, 385 - 150 * puff * std::sin(pi * u)}, r);
  }
  return ctx.makeImage(levelScale(level));
}

gfx::Image SpriteBank::makeFog(int variant, bool dark, int level) {
  const int v = fogVariant(variant);
  gfx::BitmapContext ctx(levelPixels(fogSize.width, level), levelPixels(fogSize.height, level));
  useFullResolutionCoordinates(ctx, level);
  SeededRandom random(fogSeed(v));
  const gfx::RGBA color = rgb(dark ? 0x4A5566 : 0xD3DAE2);
  for (int i = 0; i < 26; ++i) {
    const double tx = 200 + 1650 * random.next();
    const double ty = 200 + 120 * (random.next() - 0.5);
    ctx.saveGState();
    ctx.translateBy(tx, ty);
    const double sx = 2.8 + 1.6 * random.next();
    ctx.scaleBy(sx, 1);
    const double r = 90 + 60 * random.next();
    blob(ctx, color, {0.32, 0.288, 0.112, 0}, {0, 0}, r);
    ctx.restoreGState();
  }
  return ctx.makeImage(levelScale(level));
}

gfx::Image SpriteBank::makeSoftDot() {
  gfx::BitmapContext ctx(64, 64);
  ctx.drawRadialGradient({{1, 1, 1, 1}, {1, 1, 1, 0.45}, {1, 1, 1, 0}}, {0, 0.35, 1}, {32, 32}, 0, 32);
  return ctx.makeImage(spriteScale);
}

}  // namespace brisel
