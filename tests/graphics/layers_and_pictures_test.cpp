/*
 * Checks layers and kept pictures in two ways: by the pixels of rendered images, and by the
 * operations that a Recording holds. Kept pictures are compared with the same content drawn
 * straight into a context clipped to the same bounds. The layer tests look at what passes into a
 * layer, what is applied only when it is composited, and what remains after its drawing throws.
 * Picture keys carry a prefix for each test, so that no test is shown a picture made by another.
 */
#include "platform/graphics/graphics_context.hpp"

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
#include "platform/graphics/kept_pictures.hpp"
#include "platform/graphics/recording.hpp"
#include "platform/graphics/render.hpp"
#include "platform/graphics/shadow.hpp"
#include "support/pixels.hpp"
#include "support/support.hpp"

namespace brisel::gfx {
namespace {

using brisel::testing::Pixel;
using brisel::testing::pixelAt;

using drawing::expectNear;
using drawing::render;

// A mark of two translucent layers, like a symbol: what a kept picture
// must reproduce.
void drawMark(GraphicsContext& g, Rect box) {
  // Read once, because setOpacity replaces the value. At 0.6 the layers get 0.33 and 0.54; reading
  // it again after the first would give the second 0.297. The context is the caller's own and
  // keeps the last opacity set here.
  const double opacity = g.opacity();
  // Wide arcs are where Cairo's cut against a clip's outline shows.
  Path arc;
  arc.addArc({box.midX(), box.maxY() - box.height * 0.23}, box.width * 0.42, -0.76 * std::numbers::pi,
             -0.24 * std::numbers::pi);
  g.setOpacity(opacity * 0.55);
  // The arc and the ellipse are opaque within the layer, so the 0.55 fades them together and where
  // they overlap is no denser.
  g.drawLayer([&](GraphicsContext& layer) {
    layer.stroke(arc, RGBA{1, 0.8, 0, 1}, {box.width * 0.092, LineCap::round, LineJoin::round, 10});
    layer.fill(Path::ellipse({box.x + 2, box.y + 3, box.width / 2, box.height / 3}), RGBA{1, 0.8, 0, 1});
  });
  g.setOpacity(opacity * 0.9);
  g.drawLayer([&](GraphicsContext& layer) {
    layer.fill(Path::roundedRect(box.insetBy(box.width / 3, box.height / 4), {2, 2}), RGBA{1, 1, 1, 1});
  });
}

TEST(KeptPictures, ShowWhatDrawingTheContentMakesAtEveryPhaseAndUnderTheWidgetsClip) {
  const Path widget = Path::roundedRect({0, 0, 70, 50}, {12, 12});
  struct Case {
    const char* what;
    Rect box;
    double scale, opacity;
    bool clipped;
  } cases[] = {
      {"on whole pixels", {20, 10, 16, 16}, 2, 1, true},
      {"between pixels", {20.37, 10.81, 15.6, 15.6}, 2, 1, true},
      {"at one pixel a point", {20.37, 10.81, 15.6, 15.6}, 1, 1, true},
      {"translucent", {30.2, 20.45, 12, 12}, 2, 0.6, true},
      {"without a clip", {30.2, 20.45, 12, 12}, 2, 1, false},
      {"crossing the clip's corner", {0.5, 0.5, 14, 14}, 2, 1, true},
  };
  for (const auto& c : cases) {
    // The cases differ in box, scale or opacity, so each has its own key; the key stays the same
    // for both rounds, which lets the second find the picture of the first.
    const std::string key = std::string("test-mark|") + c.what;
    auto drawn = [&](bool kept) {
      return renderImage({70, 50}, c.scale, [&](GraphicsContext& ctx, Size) {
        ctx.fill(Path::rect({0, 0, 70, 50}), RGBA{0.15, 0.25, 0.4, 1});
        GraphicsContext g = ctx;
        if (c.clipped) g.clip(widget);
        g.setOpacity(c.opacity);
        // Negative insets grow the box: {20, 10, 16, 16} becomes {18, 8, 20, 20}, leaving room for
        // soft edges around the mark.
        const Rect bounds = c.box.insetBy(-2, -2);
        if (kept) {
          g.drawPicture(key, bounds, [&](GraphicsContext& inside) { drawMark(inside, c.box); });
        } else {
          // A picture is cut to its bounds, so the direct drawing needs the same cut to be
          // comparable.
          g.clip(Path::rect(bounds));
          drawMark(g, c.box);
        }
      });
    };
    const Image direct = drawn(false);
    // The first time makes the picture, the second shows the kept one.
    for (int time = 0; time < 2; ++time) {
      const auto d = brisel::testing::difference(drawn(true), direct);
      EXPECT_LE(d.largest, 1) << c.what << ", time " << time << ": " << d.pixels << " pixels differ";
    }
  }
}

TEST(KeptPictures, TheStoreStaysWithinItsBytesAndRecordingsSeeTheContent) {
  Canvas canvas({40, 40}, 2);
  GraphicsContext ctx = canvas.context();
  // Every key is new. At scale 2 a picture of 30 points is 60 by 60 pixels, about 14,400 bytes at
  // four a pixel, so 400 of them would hold some 5.8 MB if none were dropped.
  for (int i = 0; i < 400; ++i) {
    ctx.drawPicture("test-many|" + std::to_string(i), {1, 1, 30, 30}, [](GraphicsContext& g) {
      g.fill(Path::ellipse({2, 2, 28, 28}), RGBA{1, 1, 1, 1});
    });
    // Checked after each picture, so a passing excess in the middle of the run fails too.
    ASSERT_LE(kept::heldBytes(), kept::byteLimit);
  }
  // Pixel 32 at scale 2 is point 16, the centre of the ellipse: the last picture is still shown,
  // however many came before it.
  EXPECT_EQ(pixelAt(canvas.image(), 32, 32)[3], 255);

  // A recording keeps no pictures: it holds what the content drew, clipped.
  Recording r;
  r.context.drawPicture("test-recorded", {0, 0, 10, 10}, [](GraphicsContext& g) {
    g.fill(Path::rect({1, 1, 3, 3}), RGBA{1, 0, 0, 1});
  });
  ASSERT_EQ(r.operations().size(), 1u);
  EXPECT_EQ(r.operations()[0].kind, DrawOperation::Kind::fill);
  ASSERT_TRUE(r.operations()[0].state.clip);
  EXPECT_EQ(r.operations()[0].state.clip->back().path, Path::rect({0, 0, 10, 10}));
}

TEST(Layers, CompositeAsOnePictureWithTheContextsOpacityAndClip) {
  const Image image = render({10, 4}, [](GraphicsContext& ctx, Size) {
    GraphicsContext faded = ctx;
    faded.setOpacity(0.5);
    faded.clip(Path::rect({0, 0, 8, 4}));
    faded.drawLayer([](GraphicsContext& layer) {
      EXPECT_EQ(layer.opacity(), 1);
      // Overlapping opaque squares: the overlap is no darker than the rest.
      layer.fill(Path::rect({0, 0, 6, 4}), RGBA{1, 1, 1, 1});
      layer.fill(Path::rect({4, 0, 6, 4}), RGBA{1, 1, 1, 1});
    });
  });
  // The squares overlap from x = 4 to 6. Faded one by one they would give about 191 at x = 5;
  // faded as one picture they give 128 there as elsewhere.
  expectNear(pixelAt(image, 2, 1), {128, 128, 128, 128});
  expectNear(pixelAt(image, 5, 1), {128, 128, 128, 128});
  expectNear(pixelAt(image, 9, 1), {0, 0, 0, 0});  // clipped when composited
}

TEST(Layers, ErasingInsideALayerLeavesWhatIsBelowIt) {
  const Image image = render({4, 1}, [](GraphicsContext& ctx, Size) {
    ctx.fill(Path::rect({0, 0, 4, 1}), RGBA{0, 0, 1, 1});
    ctx.drawLayer([](GraphicsContext& layer) {
      layer.fill(Path::rect({0, 0, 4, 1}), RGBA{1, 0, 0, 1});
      GraphicsContext cut = layer;
      cut.setBlendMode(BlendMode::destinationOut);
      cut.fill(Path::rect({0, 0, 2, 1}), Color::black());
    });
  });
  // Without the layer, the erasing fill would have cleared the blue as well and left this pixel
  // empty.
  expectNear(pixelAt(image, 0, 0), {0, 0, 255, 255});
  expectNear(pixelAt(image, 3, 0), {255, 0, 0, 255});
}

TEST(Layers, ALayerLeftByAnExceptionIsDroppedAndDrawingGoesOn) {
  const Image image = render({2, 2}, [](GraphicsContext& ctx, Size) {
    EXPECT_THROW(ctx.drawLayer([](GraphicsContext& layer) {
      layer.fill(Path::rect({0, 0, 2, 2}), RGBA{1, 0, 0, 1});
      throw std::runtime_error("draw failed");
    }),
                 std::runtime_error);
    // Covers only the left column, so that any red left over from the abandoned layer would show
    // in the right one.
    ctx.fill(Path::rect({0, 0, 1, 2}), RGBA{0, 1, 0, 1});
  });
  expectNear(pixelAt(image, 0, 0), {0, 255, 0, 255});
  expectNear(pixelAt(image, 1, 0), {0, 0, 0, 0});

  Recording rec;
  EXPECT_THROW(rec.context.drawLayer([](GraphicsContext&) { throw std::runtime_error("draw failed"); }),
               std::runtime_error);
  rec.context.fill(Path::rect({0, 0, 1, 1}), Color::white());
  // The abandoned layer still counts as an operation; the fill must stand beside it, not inside
  // it.
  ASSERT_EQ(rec.operations().size(), 2u);
  EXPECT_EQ(rec.operations()[1].kind, DrawOperation::Kind::fill);  // back at the top level
}

TEST(Layers, TheRecordingNestsWhatALayerDraws) {
  Recording rec;
  GraphicsContext ctx = rec.context;
  ctx.translateBy(5, 0);
  ctx.setOpacity(0.4);
  ctx.setBlendMode(BlendMode::screen);
  ctx.setAppearance(Appearance::dark);
  ctx.drawLayer([](GraphicsContext& layer) { layer.fill(Path::rect({0, 0, 1, 1}), Color::white()); });
  GraphicsContext hidden = ctx;
  hidden.setOpacity(0);
  hidden.drawLayer([](GraphicsContext&) { ADD_FAILURE() << "an invisible layer is never drawn"; });

  // Only the visible layer is recorded: one with zero opacity neither runs its function nor leaves
  // an operation.
  ASSERT_EQ(rec.operations().size(), 1u);
  const DrawOperation& layer = rec.operations()[0];
  EXPECT_EQ(layer.kind, DrawOperation::Kind::layer);
  EXPECT_EQ(layer.state.opacity, 0.4);
  EXPECT_EQ(layer.state.blendMode, BlendMode::screen);
  ASSERT_EQ(layer.operations.size(), 1u);
  const DrawState& inner = layer.operations[0].state;
  // Transform and appearance pass into the layer, while opacity and blend mode start afresh
  // because the layer itself carries them. Were 0.4 inherited too, the fill would end up at 0.16.
  EXPECT_EQ(inner.transform, AffineTransform::translation(5, 0));
  EXPECT_EQ(inner.opacity, 1);
  EXPECT_EQ(inner.blendMode, BlendMode::normal);
  EXPECT_EQ(inner.appearance, Appearance::dark);
}

}  // namespace
}  // namespace brisel::gfx
