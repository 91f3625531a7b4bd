// A transparent layer of premultiplied ARGB32 pixels that batches of small
// shapes are rasterised into directly, with exact-area antialiasing, and
// then handed over as one image: for hundreds of thin strokes of one colour
// or slivers filled with a radial gradient, where Cairo's general path
// machinery costs many times what the pixels themselves do.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/graphics/color.hpp"
#include "platform/graphics/geometry.hpp"
#include "platform/graphics/gradient_raster.hpp"
#include "platform/graphics/image.hpp"
#include "platform/graphics/pixel_access.hpp"

namespace brisel::raster {

using gfx::GradientTable;
using gfx::Image;
using gfx::Point;
using gfx::Rect;
using gfx::RGBA;

// The signed area an outline covers in each pixel of its bounding box,
// accumulated edge by edge (every closed outline winding the same way adds
// its coverage) and read back row by row.
class CoverageAccumulator {
 public:
  // Starts an outline within the box [x0, x1] × [y0, y1] (pixels), of which
  // only the rows in [0, rows) are kept; false when there is nothing to keep
  // or the box is too large to be a sensible shape.
  bool begin(double x0, double y0, double x1, double y1, int rows);
  void addEdge(Point a, Point b);
  // Calls visit(x, y, coverage) for every pixel the outline covers, with
  // its share of the pixel in (0, 1], and clears the box for the next one.
  template <class Visit>
  void sweep(Visit&& visit);

 private:
  std::vector<float> cells_;
  std::vector<int> rowFirst_, rowLast_;
  int left_ = 0, top_ = 0, width_ = 0, rows_ = 0;
};

class PixelLayer {
 public:
  // A clear layer of `width` × `height` pixels whose pixel (0, 0) lies at
  // `origin` of the pixel coordinates its shapes are given in; invalid when
  // there is no memory for it.
  PixelLayer(int width, int height, Point origin = {});
  ~PixelLayer();
  PixelLayer(const PixelLayer&) = delete;
  PixelLayer& operator=(const PixelLayer&) = delete;
  bool isValid() const { return pixels_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Composites, over the layer, `color` where the union of the strokes of
  // the segments `ends` (pairs of points in pixels) lies: round caps, each
  // stroke `halfWidth` pixels to either side of its segment.
  void strokeSegments(const std::vector<Point>& ends, double halfWidth, RGBA color);
  // Composites, over the layer, `color` where the union of the strokes of
  // the outlines of the ellipses inscribed in `boxes` (in pixels) lies: every
  // point within `halfWidth` pixels of an outline, as Cairo strokes them.
  void strokeEllipses(const std::vector<Rect>& boxes, double halfWidth, RGBA color);
  // Adds to the layer's pixels (saturating) the closed polygon `outline`
  // filled with `table`, a concentric radial gradient centred on `center`
  // that runs from radius `r0` to `r1` (all in pixels) and keeps its end
  // colours beyond both radii.
  void addRadialPolygon(const std::vector<Point>& outline, Point center, double r0, double r1,
                        const GradientTable& table);
  // Replaces the layer's pixels with `picture` enlarged `factor` times,
  // bilinearly with its edge pixels repeated outwards, its pixel (0, 0) at
  // the origin of the coordinates the layer's pixels are placed in: the
  // weights are Pixman's (sevenths of a pixel's eighth bit), so the layer
  // holds what Cairo would sample from the picture drawn that much larger.
  void enlarge(const Image& picture, int factor);
  // The pixels as an image with `scale` pixels a point; the layer is left
  // empty until it restarts.
  Image takeImage(double scale);
  // Starts again, clear, `height` rows high with its pixel (0, 0) at
  // `origin`; the working buffers of the layer before are used again.
  void restart(int height, Point origin);

 private:
  std::unique_ptr<gfx::PixelCanvas> canvas_;
  Point origin_;
  std::uint32_t* pixels_ = nullptr;
  int width_, height_ = 0, stride_ = 0;  // stride in pixels
  // Indexed like the pixels, row by row at their stride.
  std::vector<float> union_;            // coverage of the strokes of one colour so far
  std::vector<std::uint32_t> touched_;  // the pixels `union_` holds coverage for
  // Per pixel: 0 untouched, n + 1 covered by segment n alone, −1 shared.
  std::vector<std::int32_t> owner_;
  using SharedPixel = std::pair<std::uint32_t, std::int32_t>;
  std::vector<SharedPixel> shared_;  // (pixel, shape) of shared pixels
  // Marks coverage `share` of pixel (x, y) as shape `shape`'s, noting the
  // pixels more than one shape of the colour reaches.
  void claim(int x, int y, float share, std::int32_t shape);
  // Replaces the coverage of every shared pixel with what
  // measure(first, last, px, py) finds the union of the shapes [first, last)
  // that reach the pixel whose top left corner is at (px, py) covers of it.
  template <class Measure>
  void measureShared(Measure&& measure);
  // Composites `color` over the pixels claimed, by their coverage, and
  // clears what the shapes of the colour left.
  void compositeClaimed(RGBA color);
  CoverageAccumulator coverage_;
};

}  // namespace brisel::raster
