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
