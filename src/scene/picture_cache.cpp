#include "scene/picture_cache.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/graphics/render.hpp"

namespace brisel::PictureCache {

namespace {
// A picture's key with the pixels it is made of.
struct FullKey {
  PictureKey picture;
  int pw = 0, ph = 0;
  Exact density;
  bool operator==(const FullKey&) const = default;
};

// A key with its hash, which is compared first: most keys differ in it.
struct HashedKey {
  FullKey key;
  std::size_t hash = 0;
  HashedKey() = default;
  explicit HashedKey(FullKey k) : key(std::move(k)), hash(hashOf(key.picture)) {
    for (const std::size_t part : {std::hash<int>()(key.pw), std::hash<int>()(key.ph), key.density.hash()})
      hash ^= part + 0x9E3779B97F4A7C15u + (hash << 6) + (hash >> 2);
  }
  bool operator==(const HashedKey& other) const { return hash == other.hash && key == other.key; }
};

struct Entry {
  HashedKey key;
  gfx::Image image;
  std::size_t bytes;
};

// Widgets are rendered from several threads in our host. Pictures are made
// outside the lock: two threads may both make a missing one, and one is kept.
std::mutex lock;
std::list<Entry> entries;  // the most recently used first
std::size_t total = 0;
// Keys asked for once and painted directly. A picture costs a copy and a
// composite more than painting, so it is made only for a key that comes
// back: a one-off frame (a widget entry of its own kind) costs nothing extra.
std::list<HashedKey> seenOnce;
constexpr std::size_t seenOnceLimit = 64;

// Whether `key` was asked for before; remembers it when it was not.
bool askedBefore(const HashedKey& key) {
  std::lock_guard guard(lock);
  for (auto it = seenOnce.begin(); it != seenOnce.end(); ++it) {
    if (*it != key) continue;
    seenOnce.erase(it);
    return true;
  }
  seenOnce.push_front(key);
  if (seenOnce.size() > seenOnceLimit) seenOnce.pop_back();
  return false;
}

gfx::Image find(const HashedKey& key) {
  std::lock_guard guard(lock);
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->key != key) continue;
    entries.splice(entries.begin(), entries, it);
    return it->image;
  }
  return {};
}

void keep(const HashedKey& key, const gfx::Image& image) {
  std::lock_guard guard(lock);
  for (const Entry& e : entries)
    if (e.key == key) return;
  const std::size_t size = static_cast<std::size_t>(image.pixelWidth()) * image.pixelHeight() * 4;
  entries.push_front({key, image, size});
  total += size;
  while (total > capacityBytes && entries.size() > 1) {
    total -= entries.back().bytes;
    entries.pop_back();
  }
}

// Pictures beyond this many pixels a side are not worth keeping.
constexpr double largestSide = 8192;
}  // namespace

namespace {
// A picture of `size` points drawn through `ctx`, `pixelDensity` pixels a
// point below the context's own scale: its whole pixels and its pixels per
// point on the target.
using PictureSize = PixelGrid;

// Nothing when a picture cannot stand in for drawing through `ctx`.
std::optional<PictureSize> pictureSize(const gfx::GraphicsContext& ctx, gfx::Size size, double pixelDensity) {
  const gfx::AffineTransform& m = ctx.transform();
  const double density = pixelDensity * m.a;
  const double width = size.width * density, height = size.height * density;
  if (m.b != 0 || m.c != 0 || m.a != m.d || !(m.a > 0) || !(width > 0 && height > 0) ||
      !(width <= largestSide && height <= largestSide))
    return std::nullopt;
  // The rounding absorbs the last bits of arithmetic in a scale that is
  // meant to give whole pixels.
  return PictureSize{static_cast<int>(std::ceil(width - 1e-6)), static_cast<int>(std::ceil(height - 1e-6)), density};
}

// A picture of pw × ph pixels whose canvas has `canvasScale` pixels per
// point and whose context is scaled by `scale` on top.
gfx::Image makePicture(int pw, int ph, double canvasScale, double scale,
                       const std::function<void(gfx::GraphicsContext&)>& paint) {
  // The millionth of a pixel keeps the rounded-up canvas at pw × ph.
  return gfx::renderImage({(pw - 1e-6) / canvasScale, (ph - 1e-6) / canvasScale}, canvasScale,
                          [&](gfx::GraphicsContext& picture, gfx::Size) {
                            picture.scaleBy(scale, scale);
                            paint(picture);
                          });
}

// Whether the origin of `ctx` falls on a pixel corner of a screen with
// `pixelDensity` pixels a point.
bool onWholePixels(const gfx::GraphicsContext& ctx, double pixelDensity) {
  const gfx::AffineTransform& m = ctx.transform();
  const double x = m.tx * pixelDensity, y = m.ty * pixelDensity;
  return std::abs(x - std::round(x)) < 1e-6 && std::abs(y - std::round(y)) < 1e-6;
}

// The picture kept apart, and its key.
Entry apart;

// Whether this thread is painting what a kept picture stands for, into the
// picture or directly the first time it is asked for. Its inner layers are
// drawn directly: should it come back, it comes back whole from its own
// picture, so pictures of its layers would only take room (a widget's veil
// kept beside every frame it lies on would double the memory of a render).
thread_local bool paintingKept = false;

struct Flag {
  bool& flag;
  bool outer = std::exchange(flag, true);
  explicit Flag(bool& f) : flag(f) {}
  ~Flag() { flag = outer; }
};

gfx::Image findApart(const HashedKey& key) {
  std::lock_guard guard(lock);
  return apart.key == key ? apart.image : gfx::Image();
}

void keepApart(const HashedKey& key, const gfx::Image& image) {
  std::lock_guard guard(lock);
  apart = {key, image, 0};
}

void drawKept(gfx::GraphicsContext& ctx, gfx::Size size, double pixelDensity, const PictureKey& key,
              const std::function<void(gfx::GraphicsContext&)>& paint, bool isApart) {
  auto picture = pictureSize(ctx, size, pixelDensity);
  // Sharp lines would be blurred by a picture drawn between pixels.
  if (isApart && picture && !onWholePixels(ctx, pixelDensity)) picture.reset();
  if (!picture || paintingKept) {
    paint(ctx);
    return;
  }
  const Flag painting(paintingKept);
  const auto [pw, ph, density] = *picture;
  const HashedKey fullKey(FullKey{key, pw, ph, Exact{density}});
  gfx::Image image = isApart ? findApart(fullKey) : find(fullKey);
  if (image.isEmpty() && !askedBefore(fullKey)) {
    paint(ctx);
    return;
  }
  if (image.isEmpty()) {
    // Made the way the screen is, `pixelDensity` pixels a point below the
    // context's own scale: what `paint` draws sees the transform it would
    // see on screen (sprites pick their level by it). The picture is drawn
    // at full strength; the context's opacity applies when it is composited.
    const double scale = ctx.transform().a;
    // An opaque picture (the sky under every frame, a widget's still frame)
    // is then copied onto the screen rather than blended.
    image = makePicture(pw, ph, pixelDensity, scale, paint).withoutAlphaWhenOpaque();
    if (isApart)
      keepApart(fullKey, image);
    else
      keep(fullKey, image);
  }
  ctx.draw(image, picture->frame());
}
}  // namespace

