// Soft sprites drawn once from many gradient blobs and then reused as images:
// cloud bodies, fog banks and a glowing dot. One bank serves the process.
// Clouds and fog are kept as small pyramids: level k has 2^-k of the full
// resolution on each side, drawn from the same blobs rather than shrunk.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/graphics/geometry.hpp"
#include "platform/graphics/image.hpp"
#include "scene/raster/sprite_scaler.hpp"
#include "scene/scene_config.hpp"

namespace brisel {

class SpriteBank {
 public:
  static constexpr int cloudVariants = 6;
  static constexpr gfx::Size cloudSize{520, 260};
  static constexpr gfx::Size fogSize{1024, 220};

  static SpriteBank& shared();

  // The variant a sprite is drawn from. Negative variants are outside the
  // callers' contract; they wrap round like positive ones instead of
  // seeding the generator with a wrapped-around product.
  static constexpr int cloudVariant(int variant) { return (variant % cloudVariants + cloudVariants) % cloudVariants; }
  static constexpr int fogVariant(int variant) { return (variant % 3 + 3) % 3; }

  // Generator seeds: a sprite's shape depends on its variant alone.
  static constexpr std::uint64_t cloudSeed(int variant) {
    return static_cast<std::uint64_t>(cloudVariant(variant) + 1) * 0x9E3779B97F4A7C15ull;
  }
  static constexpr std::uint64_t fogSeed(int variant) {
    return static_cast<std::uint64_t>(fogVariant(variant) + 7) * 0xBF58476D1CE4E5B9ull;
  }

  static constexpr int levels = 4;
  // The level to draw a sprite from when each of its full-resolution pixels
  // covers `scale` pixels on screen along its more magnified side: the
  // smallest level that is enlarged no more than three times for clouds
  // (whose smallest blobs have a radius of 50 pixels) and six times for fog
  // (whose blobs are at least 180 pixels tall). The blobs are so soft that
  // a frame stays within a few levels per channel of one drawn from the
  // full bitmaps, and a small widget's clouds cost a sixteenth to make.
  static int cloudLevel(double scale);
  static int fogLevel(double scale);

  // Only variant modulo 6 matters; variants must not be negative. Every
  // level has the full sprite's size in points.
  gfx::Image cloud(int variant, CloudTone tone, int level = 0);
  // Only variant modulo 3 matters.
  gfx::Image fog(int variant, bool dark, int level = 0);
  // Where a cloud sprite holds anything: for each of `spanBands` bands of
  // its rows, the columns [first, last) of its pixels outside which the
  // band, and two pixels beyond it each way, are clear (first >= last: all
  // of it clear). Only about half of a cloud's rectangle is cloud.
  struct Span {
    int first = 0, last = 0;
  };
  static constexpr int spanBands = 16;
  using Spans = std::array<Span, spanBands>;
  Spans cloudSpans(int variant, CloudTone tone, int level);
  static Spans spansOf(const gfx::Image& sprite);
  // The occupied columns of each row of a cloud sprite, for compositing it
  // straight into pixels.
  std::shared_ptr<const raster::RowSpans> cloudRows(int variant, CloudTone tone, int level);
  // The same for a fog sprite.
  std::shared_ptr<const raster::RowSpans> fogRows(int variant, bool dark, int level);

  // A white glow, opaque at the centre and gone at the rim (32 by 32 points).
  gfx::Image softDot();

  // The uncached renderings, for measuring what a cache miss costs.
  static gfx::Image makeCloud(int variant, CloudTone tone, int level = 0);
  static gfx::Image makeFog(int variant, bool dark, int level = 0);
  static gfx::Image makeSoftDot();

 private:
  SpriteBank() = default;
  // The rows of `sprite()` kept in `kept` under `key`, found or made.
  template <class Sprite>
  std::shared_ptr<const raster::RowSpans> keptRows(std::map<int, std::shared_ptr<const raster::RowSpans>>& kept,
                                                   int key, Sprite sprite);

  // Our host renders widgets from several threads, so the caches are
  // guarded; a sprite is rendered under the lock so it is made only once.
  std::mutex lock_;
  // Keyed by (sprite key) × levels + level.
  std::map<int, gfx::Image> cloudCache_;
  std::map<int, Spans> cloudSpans_;                                   // keyed like the clouds
  std::map<int, std::shared_ptr<const raster::RowSpans>> cloudRows_;  // keyed like the clouds
  std::map<int, gfx::Image> fogCache_;
  std::map<int, std::shared_ptr<const raster::RowSpans>> fogRows_;  // keyed like the fog
  std::optional<gfx::Image> softDot_;
};

}  // namespace brisel
