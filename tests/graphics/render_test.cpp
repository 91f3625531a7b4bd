#include "platform/graphics/render.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "graphics/drawing.hpp"
#include "platform/graphics/cairo_drawing.hpp"
#include "platform/graphics/cairo_support.hpp"
#include "platform/graphics/graphics_context.hpp"
#include "platform/graphics/kept_pictures.hpp"
#include "platform/graphics/recording.hpp"
#include "platform/graphics/shadow.hpp"
#include "support/pixels.hpp"
#include "support/support.hpp"

namespace brisel::gfx {
namespace {

using brisel::testing::Pixel;
using brisel::testing::pixelAt;

using drawing::expectNear;
using drawing::render;

TEST(BitmapContext, RadialGradientsDrawNothingBeyondTheEndCircle) {
  BitmapContext bitmap(20, 20);
  bitmap.saveGState();
  bitmap.translateBy(10, 10);
  bitmap.scaleBy(2, 1);
  bitmap.drawRadialGradient({{1, 1, 1, 1}, {1, 1, 1, 1}}, {0, 1}, {0, 0}, 0, 4);
  bitmap.restoreGState();
  bitmap.drawRadialGradient({{1, 0, 0, 1}, {1, 0, 0, 1}}, {0, 1}, {0, 0}, 0, 1);  // back to the untransformed origin
  const Image image = bitmap.makeImage(2);
  expectNear(pixelAt(image, 16, 10), {255, 255, 255, 255});  // inside the stretched ellipse
  expectNear(pixelAt(image, 10, 2), {0, 0, 0, 0});           // outside it, in its bounding box
  expectNear(pixelAt(image, 17, 13), {0, 0, 0, 0});
  EXPECT_EQ(pixelAt(image, 0, 0)[0], pixelAt(image, 0, 0)[3]);  // red, premultiplied
}

TEST(BitmapContext, ImagesAreSnapshots) {
  BitmapContext bitmap(2, 2);
  const Image before = bitmap.makeImage(1);
  bitmap.drawRadialGradient({{1, 1, 1, 1}, {1, 1, 1, 1}}, {0, 1}, {1, 1}, 0, 5);
  EXPECT_EQ(pixelAt(before, 0, 0)[3], 0);
  EXPECT_EQ(pixelAt(bitmap.makeImage(1), 0, 0)[3], 255);
  EXPECT_TRUE(BitmapContext(0, 5).makeImage(2).isEmpty());
}

TEST(Render, ScalesPointsToPixelsAndWritesPNG) {
  brisel::testing::TempDir dir;
  const std::string path = (dir.path() / "out.png").string();
  renderPNG(
      {3, 2}, 2,
      [](GraphicsContext& ctx, Size size) {
        ctx.fill(Path::rect({0, 0, size.width, 1}), RGBA{1, 1, 1, 1});
      },
      path);
  ASSERT_TRUE(std::filesystem::exists(path));
  const Image image = render(
      {3, 2},
      [](GraphicsContext& ctx, Size) {
        ctx.fill(Path::rect({0, 0, 3, 1}), RGBA{1, 1, 1, 1});
      },
      2);
  EXPECT_EQ(image.pixelWidth(), 6);
  EXPECT_EQ(image.pixelHeight(), 4);
  EXPECT_EQ(pixelAt(image, 5, 1)[3], 255);
  EXPECT_EQ(pixelAt(image, 5, 2)[3], 0);
}

TEST(Render, PNGFilesHoldStraightAlphaAndDropItWhenEverythingIsOpaque) {
  brisel::testing::TempDir dir;
  auto readBack = [](const std::string& path) {
    return ImageAccess::adopt(CairoSurface(cairo_image_surface_create_from_png(path.c_str())), 1);
  };
  // Premultiplied ARGB words: opaque, half transparent, clear, and a channel
  // above its alpha as some blend modes leave at edges.
  const std::uint32_t words[] = {0xff3366ccu, 0x80402010u, 0x00000000u, 0x10ff0808u};
  CairoSurface surface = makeImageSurface(4, 1);
  cairo_surface_flush(surface.get());
  std::memcpy(cairo_image_surface_get_data(surface.get()), words, sizeof words);
  cairo_surface_mark_dirty(surface.get());
  const Image image = ImageAccess::adopt(std::move(surface), 1);
  const std::string path = (dir.path() / "mixed.png").string();
  image.writePNG(path);
  const Image back = readBack(path);
  ASSERT_EQ(back.pixelWidth(), 4);
  expectNear(pixelAt(back, 0, 0), {0x33, 0x66, 0xcc, 0xff}, 0);
  expectNear(pixelAt(back, 1, 0), {0x40, 0x20, 0x10, 0x80});
  expectNear(pixelAt(back, 2, 0), {0, 0, 0, 0}, 0);
  expectNear(pixelAt(back, 3, 0), {0x10, 0x08, 0x08, 0x10});  // held at full, not wrapped round
  const std::string opaque = (dir.path() / "opaque.png").string();
  renderPNG(
      {3, 2}, 1,
      [](GraphicsContext& ctx, Size) {
        ctx.fill(Path::rect({0, 0, 3, 2}), RGBA{0.2, 0.4, 0.6, 1});
      },
      opaque);
  CairoSurface opaqueBack(cairo_image_surface_create_from_png(opaque.c_str()));
  EXPECT_EQ(cairo_image_surface_get_format(opaqueBack.get()), CAIRO_FORMAT_RGB24);
  expectNear(pixelAt(readBack(opaque), 2, 1), {51, 102, 153, 255});
}

// A canvas written as it is dropped is encoded in its own memory, with rows
// held apart and stored uncompressed where a filtered row outgrows the
// pixels' (more of them on a tall narrow canvas, in more than one stored
// block on a very wide one). The files must decode to the same pixels as
// those of a canvas that stays whole.
TEST(Render, SpentCanvasesWriteTheSamePixelsAsKeptOnes) {
  brisel::testing::TempDir dir;
  auto readBack = [](const std::string& path) {
    return ImageAccess::adopt(CairoSurface(cairo_image_surface_create_from_png(path.c_str())), 1);
  };
  struct Case {
    int width, height;
    bool opaque;
  };
  for (const Case c : {Case{4, 1, false}, Case{1, 40, false}, Case{20000, 3, false}, Case{37, 23, false},
                       Case{37, 23, true}, Case{1, 1, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.opaque ? " opaque" : ""));
    // Premultiplied noise with clear, faint and full pixels among them.
    std::vector<std::uint8_t> bytes(std::size_t(c.width) * c.height * 4);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
      seed = seed * 1103515245u + 12345u;
      const int a = c.opaque ? 255 : std::array{0, 1, 90, 255, 255}[(seed >> 8) % 5];
      for (int k = 0; k < 3; ++k) bytes[i + k] = std::uint8_t(a ? (seed >> (10 + 7 * k)) % (a + 1) : 0);
      bytes[i + 3] = std::uint8_t(a);
    }
    const Image noise = Image::fromRGBABytes(c.width, c.height, bytes);
    auto canvasOfNoise = [&] {
      auto canvas = std::make_unique<Canvas>(Size{double(c.width), double(c.height)}, 1);
      GraphicsContext ctx = canvas->context();
      ctx.draw(noise, {0, 0, double(c.width), double(c.height)});
      return canvas;
    };
    const std::string kept = (dir.path() / "kept.png").string(), spent = (dir.path() / "spent.png").string();
    auto canvas = canvasOfNoise();
    canvas->writePNG(kept);
    EXPECT_EQ(brisel::testing::difference(canvas->image(), noise).largest, 0) << "writePNG must leave the pixels";
    std::move(*canvasOfNoise()).intoPNG(spent);
    const Image fromKept = readBack(kept), fromSpent = readBack(spent);
    ASSERT_EQ(fromSpent.pixelWidth(), c.width);
    ASSERT_EQ(fromSpent.pixelHeight(), c.height);
    EXPECT_EQ(brisel::testing::difference(fromSpent, fromKept).largest, 0);
    // Straight alpha in the file rounds a faint pixel's channels.
    EXPECT_LE(brisel::testing::difference(fromSpent, noise).largest, c.opaque ? 0 : 1);
  }
}

TEST(Render, RejectsImpossibleCanvasesAndUnwritableFiles) {
  const DrawingFunction nothing = [](GraphicsContext&, Size) {};
  for (Size bad : {Size{0, 10}, Size{-1, 10}, Size{std::nan(""), 10}, Size{1e6, 10}})
    EXPECT_THROW(renderImage(bad, 1, nothing), std::runtime_error);
  EXPECT_THROW(renderImage({10, 10}, 0, nothing), std::runtime_error);
  // Within Cairo's limit on each side, but gigabytes in all.
  for (auto [size, scale] : {std::pair{Size{6000, 6000}, 1.0}, std::pair{Size{8192, 8192}, 3.9}}) {
    try {
      renderImage(size, scale, nothing);
      ADD_FAILURE() << size.width << " at " << scale;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(renderPNG({10, 10}, 1, nothing, "/nonexistent-folder/x.png"), std::runtime_error);
}

TEST(Text, DrawnAtItsOriginInItsShading) {
  const TextLayout text("Wien", Font{"Noto Sans", FontWeight::bold, FontStretch::normal, 20, "", false});
  ASSERT_FALSE(text.isEmpty());
  EXPECT_GT(text.size().width, 20);

  Recording rec;
  rec.context.draw(text, {3, 4}, RGBA{1, 0, 0, 1});
  rec.context.draw(TextLayout(), {0, 0}, RGBA{1, 0, 0, 1});  // nothing to draw
  ASSERT_EQ(rec.operations().size(), 1u);
  EXPECT_EQ(rec.operations()[0].kind, DrawOperation::Kind::text);
  EXPECT_EQ(rec.operations()[0].text.text(), "Wien");
  EXPECT_EQ(rec.operations()[0].rect, (Rect{3, 4, text.size().width, text.size().height}));

  const Image image = render({80, 40}, [&](GraphicsContext& ctx, Size) {
    GraphicsContext faded = ctx;
    faded.setOpacity(0.5);
    faded.draw(text, {10, 10}, RGBA{1, 0, 0, 1});
  });
  int inked = 0, outside = 0, darkest = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 80; ++x) {
      const Pixel p = pixelAt(image, x, y);
      if (p[3] == 0) continue;
      const bool inBox = x >= 10 && y >= 10 && x < 10 + text.size().width + 1 && y < 10 + text.size().height + 1;
      ++(inBox ? inked : outside);
      EXPECT_EQ(p[1], 0);
      darkest = std::max(darkest, p[3]);
    }
  }
  EXPECT_GT(inked, 40);
  EXPECT_EQ(outside, 0);
  EXPECT_NEAR(darkest, 128, 1);  // the context's opacity applies to text too
}

TEST(Render, ACanvasClearsForTheNextFrameAndItsImagesAreSnapshots) {
  Canvas canvas({2, 2}, 1);
  GraphicsContext ctx = canvas.context();
  ctx.fill(Path::rect({0, 0, 2, 2}), RGBA{1, 1, 1, 1});
  const Image drawn = canvas.image();
  canvas.clear();
  EXPECT_EQ(pixelAt(canvas.image(), 1, 1)[3], 0);
  EXPECT_EQ(pixelAt(drawn, 1, 1)[3], 255);
  ctx.fill(Path::rect({0, 0, 1, 1}), RGBA{1, 1, 1, 1});  // contexts keep working after a clear
  EXPECT_EQ(pixelAt(canvas.image(), 0, 0)[3], 255);
  EXPECT_THROW(Image().writePNG("/tmp/never-written.png"), std::runtime_error);
}

// The window hands these bytes to GTK as B8G8R8A8 premultiplied: a half
// transparent red must read B, G, R, A = 0, 0, 128, 128 on this machine.
TEST(Render, RawPixelsArePremultipliedBGRAInPlace) {
  Canvas canvas({3, 2}, 2);
  GraphicsContext ctx = canvas.context();
  ctx.fill(Path::rect({0, 0, 1, 1}), RGBA{1, 0, 0, 0.5});
  const Canvas::Pixels px = canvas.pixels();
  ASSERT_EQ(px.width, 6);
  ASSERT_EQ(px.height, 4);
  ASSERT_GE(px.stride, 6 * 4);
  const unsigned char* inside = px.data + 1 * px.stride + 1 * 4;
  EXPECT_EQ(inside[0], 0);
  EXPECT_EQ(inside[1], 0);
  EXPECT_NEAR(inside[2], 128, 1);
  EXPECT_NEAR(inside[3], 128, 1);
  EXPECT_EQ((px.data + 3 * px.stride + 5 * 4)[3], 0);  // outside the square
}

TEST(Render, ImagesComeBackFromTheirBytes) {
  Canvas canvas({3, 2}, 1);
  GraphicsContext ctx = canvas.context();
  ctx.fill(Path::rect({0, 0, 2, 1}), RGBA{0.2, 0.6, 1, 0.5});
  const Image drawn = canvas.image();
  const Image back = Image::fromRGBABytes(3, 2, drawn.rgbaBytes(), 2);
  EXPECT_EQ(back.rgbaBytes(), drawn.rgbaBytes());
  EXPECT_EQ(back.size().width, 1.5);
  EXPECT_TRUE(Image::fromRGBABytes(3, 3, drawn.rgbaBytes()).isEmpty());  // too few bytes
  EXPECT_TRUE(Image::fromRGBABytes(0, 2, {}).isEmpty());
  // A mask is black at each pixel's alpha.
  const Image mask = Image::fromAlpha(2, 1, {0, 128}, 2);
  EXPECT_EQ(mask.rgbaBytes(), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 128}));
  EXPECT_EQ(mask.size().width, 1);
  EXPECT_TRUE(Image::fromAlpha(2, 2, {0, 128}).isEmpty());  // too few bytes
}

