#include "scene/raster/sprite_scaler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/render.hpp"
#include "support/pixels.hpp"

namespace brisel::gfx {
namespace {

using raster::blendsLikeCairo;
using raster::blendSprite;
using raster::drawSpriteLayer;
using raster::occupiedColumns;
using raster::PlacedSprite;
using raster::RowSpans;
using testing::largestDifference;

constexpr int width = 150, height = 140;
constexpr Rect frame{0, 0, width, height};

// A small sprite with sharp detail everywhere Pixman's weights show:
// translucent noise, rows clear at either end, a clear band across the
// middle and coloured edge pixels, which repeat outwards.
Image sprite() {
  constexpr int w = 37, h = 23;
  std::vector<std::uint8_t> bytes(4 * w * h, 0);
  std::uint32_t seed = 12345;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16 & 0xFF; };
  for (int y = 0; y < h; ++y) {
    if (y >= 10 && y < 13) continue;
    const int first = (y * 7) % 9, last = w - (y * 5) % 6;
    for (int x = first; x < last; ++x) {
      const std::uint32_t a = next();
      std::uint8_t* p = &bytes[4 * (y * w + x)];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(next() * a / 255);
      p[3] = static_cast<std::uint8_t>(a);
    }
  }
  return Image::fromRGBABytes(w, h, bytes);
}

// A background of opaque and translucent premultiplied pixels.
std::vector<std::uint8_t> background() {
  std::vector<std::uint8_t> bytes(4 * width * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &bytes[4 * (y * width + x)];
      const int a = y < height / 2 ? 255 : 40 + (x * 3) % 200;
      p[0] = static_cast<std::uint8_t>((x * 5 % 256) * a / 255);
      p[1] = static_cast<std::uint8_t>((y * 3 % 256) * a / 255);
      p[2] = static_cast<std::uint8_t>(((x + y) % 256) * a / 255);
      p[3] = static_cast<std::uint8_t>(a);
    }
  return bytes;
}

// What Cairo draws: the background, then each sprite in turn through a
// context of its own opacity.
std::vector<std::uint8_t> cairoReference(const std::vector<PlacedSprite>& sprites) {
  Canvas canvas({width, height}, 1);
  GraphicsContext ctx = canvas.context();
  ctx.draw(Image::fromRGBABytes(width, height, background()), {0, 0, width, height});
  for (const PlacedSprite& s : sprites) {
    GraphicsContext each = ctx;
    each.setOpacity(s.opacity);
    each.draw(s.image, s.rect);
  }
  return canvas.image().rgbaBytes();
}

// Pixels in native ARGB32 words and back to RGBA bytes.
std::vector<std::uint32_t> words(const std::vector<std::uint8_t>& rgba) {
  std::vector<std::uint32_t> out(rgba.size() / 4);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] =
        static_cast<std::uint32_t>(rgba[4 * i + 3]) << 24 | rgba[4 * i] << 16 | rgba[4 * i + 1] << 8 | rgba[4 * i + 2];
  return out;
}
std::vector<std::uint8_t> bytesOf(const std::vector<std::uint32_t>& pixels) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t p : pixels)
    for (int shift : {16, 8, 0, 24}) out.push_back(static_cast<std::uint8_t>(p >> shift));
  return out;
}

PlacedSprite placed(const Image& image, Rect rect, double opacity) {
  return {image, std::make_shared<const RowSpans>(occupiedColumns(image)), rect, opacity};
}

struct Placement {
  const char* name;
  Rect rect;
  double opacity;
};