void draw(gfx::GraphicsContext& ctx, gfx::Size size, double pixelDensity, const PictureKey& key,
          const std::function<void(gfx::GraphicsContext&)>& paint) {
  drawKept(ctx, size, pixelDensity, key, paint, false);
}

void drawApart(gfx::GraphicsContext& ctx, gfx::Size size, double pixelDensity, const PictureKey& key,
               const std::function<void(gfx::GraphicsContext&)>& paint) {
  drawKept(ctx, size, pixelDensity, key, paint, true);
}

void drawReduced(gfx::GraphicsContext& ctx, gfx::Size size, double pixelDensity, int factor,
                 const std::function<void(gfx::GraphicsContext&)>& paint) {
  const auto picture = pictureSize(ctx, size, pixelDensity / factor);
  if (!picture) {
    paint(ctx);
    return;
  }
  const gfx::Image reduced = makePicture(picture->pw, picture->ph, 1, picture->density, paint);
  // On whole pixels the enlargement is done band by band in a pixel layer
  // and composited as it stands: Cairo's general path resamples the picture
  // for every pixel of the screen, blending the same two rows again and again.
  const auto grid = wholePixelGrid(ctx, size, pixelDensity);
  if (grid && ctx.opacity() == 1) {
    drawPixelBands(ctx, *grid, 0, grid->ph, [&](raster::PixelLayer& layer) { layer.enlarge(reduced, factor); });
    return;
  }
  ctx.draw(reduced, picture->frame());
}

std::optional<PixelGrid> wholePixelGrid(const gfx::GraphicsContext& ctx, gfx::Size size, double pixelDensity) {
  const auto picture = pictureSize(ctx, size, pixelDensity);
  if (!picture || !onWholePixels(ctx, pixelDensity)) return std::nullopt;
  return PixelGrid{picture->pw, picture->ph, picture->density};
}

void drawPixelBands(gfx::GraphicsContext& ctx, const PixelGrid& grid, int top, int bottom,
                    const std::function<void(raster::PixelLayer&)>& paint) {
  constexpr int bandRows = 96;
  gfx::GraphicsContext flat = ctx;
  flat.setOpacity(1);
  raster::PixelLayer layer(grid.pw, 0);
  for (int row = std::max(top, 0); row < std::min(bottom, grid.ph); row += bandRows) {
    const int rows = std::min({bandRows, grid.ph - row, bottom - row});
    layer.restart(rows, {0, static_cast<double>(row)});
    if (!layer.isValid()) return;
    paint(layer);
    flat.draw(layer.takeImage(grid.density), {0, row / grid.density, grid.pw / grid.density, rows / grid.density});
  }
}

void drawFinished(gfx::GraphicsContext& ctx, const PixelGrid& grid, double pixelDensity,
                  const std::function<void(gfx::GraphicsContext&)>& paint,
                  const std::function<void(gfx::Image&)>& finish) {
  gfx::Image picture = makePicture(grid.pw, grid.ph, pixelDensity, ctx.transform().a, paint);
  finish(picture);
  gfx::GraphicsContext flat = ctx;
  flat.setOpacity(1);
  flat.draw(picture, grid.frame());
}

std::size_t bytes() {
  std::lock_guard guard(lock);
  return total;
}

}  // namespace brisel::PictureCache