// Shadows are kept between frames by what cast them: the same caster gives
// the same shadow, another caster of the same size its own.
// A scratch canvas must give the pixels a canvas of its own gives, also
// when the thread's memory last held another picture: Cairo takes other
// routes on a surface it knows to be clear.
TEST(Render, AScratchCanvasDrawsLikeACanvasOfItsOwn) {
  const auto scene = [](GraphicsContext& g) {
    GraphicsContext clipped = g;
    clipped.clip(Path::roundedRect({1, 1, 38, 28}, {6, 6}));
    clipped.setOpacity(0.6);
    clipped.fill(Path::ellipse({-5, -5, 40, 30}),
                 Shading::linear(Gradient::evenly({RGBA{1, 0.5, 0, 1}, RGBA{0, 0.2, 1, 0.4}}), {0, 0}, {40, 30}));
    clipped.drawLayer([](GraphicsContext& layer) {
      layer.fill(Path::rect({10, 5, 20, 20}), RGBA{0, 1, 0, 0.5});
      layer.fill(Path::ellipse({15, 10, 20, 15}), RGBA{1, 1, 1, 0.7});
    });
  };
  Canvas own({40, 30}, 2);
  GraphicsContext ownContext = own.context();
  scene(ownContext);
  for (int round = 0; round < 2; ++round) {
    Canvas scratch({40, 30}, 2, Canvas::Memory::scratch);
    GraphicsContext ctx = scratch.context();
    scene(ctx);
    EXPECT_EQ(scratch.image().rgbaBytes(), own.image().rgbaBytes()) << "round " << round;
    // The next one starts clear even though this one leaves its memory drawn on.
    ctx.fill(Path::rect({0, 0, 40, 30}), RGBA{1, 0, 0, 1});
  }
}