TEST(SpriteScaler, OneSpriteMatchesCairo) {
  const Image image = sprite();
  const Placement cases[] = {
      {"enlarged between pixels", {3.3, 2.7, 80.6, 51.2}, 0.73},
      {"past the top left", {-10.4, -5.2, 100.1, 60.3}, 0.55},
      {"past the bottom right", {95.1, 120.9, 140.7, 30.2}, 0.94},
      {"own size on whole pixels", {20, 10, 37, 23}, 1},
      {"own size between pixels", {20.5, 10.25, 37, 23}, 0.9},
      {"stretched unevenly", {7.6, 30.4, 130.2, 24.9}, 0.35},
      {"shrunk", {11.2, 9.7, 20.3, 15.2}, 0.62},
      {"enlarged sevenfold", {-40.3, -11.8, 259.7, 161.1}, 0.81},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.name);
    const PlacedSprite s = placed(image, c.rect, c.opacity);
    ASSERT_TRUE(blendsLikeCairo(s));
    std::vector<std::uint32_t> pixels = words(background());
    blendSprite(pixels.data(), width, 0, 0, width, height, s, frame);
    EXPECT_LE(largestDifference(bytesOf(pixels), cairoReference({s})), 0);
  }
}

TEST(SpriteScaler, BlendsInBandsOfAWindow) {
  // The same sprite composited in a window of columns and rows, piece by
  // piece, leaves the pixels it would whole.
  const PlacedSprite s = placed(sprite(), {5.4, 8.6, 120.3, 90.7}, 0.8);
  std::vector<std::uint32_t> whole = words(background());
  blendSprite(whole.data(), width, 0, 0, width, height, s, frame);
  std::vector<std::uint32_t> pieces = words(background());
  for (int top = 0; top < height; top += 17)
    for (int left = 0; left < width; left += 40)
      blendSprite(pieces.data() + top * width + left, width, left, top, std::min(40, width - left),
                  std::min(17, height - top), s, frame);
  EXPECT_EQ(pieces, whole);
}

TEST(SpriteScaler, LayerOfOverlappingSpritesMatchesCairo) {
  // Composited together into a layer drawn once, a few sprites over each
  // other land within rounding of drawing them one by one, through a clip
  // too: where a rounded clip's edge crosses the layer, each sprite is cut
  // by it on its own, as Cairo cuts them.
  const Image image = sprite();
  const std::vector<PlacedSprite> sprites{placed(image, {-3.5, 4.2, 90.3, 60.1}, 0.55),
                                          placed(image, {30.7, 20.9, 110.2, 95.4}, 0.82),
                                          placed(image, {10.1, 70.3, 150.6, 80.8}, 0.94)};
  const std::optional<Path> clips[] = {std::nullopt, Path::rect({0, 0, width, height}),
                                       Path::roundedRect({1.5, 2, width - 3, height - 4}, {30, 30}),
                                       Path::ellipse({10, 10, 120, 110})};
  for (const auto& clip : clips) {
    SCOPED_TRACE(clip ? clip->elements().size() : 0);
    auto draw = [&](bool together) {
      Canvas canvas({width, height}, 1);
      GraphicsContext ctx = canvas.context();
      ctx.draw(Image::fromRGBABytes(width, height, background()), {0, 0, width, height});
      if (clip) ctx.clip(*clip);
      if (together) {
        drawSpriteLayer(ctx, 1, width, 0, height, sprites);
      } else {
        for (const PlacedSprite& s : sprites) {
          GraphicsContext each = ctx;
          each.setOpacity(s.opacity);
          each.draw(s.image, s.rect);
        }
      }
      return canvas.image().rgbaBytes();
    };
    EXPECT_LE(largestDifference(draw(true), draw(false)), 2);
  }
}

TEST(SpriteScaler, RefusesWhatItCannotDrawAsCairoDoes) {
  const Image image = sprite();
  const Placement cases[] = {
      {"empty", {0, 0, 0, 10}, 1},
      {"mirrored", {50, 0, -40, 30}, 1},
      {"not finite", {std::nan(""), 0, 40, 30}, 1},
      {"shrunk beyond reason", {0, 0, 0.01, 30}, 1},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(blendsLikeCairo(placed(image, c.rect, c.opacity)));
  }
  PlacedSprite noRows = placed(image, {0, 0, 40, 30}, 1);
  noRows.rows.reset();
  EXPECT_FALSE(blendsLikeCairo(noRows));
}

}  // namespace
}  // namespace brisel::gfx
