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

void expectNear(Pixel actual, Pixel expected, int tolerance = 1) {
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

Image render(Size size, const DrawingFunction& draw, double scale = 1) { return renderImage(size, scale, draw); }

TEST(GraphicsContext, CopiesCarryTheirOwnStateAndOpacityReplaces) {
  Recording rec;
  GraphicsContext& ctx = rec.context;
  ctx.setOpacity(0.5);
  GraphicsContext copy = ctx;
  copy.setOpacity(0.2);  // replaces the inherited 0.5, does not multiply it
  copy.translateBy(10, 0);
  copy.setBlendMode(BlendMode::screen);
  copy.clip(Path::rect({0, 0, 5, 5}));
  copy.fill(Path::rect({0, 0, 1, 1}), Color::white());
  ctx.fill(Path::rect({0, 0, 1, 1}), Color::white());

  ASSERT_EQ(rec.operations().size(), 2u);
  const DrawState& inCopy = rec.operations()[0].state;
  EXPECT_EQ(inCopy.opacity, 0.2);
  EXPECT_EQ(inCopy.blendMode, BlendMode::screen);
  EXPECT_EQ(inCopy.transform, AffineTransform::translation(10, 0));
  ASSERT_TRUE(inCopy.clip);
  EXPECT_EQ(inCopy.clip->size(), 1u);
  const DrawState& original = rec.operations()[1].state;
  EXPECT_EQ(original.opacity, 0.5);
  EXPECT_EQ(original.blendMode, BlendMode::normal);
  EXPECT_EQ(original.transform, AffineTransform());
  EXPECT_FALSE(original.clip);
}

TEST(GraphicsContext, TransformsApplyInTheOrderTheyAreCalled) {
  Recording rec;
  rec.context.translateBy(10, 20);
  rec.context.scaleBy(2, 3);
  rec.context.rotate(std::numbers::pi / 2);
  // A point in user space is rotated, then scaled, then translated.
  const Point p = rec.context.transform().apply({1, 0});
  EXPECT_NEAR(p.x, 10, 1e-12);
  EXPECT_NEAR(p.y, 23, 1e-12);
}

TEST(CairoDrawing, FillsColourWithOpacityMultiplyingAlpha) {
  const Image image = render({4, 4}, [](GraphicsContext& ctx, Size) {
    ctx.fill(Path::rect({0, 0, 2, 4}), RGBA{1, 0, 0, 1});
    GraphicsContext faded = ctx;
    faded.setOpacity(0.5);
    faded.fill(Path::rect({2, 0, 2, 4}), RGBA{0, 0, 1, 0.5});
  });
  expectNear(pixelAt(image, 0, 0), {255, 0, 0, 255});
  expectNear(pixelAt(image, 3, 3), {0, 0, 64, 64});  // 0.5 × 0.5 alpha, premultiplied
}

TEST(CairoDrawing, ResolvesDynamicColoursForTheContextsAppearance) {
  const Color c(RGBA{1, 1, 1, 1}, RGBA{0, 0, 0, 1});
  for (auto [appearance, expected] : {std::pair{Appearance::light, 255}, {Appearance::dark, 0}}) {
    const Image image = render({1, 1}, [&](GraphicsContext& ctx, Size) {
      ctx.setAppearance(appearance);
      ctx.fill(Path::rect({0, 0, 1, 1}), c);
    });
    expectNear(pixelAt(image, 0, 0), {expected, expected, expected, 255});
  }
}

TEST(CairoDrawing, BlendModes) {
  auto blended = [](BlendMode mode) {
    const Image image = render({1, 1}, [mode](GraphicsContext& ctx, Size) {
      ctx.fill(Path::rect({0, 0, 1, 1}), RGBA{0.4, 0.4, 0.4, 1});
      GraphicsContext top = ctx;
      top.setBlendMode(mode);
      top.fill(Path::rect({0, 0, 1, 1}), RGBA{0.4, 0.4, 0.4, 1});
    });
    return pixelAt(image, 0, 0)[0];
  };
  EXPECT_NEAR(blended(BlendMode::normal), 102, 1);
  EXPECT_NEAR(blended(BlendMode::plusLighter), 204, 1);  // 0.4 + 0.4
  EXPECT_NEAR(blended(BlendMode::screen), 163, 1);       // 1 − 0.6 × 0.6
}

TEST(CairoDrawing, BlendModesThatEraseTintOrKeepToWhatIsThere) {
  // Left half red, right half empty; then one full-width fill in each mode.
  struct Case {
    BlendMode mode;
    RGBA top;
    Pixel onRed, onEmpty;
  } cases[] = {
      {BlendMode::destinationOut, {0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {BlendMode::sourceAtop, {0, 0, 1, 1}, {0, 0, 255, 255}, {0, 0, 0, 0}},
      // Red without its saturation: grey of red's luminosity; over nothing
      // the colour is simply drawn.
      {BlendMode::saturation, {0.5, 0.5, 0.5, 1}, {77, 77, 77, 255}, {128, 128, 128, 255}},
  };
  for (const auto& c : cases) {
    const Image image = render({2, 1}, [&](GraphicsContext& ctx, Size) {
      ctx.fill(Path::rect({0, 0, 1, 1}), RGBA{1, 0, 0, 1});
      GraphicsContext top = ctx;
      top.setBlendMode(c.mode);
      top.fill(Path::rect({0, 0, 2, 1}), c.top);
    });
    SCOPED_TRACE(static_cast<int>(c.mode));
    expectNear(pixelAt(image, 0, 0), c.onRed, 2);
    expectNear(pixelAt(image, 1, 0), c.onEmpty);
  }
}

// Destination-in keeps what is there only inside its shape and clears the
// rest of the clip, however well the clip holds the shape itself: left out
// as if it bounded the fill, the clear would reach the whole canvas.
TEST(CairoDrawing, DestinationInClearsTheRestOfItsClipOnly) {
  const Image image = render({16, 8}, [](GraphicsContext& ctx, Size) {
    ctx.fill(Path::rect({0, 0, 16, 8}), RGBA{1, 0, 0, 1});
    GraphicsContext cut = ctx;
    cut.clip(Path::rect({0, 0, 8, 8}));
    cut.setBlendMode(BlendMode::destinationIn);
    cut.fill(Path::ellipse({2, 2, 4, 4}), RGBA{0, 0, 0, 1});
  });
  expectNear(pixelAt(image, 3, 3), {255, 0, 0, 255});  // inside the shape
  expectNear(pixelAt(image, 0, 0), {0, 0, 0, 0});      // in the clip, outside the shape
  expectNear(pixelAt(image, 7, 4), {0, 0, 0, 0});
  expectNear(pixelAt(image, 10, 4), {255, 0, 0, 255});  // beyond the clip
}

TEST(CairoDrawing, CanvasGradientsPadBeyondTheirEnds) {
  const Image image = render({10, 1}, [](GraphicsContext& ctx, Size) {
    ctx.fill(Path::rect({0, 0, 10, 1}),
             Shading::linear(Gradient::evenly({RGBA{1, 0, 0, 1}, RGBA{0, 0, 1, 1}}), {3, 0}, {7, 0}));
  });
  expectNear(pixelAt(image, 0, 0), {255, 0, 0, 255});
  expectNear(pixelAt(image, 9, 0), {0, 0, 255, 255});
  const Image radial = render({10, 10}, [](GraphicsContext& ctx, Size) {
    ctx.fill(Path::rect({0, 0, 10, 10}),
             Shading::radial(Gradient::evenly({RGBA{1, 1, 1, 1}, RGBA{0, 1, 0, 1}}), {5, 5}, 0, 2));
  });
  expectNear(pixelAt(radial, 0, 0), {0, 255, 0, 255});
}

TEST(CairoDrawing, ConcentricRadialGradientsMatchCairosOwn) {
  // Concentric gradients are computed directly; moving one centre by a
  // hair sends the same gradient through Cairo's general two-circle code.
  struct Case {
    std::vector<GradientStop> stops;
    double r0, r1;
    BlendMode mode;
  };
  const Case cases[] = {
      {{{RGBA{1, 0.8, 0.2, 0.9}, 0}, {RGBA{0.2, 0.4, 1, 0.3}, 0.35}, {Color::clear(), 1}}, 0, 30, BlendMode::normal},
      {{{RGBA{1, 1, 1, 0.6}, 0}, {RGBA{0, 0.5, 0, 1}, 1}}, 5, 25, BlendMode::normal},  // padded both ways
      {{{RGBA{1, 0.9, 0.7, 0.5}, 0}, {Color::clear(), 1}}, 8, 40, BlendMode::plusLighter},
      {{{RGBA{0.8, 0.85, 1, 0.4}, 0}, {Color::clear(), 1}}, 0, 35, BlendMode::screen},
  };
  for (const auto& c : cases) {
    auto draw = [&](double nudge) {
      return render(
                 {80, 60},
                 [&](GraphicsContext& ctx, Size) {
                   ctx.fill(Path::rect({0, 0, 80, 60}), RGBA{0.2, 0.3, 0.4, 1});
                   GraphicsContext g = ctx;
                   g.translateBy(35, 25);
                   g.rotate(0.4);
                   g.scaleBy(1.3, 0.8);
                   g.setOpacity(0.8);
                   g.setBlendMode(c.mode);
                   g.clip(Path::ellipse({-40, -30, 70, 60}));
                   Shading s = Shading::radial(Gradient(c.stops), {3, -2}, c.r0, c.r1);
                   s.end.x += nudge;
                   g.fill(Path::rect({-30, -25, 60, 50}), s);
                 },
                 2)
          .rgbaBytes();
    };
    const auto direct = draw(0), general = draw(1e-7);
    int worst = 0;
    for (std::size_t i = 0; i < direct.size(); ++i) worst = std::max(worst, std::abs(direct[i] - general[i]));
    EXPECT_LE(worst, 3) << "r0 " << c.r0;
  }
}

TEST(CairoDrawing, LinearGradientsMatchCairosOwn) {
  // Our own linear gradients against Cairo's, drawn into a surface of a kind
  // that the direct route does not handle (a recording surface replayed).
  auto draw = [](bool direct) {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 160, 120);
    cairo_surface_t* recording = direct ? nullptr : cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* cr = cairo_create(direct ? target : recording);
    cairo_scale(cr, 2, 2);
    {
      GraphicsContext ctx(std::make_shared<CairoBackend>(cr));
      ctx.fill(Path::rect({0, 0, 80, 60}), RGBA{0.2, 0.3, 0.4, 1});
      GraphicsContext g = ctx;
      g.translateBy(10, 5);
      g.rotate(0.3);
      g.setOpacity(0.7);
      const Gradient stops({{RGBA{1, 0.8, 0.2, 0.9}, 0.1}, {RGBA{0.2, 0.4, 1, 0.3}, 0.5}, {Color::clear(), 0.8}});
      g.fill(Path::ellipse({-5, -5, 70, 50}), Shading::linear(stops, {5, 5}, {50, 40}));
      GraphicsContext veil = ctx;
      veil.scaleBy(80, 60);
      veil.fill(Path::rect({0, 0, 1, 1}),
                Shading::linear(Gradient::evenly({Color::black(0.42), Color::black(0.05), Color::black(0.35)}), {0, 0},
                                {1, 1}));
    }
    cairo_destroy(cr);
    if (recording) {
      cairo_t* replay = cairo_create(target);
      cairo_set_source_surface(replay, recording, 0, 0);
      cairo_paint(replay);
      cairo_destroy(replay);
      cairo_surface_destroy(recording);
    }
    return ImageAccess::adopt(CairoSurface(target), 2).rgbaBytes();
  };
  const auto direct = draw(true), general = draw(false);
  int worst = 0;
  for (std::size_t i = 0; i < direct.size(); ++i) worst = std::max(worst, std::abs(direct[i] - general[i]));
  EXPECT_LE(worst, 3);
}

TEST(CairoDrawing, GradientsOverALargeCanvasAreMadeInBandsThatJoinUnseen) {
  // A canvas wide enough that the computed gradient is made a few rows at a
  // time; every band must line up with the path, the clip and its neighbours
  // as Cairo's own gradient (a centre nudged by a hair) does in one piece.
  auto draw = [&](double nudge) {
    return render(
               {1100, 70},
               [&](GraphicsContext& ctx, Size) {
                 ctx.fill(Path::rect({0, 0, 1100, 70}), RGBA{0.2, 0.3, 0.4, 1});
                 GraphicsContext g = ctx;
                 g.translateBy(550, 35);
                 g.rotate(0.05);
                 g.setBlendMode(BlendMode::plusLighter);
                 g.clip(Path::ellipse({-500, -33, 1000, 66}));
                 const Gradient stops(
                     {{RGBA{1, 0.8, 0.2, 0.9}, 0}, {RGBA{0.2, 0.4, 1, 0.5}, 0.6}, {Color::clear(), 1}});
                 Shading s = Shading::radial(stops, {0, 0}, 0, 520);
                 s.end.x += nudge;
                 g.fill(Path::ellipse({-540, -40, 1080, 80}), s);
               },
               2)
        .rgbaBytes();
  };
  const auto direct = draw(0), general = draw(1e-7);
  int worst = 0;
  for (std::size_t i = 0; i < direct.size(); ++i) worst = std::max(worst, std::abs(direct[i] - general[i]));
  EXPECT_LE(worst, 3);
}

TEST(CairoDrawing, OpacityScalesEveryGradientStop) {
  const Image image = render({10, 1}, [](GraphicsContext& ctx, Size) {
    ctx.setOpacity(0.5);
    ctx.fill(Path::rect({0, 0, 10, 1}),
             Shading::linear(Gradient::evenly({RGBA{1, 1, 1, 1}, RGBA{1, 1, 1, 1}}), {0, 0}, {10, 0}));
  });
  EXPECT_NEAR(pixelAt(image, 5, 0)[3], 128, 1);
}

TEST(CairoDrawing, ClipAndNonZeroFill) {
  const Image image = render({10, 10}, [](GraphicsContext& ctx, Size) {
    GraphicsContext clipped = ctx;
    clipped.clip(Path::rect({0, 0, 5, 10}));
    // Two overlapping squares wound the same way: the overlap stays filled.
    Path p;
    p.addRect({0, 0, 6, 6});
    p.addRect({2, 2, 6, 6});
    clipped.fill(p, RGBA{1, 1, 1, 1});
  });
  expectNear(pixelAt(image, 3, 3), {255, 255, 255, 255});
  expectNear(pixelAt(image, 7, 3), {0, 0, 0, 0});  // clipped away
  expectNear(pixelAt(image, 1, 8), {0, 0, 0, 0});  // outside both squares
}

// A clip that surely holds an operation is left out for speed; the pixels
// must be those of the clip applied, for operations inside it, across its
// edge and reaching past it only by their stroke or their ink.
TEST(CairoDrawing, ClipsLeftOutWhereTheyCannotMatterChangeNoPixel) {
  const Rect card{3.3, 2.6, 60, 40};
  const Path fast = Path::roundedRect(card, {9, 9});
  // The same shape after an empty subpath: never left out.
  Path always;
  always.move({0, 0});
  always.addRoundedRect(card, {9, 9});
  const Image picture = renderImage({4, 4}, 2, [](GraphicsContext& ctx, Size) {
    ctx.fill(Path::rect({0, 0, 4, 4}), RGBA{0.2, 0.6, 1, 0.8});
  });
  Path line;
  line.move({20, 20});
  line.addLine({40, 21.5});
  Path alongTop;
  alongTop.move({20, 4.5});
  alongTop.addLine({40, 4.6});
  // Sharp enough that the mitre's tip reaches five half widths past the corner.
  Path spike;
  spike.move({37, 25});
  spike.addLine({40, 40.5});
  spike.addLine({43, 25});
  const Font label{"Noto Sans", FontWeight::regular, FontStretch::normal, 11, "Noto Sans", false};
  Path elbow;
  elbow.move({10, 38});
  elbow.addLine({30, 41.2});
  elbow.addLine({50, 38});
  struct Case {
    const char* what;
    std::function<void(GraphicsContext&)> draw;
  } cases[] = {
      {"a fill inside",
       [](GraphicsContext& g) {
         g.fill(Path::ellipse({20.2, 10.7, 20, 15}), RGBA{1, 0, 0, 0.7});
       }},
      {"a fill over a corner",
       [](GraphicsContext& g) {
         g.fill(Path::rect({1, 1, 12, 12}), RGBA{1, 1, 1, 1});
       }},
      {"a rectangle a hair inside an edge",
       [](GraphicsContext& g) {
         g.fill(Path::rect({20.1, 2.7, 20, 3}), RGBA{1, 1, 1, 0.18});
       }},
      {"a rectangle well inside, its edges between pixels",
       [](GraphicsContext& g) {
         g.fill(Path::rect({30.1, 20.45, 4, 4}), RGBA{1, 1, 1, 1});
       }},
      {"a stroke with square caps near an edge",
       [&](GraphicsContext& g) {
         g.stroke(line, RGBA{0, 1, 0, 1}, {3, LineCap::square, LineJoin::round, 10});
       }},
      {"a mitred stroke whose tip crosses an edge",
       [&](GraphicsContext& g) {
         g.stroke(elbow, RGBA{1, 1, 0, 1}, {2, LineCap::butt, LineJoin::miter, 10});
       }},
      {"a wide stroke whose width crosses an edge",
       [&](GraphicsContext& g) {
         g.stroke(alongTop, RGBA{0, 1, 1, 1}, {5, LineCap::butt, LineJoin::round, 10});
       }},
      {"a mitre's tip past an edge",
       [&](GraphicsContext& g) {
         g.stroke(spike, RGBA{1, 0, 1, 1}, {1, LineCap::butt, LineJoin::miter, 10});
       }},
      {"an image inside",
       [&](GraphicsContext& g) {
         g.draw(picture, {30.25, 15.5, 4, 4});
       }},
      {"an image over an edge",
       [&](GraphicsContext& g) {
         g.draw(picture, {61.5, 20, 4, 4});
       }},
      {"a text inside",
       [&](GraphicsContext& g) {
         g.draw(TextLayout("Hail 7°", label), {15.3, 20.2}, RGBA{1, 1, 1, 1});
       }},
      {"a text over an edge",
       [&](GraphicsContext& g) {
         g.draw(TextLayout("Hail 7°", label), {50.3, 20.2}, RGBA{1, 1, 1, 1});
       }},
  };
  for (double scale : {1.0, 2.0}) {
    for (const auto& c : cases) {
      auto drawn = [&](const Path& clip) {
        return renderImage({70, 50}, scale, [&](GraphicsContext& ctx, Size) {
          ctx.fill(Path::rect({0, 0, 70, 50}), RGBA{0.1, 0.2, 0.3, 1});
          GraphicsContext clipped = ctx;
          clipped.clip(clip);
          clipped.translateBy(0.5, -0.25);
          c.draw(clipped);
        });
      };
      const auto d = brisel::testing::difference(drawn(fast), drawn(always));
      EXPECT_EQ(d.largest, 0) << c.what << " at scale " << scale << ": " << d.pixels << " pixels differ";
    }
  }
}

// A mark of two translucent layers, like a symbol: what a kept picture
// must reproduce.
void drawMark(GraphicsContext& g, Rect box) {
  const double opacity = g.opacity();
  // Wide arcs are where Cairo's cut against a clip's outline shows.
  Path arc;
  arc.addArc({box.midX(), box.maxY() - box.height * 0.23}, box.width * 0.42, -0.76 * std::numbers::pi,
             -0.24 * std::numbers::pi);
  g.setOpacity(opacity * 0.55);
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
    const std::string key = std::string("test-mark|") + c.what;
    auto drawn = [&](bool kept) {
      return renderImage({70, 50}, c.scale, [&](GraphicsContext& ctx, Size) {
        ctx.fill(Path::rect({0, 0, 70, 50}), RGBA{0.15, 0.25, 0.4, 1});
        GraphicsContext g = ctx;
        if (c.clipped) g.clip(widget);
        g.setOpacity(c.opacity);
        const Rect bounds = c.box.insetBy(-2, -2);
        if (kept) {
          g.drawPicture(key, bounds, [&](GraphicsContext& inside) { drawMark(inside, c.box); });
        } else {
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
  for (int i = 0; i < 400; ++i) {
    ctx.drawPicture("test-many|" + std::to_string(i), {1, 1, 30, 30}, [](GraphicsContext& g) {
      g.fill(Path::ellipse({2, 2, 28, 28}), RGBA{1, 1, 1, 1});
    });
    ASSERT_LE(kept::heldBytes(), kept::byteLimit);
  }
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

TEST(CairoDrawing, CollapsedTransformsDrawNothingAndDoNotBreakTheContext) {
  // A zero scale would put Cairo into a permanent error state if it reached it.
  const Image image = render({4, 4}, [](GraphicsContext& ctx, Size) {
    GraphicsContext flat = ctx;
    flat.scaleBy(0, 1);
    flat.fill(Path::rect({0, 0, 4, 4}), RGBA{1, 0, 0, 1});
    flat.clip(Path::rect({0, 0, 1, 1}));
    GraphicsContext nan = ctx;
    nan.translateBy(std::nan(""), 0);
    nan.fill(Path::rect({0, 0, 4, 4}), RGBA{1, 0, 0, 1});
    ctx.fill(Path::ellipse({0, 0, 0, 4}), RGBA{1, 0, 0, 1});  // degenerate ellipse
    ctx.fill(Path::rect({0, 0, 4, 4}), RGBA{0, 1, 0, 1});
  });
  expectNear(pixelAt(image, 2, 2), {0, 255, 0, 255});
}

TEST(CairoDrawing, EllipsesQuadCurvesAndRoundedRectsCoverTheirShapes) {
  const Image image = render({40, 20}, [](GraphicsContext& ctx, Size) {
    ctx.fill(Path::ellipse({0, 0, 20, 10}), RGBA{1, 1, 1, 1});
    Path leaf;  // a lens between two quadratic curves, as the scene's leaves
    leaf.move({20, 15});
    leaf.addQuadCurve({40, 15}, {30, 5});
    leaf.addQuadCurve({20, 15}, {30, 25});
    ctx.fill(leaf, RGBA{1, 1, 1, 1});
  });
  expectNear(pixelAt(image, 10, 5), {255, 255, 255, 255});
  expectNear(pixelAt(image, 0, 0), {0, 0, 0, 0});  // outside the ellipse's corner
  expectNear(pixelAt(image, 10, 15), {0, 0, 0, 0});
  expectNear(pixelAt(image, 30, 14), {255, 255, 255, 255});
  // The exact cubic of a quadratic peaks halfway to its control point: y = 10.
  EXPECT_EQ(pixelAt(image, 30, 9)[3], 0);
  EXPECT_EQ(pixelAt(image, 30, 11)[3], 255);

  const Path rounded = Path::roundedRect({0, 0, 10, 32}, {5, 5});
  const Image pill = render({10, 32}, [&](GraphicsContext& ctx, Size) { ctx.fill(rounded, RGBA{1, 1, 1, 1}); });
  EXPECT_LT(pixelAt(pill, 0, 0)[3], 8);  // the corner curve only grazes the corner pixel
  EXPECT_EQ(pixelAt(pill, 5, 16)[3], 255);
  EXPECT_EQ(pixelAt(pill, 5, 0)[3] > 128, true);  // the top edge is reached in the middle
}

TEST(CairoDrawing, BatchesOfSegmentsCoverWhatTheGeneralStrokerCovers) {
  // Batches of separate segments take a faster route than Cairo's stroker;
  // the reference strokes the same segments with Cairo directly.
  struct Segment {
    double x0, y0, x1, y1;
  };
  std::vector<Segment> segments;
  Path path;
  for (int i = 0; i < 40; ++i) {
    const double x = (i * 37) % 90 + 3, y = (i * 53) % 70 + 3;
    segments.push_back({x, y, x + (i % 7) - 3, y + 13 - (i % 5) * 4});  // none of zero length
    path.move({segments.back().x0, segments.back().y0});
    path.addLine({segments.back().x1, segments.back().y1});
  }
  const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
  // At full opacity, where a difference in coverage shows most, and at both
  // the widgets' scale and the sheet's.
  for (double scale : {1.0, 2.0}) {
    for (LineCap cap : {LineCap::butt, LineCap::round, LineCap::square}) {
      for (double width : {0.3, 0.6, 1.4, 5.0}) {
        const auto fast = render(
                              {100, 90},
                              [&](GraphicsContext& ctx, Size) {
                                ctx.translateBy(0.3, 0.2);
                                ctx.stroke(path, RGBA{1, 1, 1, 1}, StrokeStyle{width, cap, LineJoin::miter, 10});
                              },
                              scale)
                              .rgbaBytes();
        CairoSurface surface = makeImageSurface(static_cast<int>(100 * scale), static_cast<int>(90 * scale));
        {
          CairoContext cr(cairo_create(surface.get()));
          cairo_scale(cr.get(), scale, scale);
          cairo_translate(cr.get(), 0.3, 0.2);
          for (const Segment& g : segments) {
            cairo_move_to(cr.get(), g.x0, g.y0);
            cairo_line_to(cr.get(), g.x1, g.y1);
          }
          cairo_set_line_width(cr.get(), width);
          cairo_set_line_cap(cr.get(), caps[static_cast<int>(cap)]);
          cairo_set_source_rgba(cr.get(), 1, 1, 1, 1);
          cairo_stroke(cr.get());
        }
        const auto reference = ImageAccess::adopt(std::move(surface), scale).rgbaBytes();
        int worst = 0;
        for (std::size_t i = 0; i < fast.size(); ++i) worst = std::max(worst, std::abs(fast[i] - reference[i]));
        EXPECT_LE(worst, 20) << "scale " << scale << " cap " << static_cast<int>(cap) << " width " << width;
      }
    }
  }
}

TEST(CairoDrawing, ImagesFillTheirRectangle) {
  BitmapContext bitmap(4, 4);
  bitmap.drawRadialGradient({{1, 1, 1, 1}, {1, 1, 1, 1}}, {0, 1}, {2, 2}, 0, 10);
  const Image white = bitmap.makeImage(2);
  EXPECT_EQ(white.size(), (Size{2, 2}));
  const Image image = render({10, 10}, [&](GraphicsContext& ctx, Size) {
    GraphicsContext half = ctx;
    half.setOpacity(0.5);
    half.draw(white, {2, 2, 6, 6});
  });
  expectNear(pixelAt(image, 5, 5), {128, 128, 128, 128});
  expectNear(pixelAt(image, 1, 5), {0, 0, 0, 0});
  expectNear(pixelAt(image, 8, 5), {0, 0, 0, 0});
}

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
    ctx.fill(Path::rect({0, 0, 1, 2}), RGBA{0, 1, 0, 1});
  });
  expectNear(pixelAt(image, 0, 0), {0, 255, 0, 255});
  expectNear(pixelAt(image, 1, 0), {0, 0, 0, 0});

  Recording rec;
  EXPECT_THROW(rec.context.drawLayer([](GraphicsContext&) { throw std::runtime_error("draw failed"); }),
               std::runtime_error);
  rec.context.fill(Path::rect({0, 0, 1, 1}), Color::white());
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

  ASSERT_EQ(rec.operations().size(), 1u);
  const DrawOperation& layer = rec.operations()[0];
  EXPECT_EQ(layer.kind, DrawOperation::Kind::layer);
  EXPECT_EQ(layer.state.opacity, 0.4);
  EXPECT_EQ(layer.state.blendMode, BlendMode::screen);
  ASSERT_EQ(layer.operations.size(), 1u);
  const DrawState& inner = layer.operations[0].state;
  EXPECT_EQ(inner.transform, AffineTransform::translation(5, 0));
  EXPECT_EQ(inner.opacity, 1);
  EXPECT_EQ(inner.blendMode, BlendMode::normal);
  EXPECT_EQ(inner.appearance, Appearance::dark);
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

TEST(CairoDrawing, AnOpaquePictureDrawsAsItsCopyWithoutAlpha) {
  // A picture kept without alpha shares the pixels of the one it came from
  // and must outlive it; drawn anywhere, even between pixels and under a
  // half-transparent context, it gives what the original gives.
  auto paint = [](double alpha) {
    return renderImage({12, 10}, 2, [alpha](GraphicsContext& ctx, Size size) {
      ctx.fill(Path::rect({0, 0, size.width, size.height}), Color::rgb(0.2, 0.5, 0.8, alpha));
      ctx.fill(Path::ellipse({2, 2, 6, 5}), Color::rgb(0.9, 0.3, 0.1, alpha));
    });
  };
  const Image seeThrough = paint(0.5);
  EXPECT_TRUE(seeThrough.withoutAlphaWhenOpaque().sameObject(seeThrough));
  Image original = paint(1);
  const Image opaque = original.withoutAlphaWhenOpaque();
  ASSERT_FALSE(opaque.sameObject(original));
  const auto expected = original.rgbaBytes();
  auto drawn = [](const Image& image) {
    return renderImage({20, 16}, 2,
                       [&](GraphicsContext& ctx, Size) {
                         ctx.fill(Path::rect({0, 0, 20, 16}), Color::rgb(0.1, 0.1, 0.1, 1));
                         ctx.draw(image, {1, 1, 12, 10});
                         ctx.setOpacity(0.6);
                         ctx.draw(image, {6.3, 4.7, 9, 8});
                       })
        .rgbaBytes();
  };
  const auto throughOriginal = drawn(original);
  original = Image();
  EXPECT_EQ(opaque.rgbaBytes(), expected);
  EXPECT_EQ(drawn(opaque), throughOriginal);
}

}  // namespace
}  // namespace brisel::gfx