TEST(Render, TwoScratchCanvasesAtATimeAndNoneOutlivedByItsContexts) {
  auto outer = std::make_unique<Canvas>(Size{4, 4}, 1, Canvas::Memory::scratch);
  GraphicsContext stale = outer->context();
  {
    // A second one while the first is alive takes the other block, a third
    // memory of its own; each draws on its own pixels.
    Canvas inner({4, 4}, 1, Canvas::Memory::scratch);
    Canvas third({4, 4}, 1, Canvas::Memory::scratch);
    GraphicsContext ctx = inner.context();
    ctx.fill(Path::rect({0, 0, 4, 4}), RGBA{0, 0, 1, 1});
    third.context().fill(Path::rect({2, 2, 2, 2}), RGBA{0, 1, 0, 1});
    outer->context().fill(Path::rect({0, 0, 2, 2}), RGBA{1, 1, 1, 1});
    EXPECT_EQ(pixelAt(inner.image(), 0, 0)[2], 255);
    EXPECT_EQ(pixelAt(inner.image(), 3, 3)[1], 0);
    EXPECT_EQ(pixelAt(third.image(), 0, 0)[3], 0);
    EXPECT_EQ(pixelAt(third.image(), 3, 3)[1], 255);
    EXPECT_EQ(pixelAt(outer->image(), 0, 0)[0], 255);
    EXPECT_EQ(pixelAt(outer->image(), 3, 3)[3], 0);
  }
  const Image kept = std::move(*outer).intoImage();
  outer.reset();
  Canvas next({4, 4}, 1, Canvas::Memory::scratch);
  stale.fill(Path::rect({0, 0, 4, 4}), RGBA{1, 0, 0, 1});  // a context of a canvas that is gone
  EXPECT_EQ(pixelAt(next.image(), 1, 1)[3], 0);
  EXPECT_EQ(pixelAt(kept, 0, 0)[0], 255);  // its image is a copy, not the thread's memory
  EXPECT_EQ(pixelAt(kept, 3, 3)[3], 0);
}

TEST(Shadow, FollowsTheShapeThatCastsIt) {
  const Shadow soft{RGBA{0, 0, 0, 0.5}, 8, 0, 4};
  const Rect bounds{20, 20, 40, 40};
  auto cast = [&](const Path& shape) {
    return render({80, 90}, [&](GraphicsContext& ctx, Size) {
      drawShadow(ctx, bounds, soft, [&](GraphicsContext& c) { c.fill(shape, Color::white()); });
    });
  };
  const Image square = cast(Path::rect(bounds));
  const Image disc = cast(Path::ellipse(bounds));
  // Under a corner of the square (moved down by the offset), outside the disc.
  const Pixel squareCorner = pixelAt(square, 58, 62), discCorner = pixelAt(disc, 58, 62);
  EXPECT_GT(squareCorner[3], discCorner[3] + 40);
  EXPECT_EQ(cast(Path::rect(bounds)).rgbaBytes(), square.rgbaBytes());
  EXPECT_EQ(cast(Path::ellipse(bounds)).rgbaBytes(), disc.rgbaBytes());
}

}  // namespace
}  // namespace brisel::gfx
