#include "scene/raster/pixel_layer.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "platform/graphics/cairo_support.hpp"
#include "scene/raster/screen_flash.hpp"
#include "support/pixels.hpp"

namespace brisel::gfx {
namespace {

using raster::PixelLayer;
using raster::screenFlash;
using testing::largestDifference;

constexpr int width = 90, height = 80;

// The same picture drawn by Cairo itself on a clear surface of the layer's size.
std::vector<std::uint8_t> cairoReference(const std::function<void(cairo_t*)>& draw) {
  CairoSurface surface = makeImageSurface(width, height);
  {
    CairoContext cr(cairo_create(surface.get()));
    draw(cr.get());
  }
  return ImageAccess::adopt(std::move(surface), 1).rgbaBytes();
}

// The layer's picture, made in bands of `bandRows` rows and stacked, the
// way the sky draws its layers.
std::vector<std::uint8_t> layered(int bandRows, const std::function<void(PixelLayer&)>& draw) {
  std::vector<std::uint8_t> bytes;
  PixelLayer layer(width, 0);
  for (int top = 0; top < height; top += bandRows) {
    layer.restart(std::min(bandRows, height - top), {0, static_cast<double>(top)});
    draw(layer);
    const std::vector<std::uint8_t> band = layer.takeImage(1).rgbaBytes();
    bytes.insert(bytes.end(), band.begin(), band.end());
  }
  return bytes;
}

// Streaks like rain: parallel ones that overlap, ones that cross, and ones
// that run off every edge.
std::vector<Point> streaks() {
  std::vector<Point> ends;
  for (int i = 0; i < 60; ++i) {
    const double x = (i * 37) % 104 - 7, y = (i * 53) % 96 - 8;
    ends.push_back({x, y});
    ends.push_back({x + 4 + (i % 3), y + 14 + (i % 5) * 3});
  }
  ends.push_back({20.3, 30.1});  // beside the next one, half a pixel along
  ends.push_back({24.3, 50.1});
  ends.push_back({20.8, 30.1});
  ends.push_back({24.8, 50.1});
  ends.push_back({60, 10});  // an X
  ends.push_back({70, 30});
  ends.push_back({70, 10});
  ends.push_back({60, 30});
  return ends;
}

TEST(PixelLayer, StrokesCoverWhatCairosStrokerCovers) {
  const std::vector<Point> ends = streaks();
  // Cairo samples coverage where the layer measures it exactly: a pixel may
  // differ by a fiftieth of its area, which shows most at full opacity.
  struct Case {
    double halfWidth, alpha;
    int bandRows, tolerance;
  };
  const Case cases[] = {{0.3, 0.52, 80, 4}, {0.45, 1, 17, 6}, {0.62, 0.52, 32, 4}, {1.2, 1, 80, 6}, {3, 0.3, 7, 4}};
  for (const Case& c : cases) {
    const RGBA color{0.78, 0.83, 0.9, c.alpha};
    const auto fast = layered(c.bandRows, [&](PixelLayer& layer) { layer.strokeSegments(ends, c.halfWidth, color); });
    const auto reference = cairoReference([&](cairo_t* cr) {
      for (std::size_t i = 0; i < ends.size(); i += 2) {
        cairo_move_to(cr, ends[i].x, ends[i].y);
        cairo_line_to(cr, ends[i + 1].x, ends[i + 1].y);
      }
      cairo_set_line_width(cr, 2 * c.halfWidth);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
      cairo_stroke(cr);
    });
    EXPECT_LE(largestDifference(fast, reference), c.tolerance)
        << "half width " << c.halfWidth << " bands " << c.bandRows;
  }
}

TEST(PixelLayer, StrokesOfOneColourAreOneShapeAndColoursStack) {
  // The same stroke twice is one coat, whichever way it runs: every pixel
  // it covers is shared and measured again, on a grid of samples that puts
  // an edge up to a thirty-second of a pixel from where its area would.
  const RGBA red{1, 0, 0, 0.5}, blue{0, 0, 1, 0.5};
  const std::vector<Point> segments[] = {
      {{10, 10}, {10, 60}}, {{5.3, 40.6}, {70.2, 40.6}}, {{12.4, 8.1}, {31.7, 57.9}}, {{60.2, 20.7}, {20.9, 33.3}}};
  for (const std::vector<Point>& segment : segments) {
    const std::vector<Point> twice{segment[0], segment[1], segment[1], segment[0]};
    for (const double halfWidth : {0.4, 2.0}) {
      const auto single = layered(height, [&](PixelLayer& layer) { layer.strokeSegments(segment, halfWidth, red); });
      const auto doubled = layered(height, [&](PixelLayer& layer) { layer.strokeSegments(twice, halfWidth, red); });
      EXPECT_LE(largestDifference(single, doubled), 4)
          << segment[0].x << "," << segment[0].y << " half width " << halfWidth;
    }
  }
  // A second colour goes over the first.
  const std::vector<Point> once{{10, 10}, {10, 60}};
  const auto stacked = layered(height, [&](PixelLayer& layer) {
    layer.strokeSegments(once, 2, red);
    layer.strokeSegments(once, 2, blue);
  });
  const std::size_t middle = (30 * width + 10) * 4;
  EXPECT_NEAR(stacked[middle], 64, 1);       // red, half covered by blue
  EXPECT_NEAR(stacked[middle + 2], 128, 1);  // blue
  EXPECT_NEAR(stacked[middle + 3], 191, 1);  // alpha of two half coats
}

TEST(PixelLayer, EllipseStrokesCoverWhatCairosStrokerCovers) {
  // Rings like splashes: flat ones so small that the stroke fills their
  // middle (or nearly, its inner edge looping past the long axis), drops,
  // wide ones, a ring twice (one coat), crossing ones, ones across band
  // boundaries and off the edges, and a tall one.
  const std::vector<Rect> boxes{{4, 4, 6, 1.68},       {14, 4, 6, 1.2},   {24, 3, 3.2, 3.2}, {32, 2, 46, 12.9},
                                {32, 2, 46, 12.9},     {5, 20, 30, 8.4},  {20, 22, 26, 7.3}, {50, 24, 14.5, 4.1},
                                {-6, 40, 20, 5.6},     {80, 47, 16, 4.5}, {30, 74, 24, 10},  {60, 35, 6, 30},
                                {10, 33.3, 12.2, 3.4}, {45, 50, -18, -5}};
  // As with segments, Cairo samples what the layer measures exactly; and
  // where a flat ring's outline turns sharply the corners of Cairo's pen
  // are placed only about where its search for them would put them, which
  // shows at the ends of the smallest rings at full opacity.
  struct Case {
    double halfWidth, alpha;
    int bandRows, tolerance;
  };
  const Case cases[] = {{0.8, 0.38, 80, 3}, {0.8, 1, 17, 9}, {0.4, 0.38, 9, 4}, {1.2, 0.6, 23, 7}, {1.6, 0.38, 80, 6}};
  for (const Case& c : cases) {
    const RGBA color{0.78, 0.83, 0.9, c.alpha};
    const auto fast = layered(c.bandRows, [&](PixelLayer& layer) { layer.strokeEllipses(boxes, c.halfWidth, color); });
    const auto reference = cairoReference([&](cairo_t* cr) {
      for (const Rect& r : boxes) {
        cairo_save(cr);
        cairo_translate(cr, r.x + r.width / 2, r.y + r.height / 2);
        cairo_scale(cr, std::abs(r.width) / 2, std::abs(r.height) / 2);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_close_path(cr);
        cairo_restore(cr);
      }
      cairo_set_line_width(cr, 2 * c.halfWidth);
      cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
      cairo_stroke(cr);
    });
    EXPECT_LE(largestDifference(fast, reference), c.tolerance)
        << "half width " << c.halfWidth << " bands " << c.bandRows;
  }
}

TEST(PixelLayer, RadialSliversAddUpLikeCairosFill) {
  const std::vector<Point> sliver{{45, 40}, {88, 5}, {89, 20}};
  const std::vector<Point> wide{{45, 40}, {-30, 70}, {10, 100}};  // beyond the left and bottom edges
  const std::vector<RGBA> colors{{1, 0.95, 0.8, 0.09}, {0, 0, 0, 0}};
  const GradientTable table(colors, {0, 1}, 1);
  const auto fast = layered(19, [&](PixelLayer& layer) {
    layer.addRadialPolygon(sliver, {45, 40}, 6, 50, table);
    layer.addRadialPolygon(wide, {45, 40}, 6, 50, table);
  });
  const auto reference = cairoReference([&](cairo_t* cr) {
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    for (const auto* outline : {&sliver, &wide}) {
      CairoPattern pattern(cairo_pattern_create_radial(45, 40, 6, 45, 40, 50));
      cairo_pattern_add_color_stop_rgba(pattern.get(), 0, 1, 0.95, 0.8, 0.09);
      cairo_pattern_add_color_stop_rgba(pattern.get(), 1, 0, 0, 0, 0);
      cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
      for (const Point& p : *outline) cairo_line_to(cr, p.x, p.y);
      cairo_close_path(cr);
      cairo_set_source(cr, pattern.get());
      cairo_fill(cr);
    }
  });
  EXPECT_LE(largestDifference(fast, reference), 2);
}

TEST(PixelLayer, AddingHoldsEachChannelAtItsTop) {
  const std::vector<Point> square{{0, 0}, {20, 0}, {20, 20}, {0, 20}};
  const GradientTable white({{1, 1, 1, 0.8}, {1, 1, 1, 0.8}}, {0, 1}, 1);
  const auto bytes = layered(height, [&](PixelLayer& layer) {
    layer.addRadialPolygon(square, {10, 10}, 0, 30, white);
    layer.addRadialPolygon(square, {10, 10}, 0, 30, white);
  });
  for (int c = 0; c < 4; ++c) EXPECT_EQ(bytes[(10 * width + 10) * 4 + c], 255);
}

TEST(PixelLayer, ShapesItCannotPlaceDrawNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), huge = 1e300;
  const std::vector<Point> ends{{nan, 5}, {10, 20}, {5, 5}, {5, 5}, {-huge, 0}, {huge, 10}, {3, nan}, {3, 9}};
  const auto bytes = layered(30, [&](PixelLayer& layer) {
    layer.strokeSegments(ends, 1, {1, 1, 1, 1});
    layer.strokeEllipses({{nan, 5, 10, 4}, {5, nan, 10, 4}, {5, 5, nan, 4}, {-huge, 0, 2 * huge, 9}, {5, 5, 0, 4}}, 1,
                         {1, 1, 1, 1});
    layer.addRadialPolygon({{0, 0}, {huge, 0}, {0, huge}}, {0, 0}, 0, 10, GradientTable({{1, 1, 1, 1}}, {0}, 1));
    layer.addRadialPolygon({{0, 0}, {nan, 0}, {0, 9}}, {0, 0}, 0, 10, GradientTable({{1, 1, 1, 1}}, {0}, 1));
  });
  EXPECT_EQ(largestDifference(bytes, std::vector<std::uint8_t>(bytes.size(), 0)), 0);
}

// A frame to flash: opaque bands of colour, a clear corner and a half
// transparent one, and a white line (where screening can add nothing).
CairoSurface flashBackdrop() {
  CairoSurface surface = makeImageSurface(width, height);
  CairoContext cr(cairo_create(surface.get()));
  CairoPattern bands(cairo_pattern_create_linear(0, 0, width, height));
  cairo_pattern_add_color_stop_rgb(bands.get(), 0, 0.02, 0.03, 0.05);
  cairo_pattern_add_color_stop_rgb(bands.get(), 0.5, 0.4, 0.45, 0.55);
  cairo_pattern_add_color_stop_rgb(bands.get(), 1, 0.9, 0.6, 0.2);
  cairo_set_source(cr.get(), bands.get());
  cairo_paint(cr.get());
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(cr.get(), 0, 0, 12, 12);
  cairo_set_source_rgba(cr.get(), 0, 0, 0, 0);
  cairo_fill(cr.get());
  cairo_rectangle(cr.get(), width - 12, 0, 12, 12);
  cairo_set_source_rgba(cr.get(), 0.3, 0.6, 0.9, 0.5);
  cairo_fill(cr.get());
  cairo_rectangle(cr.get(), 0, 40, width, 2);
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_fill(cr.get());
  return surface;
}

TEST(PixelLayer, FlashScreensLikeCairo) {
  struct Case {
    double wash, glow;
    Point center;
    double r0, r1;
  };
  const Case cases[] = {
      {0.22, 0.4, {30, 12}, 0, 60},          // a strike at full strength
      {0.05, 0.1, {-20, 100}, 0, 45},        // a faint one centred off the frame
      {1, 1, {45, 40}, 10, 30},              // white over everything: inside the hole, then beyond the end circle
      {0.3, 0, {45, 40}, 0, 1e-3},           // a glow too small to see
      {0.22, 0.6, {103.3, -15.7}, 0, 41.5},  // past a corner: most rows and the left of the rest beyond its end
  };
  for (const Case& c : cases) {
    const RGBA wash{0.79, 0.83, 1, c.wash}, glow{0.87, 0.89, 1, c.glow}, clear{0, 0, 0, 0};
    CairoSurface reference = flashBackdrop();
    {
      CairoContext cr(cairo_create(reference.get()));
      cairo_set_operator(cr.get(), CAIRO_OPERATOR_SCREEN);
      cairo_set_source_rgba(cr.get(), wash.red, wash.green, wash.blue, wash.alpha);
      cairo_paint(cr.get());
      CairoPattern pattern(cairo_pattern_create_radial(c.center.x, c.center.y, c.r0, c.center.x, c.center.y, c.r1));
      cairo_pattern_add_color_stop_rgba(pattern.get(), 0, glow.red, glow.green, glow.blue, glow.alpha);
      cairo_pattern_add_color_stop_rgba(pattern.get(), 1, 0, 0, 0, 0);
      cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
      cairo_set_source(cr.get(), pattern.get());
      cairo_paint(cr.get());
    }
    Image flashed = ImageAccess::adopt(flashBackdrop(), 1);
    screenFlash(flashed, wash, c.center, c.r0, c.r1, GradientTable({glow, clear}, {0, 1}, 1));
    EXPECT_LE(largestDifference(flashed.rgbaBytes(), ImageAccess::adopt(std::move(reference), 1).rgbaBytes()), 2)
        << "wash " << c.wash << " glow " << c.glow;
  }
}

// A small soft picture to enlarge: a gradient fading to clear, with a
// half-transparent blob and a hard opaque square near the corners, so edges,
// alpha and sharp steps are all resampled.
Image smallPicture(int w, int h) {
  CairoSurface surface = makeImageSurface(w, h);
  {
    CairoContext cr(cairo_create(surface.get()));
    CairoPattern fade(cairo_pattern_create_linear(0, 0, w, h));
    cairo_pattern_add_color_stop_rgba(fade.get(), 0, 0.9, 0.8, 0.7, 0.9);
    cairo_pattern_add_color_stop_rgba(fade.get(), 1, 0.1, 0.3, 0.5, 0);
    cairo_set_source(cr.get(), fade.get());
    cairo_paint(cr.get());
    cairo_arc(cr.get(), 0.7 * w, 0.3 * h, 0.25 * h, 0, 2 * M_PI);
    cairo_set_source_rgba(cr.get(), 0.2, 0.9, 0.4, 0.5);
    cairo_fill(cr.get());
    cairo_rectangle(cr.get(), 1, h - 5, 4, 4);
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_fill(cr.get());
  }
  return ImageAccess::adopt(std::move(surface), 1);
}

TEST(PixelLayer, EnlargesLikeCairosBilinearFilter) {
  struct Case {
    int pictureWidth, pictureHeight, factor, bandRows;
    int tolerance;  // a third is not a whole number of 16.16 steps, and Cairo places its error differently
  };
  const Case cases[] = {
      {23, 20, 4, 32, 1},  // fourfold, a little wider than the layer, in bands that split its rows unevenly
      {25, 20, 3, 80, 2},  // threefold, narrower than the layer: its last column repeats to the right
      {90, 80, 1, 17, 1},  // pixel for pixel
      {2, 1, 4, 40, 1},    // a picture of two pixels
  };
  for (const Case& c : cases) {
    const Image picture = smallPicture(c.pictureWidth, c.pictureHeight);
    const auto reference = cairoReference([&](cairo_t* cr) {
      cairo_scale(cr, c.factor, c.factor);
      cairo_set_source_surface(cr, ImageAccess::surface(picture), 0, 0);
      cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_paint(cr);
    });
    const auto enlarged = layered(c.bandRows, [&](PixelLayer& layer) { layer.enlarge(picture, c.factor); });
    EXPECT_LE(largestDifference(enlarged, reference), c.tolerance)
        << c.pictureWidth << "x" << c.pictureHeight << " × " << c.factor;
  }
}

TEST(PixelLayer, EnlargingWhatIsNoPictureLeavesTheLayerClear) {
  const std::vector<std::uint8_t> clear(static_cast<std::size_t>(width) * height * 4, 0);
  EXPECT_EQ(largestDifference(layered(40, [](PixelLayer& layer) { layer.enlarge(Image(), 4); }), clear), 0);
  const Image picture = smallPicture(10, 10);
  EXPECT_EQ(largestDifference(layered(40, [&](PixelLayer& layer) { layer.enlarge(picture, 0); }), clear), 0);
}

TEST(PixelLayer, FlashLeavesAnImageItCannotReachAlone) {
  Image empty;
  screenFlash(empty, {1, 1, 1, 1}, {0, 0}, 0, 10, GradientTable({{1, 1, 1, 1}}, {0}, 1));
  EXPECT_TRUE(empty.isEmpty());
  Image frame = ImageAccess::adopt(flashBackdrop(), 1);
  const std::vector<std::uint8_t> before = frame.rgbaBytes();
  const GradientTable white({{1, 1, 1, 1}}, {0}, 1);
  for (double r1 : {0.0, -5.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    screenFlash(frame, {1, 1, 1, 1}, {0, 0}, 0, r1, white);
  EXPECT_EQ(largestDifference(frame.rgbaBytes(), before), 0);
}

}  // namespace
}  // namespace brisel::gfx
