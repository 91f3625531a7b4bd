#include "scene/raster/pixel_layer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "scene/raster/bilinear_rows.hpp"
#include "scene/raster/ellipse_stroke.hpp"

namespace brisel::raster {

namespace {
// Outlines larger than this many pixels a side are not what the layer is for.
constexpr double largestSide = 16384;
// Coverage below this would round to nothing in eight bits.
constexpr float faintest = 1.0f / 1024;

// A pixel several strokes share is measured again on a grid of this many
// samples a side.
constexpr int samplesAcross = 16;

// Marks, in `rows` (a word a row of samples, one bit each from the left),
// the samples of the pixel whose top left corner is at (`px`, `py`) that
// lie within `halfWidth` of the segment from `a` along `d`. Where a row
// meets a stroke with round caps is one run: the union of where it meets
// the band along the segment, between the perpendiculars at its ends, and
// where it meets either cap's circle.
void markCapsuleSamples(Point a, Point d, double halfWidth, double px, double py, std::uint32_t* rows) {
  const double length = std::hypot(d.x, d.y), reach = halfWidth * length, squared = length * length;
  const double top = std::min(a.y, a.y + d.y) - halfWidth, bottom = std::max(a.y, a.y + d.y) + halfWidth;
  constexpr double far = std::numeric_limits<double>::infinity();
  for (int sy = 0; sy < samplesAcross; ++sy) {
    const double y = py + (sy + 0.5) / samplesAcross;
    if (!(y >= top && y <= bottom)) continue;
    const double oy = y - a.y;
    double lo = far, hi = -far;
    auto take = [&](double from, double to) {
      if (from <= to) lo = std::min(lo, from), hi = std::max(hi, to);
    };
    for (const Point cap : {Point{a.x, oy}, Point{a.x + d.x, oy - d.y}}) {  // cap.y: the row's height above its centre
      const double inside = halfWidth * halfWidth - cap.y * cap.y;
      if (inside >= 0) take(cap.x - std::sqrt(inside), cap.x + std::sqrt(inside));
    }
    if (length > 0) {
      // Across the segment: |(x − a.x)·d.y − oy·d.x| ≤ halfWidth·length.
      double bandLo = -far, bandHi = far;
      if (d.y != 0) {
        const double u = a.x + (oy * d.x - reach) / d.y, v = a.x + (oy * d.x + reach) / d.y;
        bandLo = std::min(u, v), bandHi = std::max(u, v);
      } else if (std::abs(oy) > halfWidth) {
        bandHi = -far;
      }
      // Along it: 0 ≤ (x − a.x)·d.x + oy·d.y ≤ length².
      double slabLo = -far, slabHi = far;
      if (d.x != 0) {
        const double u = a.x - oy * d.y / d.x, v = a.x + (squared - oy * d.y) / d.x;
        slabLo = std::min(u, v), slabHi = std::max(u, v);
      } else if (oy * d.y < 0 || oy * d.y > squared) {
        slabHi = -far;
      }
      take(std::max(bandLo, slabLo), std::min(bandHi, slabHi));
    }
    if (!(lo <= hi)) continue;
    // Sample s lies at px + (s + ½)/n.
    const double first = std::ceil((lo - px) * samplesAcross - 0.5), last = std::floor((hi - px) * samplesAcross - 0.5);
    const int from = static_cast<int>(std::max(first, 0.0)), to = static_cast<int>(std::min(last, samplesAcross - 1.0));
    if (from <= to) rows[sy] |= ((2u << to) - 1) & ~((1u << from) - 1);
  }
}
}  // namespace

bool CoverageAccumulator::begin(double x0, double y0, double x1, double y1, int rows) {
  if (!(x1 - x0 < largestSide && y1 - y0 < largestSide) || !std::isfinite(x0 + y0 + x1 + y1)) return false;
  const int top = std::max(0, static_cast<int>(std::floor(y0)));
  const int bottom = std::min(rows, static_cast<int>(std::ceil(y1)));
  if (top >= bottom) return false;
  // A pixel to spare on either side for the last bits of arithmetic.
  left_ = static_cast<int>(std::floor(x0)) - 1;
  top_ = top;
  width_ = static_cast<int>(std::ceil(x1)) - left_ + 3;
  rows_ = bottom - top;
  const std::size_t cells = static_cast<std::size_t>(width_) * rows_;
  if (cells_.size() < cells) cells_.resize(cells, 0.0f);
  rowFirst_.assign(rows_, INT_MAX);
  rowLast_.assign(rows_, -1);
  return true;
}

void CoverageAccumulator::addEdge(Point a, Point b) {
  // Each edge adds, to every cell it passes, the signed area between it and
  // the cell's left side; summed along a row these give each pixel's share.
  float x0 = static_cast<float>(a.x - left_), y0 = static_cast<float>(a.y - top_);
  float x1 = static_cast<float>(b.x - left_), y1 = static_cast<float>(b.y - top_);
  if (y0 == y1 || !std::isfinite(x0 + y0 + x1 + y1)) return;
  float direction = 1;
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    direction = -1;
  }
  const float dxdy = (x1 - x0) / (y1 - y0);
  const float rows = static_cast<float>(rows_);
  float x = x0;
  if (y0 < 0) {
    x -= y0 * dxdy;
    y0 = 0;
  }
  y1 = std::min(y1, rows);
  for (int y = static_cast<int>(y0); static_cast<float>(y) < y1; ++y) {
    const float fy = static_cast<float>(y);
    const float dy = std::min(fy + 1, y1) - std::max(fy, y0);
    const float xNext = x + dxdy * dy;
    const float d = dy * direction;
    const float lo = std::min(x, xNext), hi = std::max(x, xNext);
    const int i0 = static_cast<int>(std::floor(lo)), i1 = static_cast<int>(std::ceil(hi));
    if (i0 < 0 || std::max(i1, i0 + 1) >= width_) return;  // outside the box begun: not one of our outlines
    float* row = cells_.data() + static_cast<std::size_t>(y) * width_;
    if (i1 <= i0 + 1) {
      const float middle = 0.5f * (x + xNext) - static_cast<float>(i0);
      row[i0] += d - d * middle;
      row[i0 + 1] += d * middle;
    } else {
      const float s = 1 / (hi - lo);
      const float f0 = lo - static_cast<float>(i0);
      const float a0 = 0.5f * s * (1 - f0) * (1 - f0);
      const float f1 = hi - static_cast<float>(i1) + 1;
      const float am = 0.5f * s * f1 * f1;
      row[i0] += d * a0;
      if (i1 == i0 + 2) {
        row[i0 + 1] += d * (1 - a0 - am);
      } else {
        const float a1 = s * (1.5f - f0);
        row[i0 + 1] += d * (a1 - a0);
        for (int i = i0 + 2; i < i1 - 1; ++i) row[i] += d * s;
        const float a2 = a1 + static_cast<float>(i1 - i0 - 3) * s;
        row[i1 - 1] += d * (1 - a2 - am);
      }
      row[i1] += d * am;
    }
    rowFirst_[y] = std::min(rowFirst_[y], i0);
    rowLast_[y] = std::max(rowLast_[y], std::max(i1, i0 + 1));
    x = xNext;
  }
}

template <class Visit>
void CoverageAccumulator::sweep(Visit&& visit) {
  for (int y = 0; y < rows_; ++y) {
    if (rowLast_[y] < 0) continue;
    float* row = cells_.data() + static_cast<std::size_t>(y) * width_;
    float sum = 0;
    for (int i = rowFirst_[y]; i <= rowLast_[y]; ++i) {
      sum += row[i];
      row[i] = 0;
      const float share = std::min(std::abs(sum), 1.0f);
      if (share >= faintest) visit(left_ + i, top_ + y, share);
    }
  }
}

PixelLayer::PixelLayer(int width, int height, Point origin) : width_(width) { restart(height, origin); }

void PixelLayer::restart(int height, Point origin) {
  pixels_ = nullptr;
  canvas_.reset();
  origin_ = origin;
  height_ = height;
  if (width_ <= 0 || height <= 0) return;
  auto canvas = std::make_unique<gfx::PixelCanvas>(width_, height);
  if (!canvas->isValid()) return;
  pixels_ = reinterpret_cast<std::uint32_t*>(canvas->view().data);
  stride_ = canvas->view().stride / 4;
  canvas_ = std::move(canvas);
}

PixelLayer::~PixelLayer() = default;

void PixelLayer::strokeSegments(const std::vector<Point>& ends, double halfWidth, RGBA color) {
  if (!isValid() || !(halfWidth > 0) || !(color.alpha > 0)) return;
  // Kept clear between uses, and kept across restarts.
  const std::size_t pixels = static_cast<std::size_t>(stride_) * height_;
  if (union_.size() < pixels) {
    union_.resize(pixels, 0.0f);
    owner_.resize(pixels, 0);
  }
  // Enough steps that a cap strays less than a fiftieth of a pixel from its circle.
  int arcSteps = 2;
  while (arcSteps < 256 && halfWidth * (1 - std::cos(std::numbers::pi / (2 * arcSteps))) > 0.0125) arcSteps *= 2;
  // The caps' half circles, as offsets along and across a segment.
  std::vector<Point> turn;
  for (int k = 1; k < arcSteps; ++k) {
    const double angle = std::numbers::pi * k / arcSteps;
    turn.push_back({std::cos(angle), std::sin(angle) * halfWidth});
  }
  std::vector<Point> outline;
  for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
    const Point a{ends[i].x - origin_.x, ends[i].y - origin_.y},
        b{ends[i + 1].x - origin_.x, ends[i + 1].y - origin_.y};
    // Most segments lie in other bands: they are passed over before any measuring.
    const double top = std::min(a.y, b.y) - halfWidth, bottom = std::max(a.y, b.y) + halfWidth;
    if (!(bottom > 0 && top < height_)) continue;
    double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (!(length > 0) || !std::isfinite(length)) continue;
    dx /= length, dy /= length;
    const double nx = -dy * halfWidth, ny = dx * halfWidth;
    outline.clear();
    outline.push_back({a.x + nx, a.y + ny});
    outline.push_back({b.x + nx, b.y + ny});
    for (const Point& q : turn) outline.push_back({b.x + nx * q.x + dx * q.y, b.y + ny * q.x + dy * q.y});
    outline.push_back({b.x - nx, b.y - ny});
    outline.push_back({a.x - nx, a.y - ny});
    for (const Point& q : turn) outline.push_back({a.x - nx * q.x - dx * q.y, a.y - ny * q.x - dy * q.y});
    if (!coverage_.begin(std::min(a.x, b.x) - halfWidth, top, std::max(a.x, b.x) + halfWidth, bottom, height_))
      continue;
    for (std::size_t k = 0; k < outline.size(); ++k) coverage_.addEdge(outline[k], outline[(k + 1) % outline.size()]);
    // Strokes of one colour make one shape: where two overlap, their
    // shares add up to a whole pixel at most, not to a second coat.
    const auto segment = static_cast<std::int32_t>(i / 2);
    coverage_.sweep([&](int x, int y, float share) { claim(x, y, share, segment); });
  }
  // Strokes of one colour make one shape: where two meet in a pixel, their
  // shares count once where they overlap. Those few pixels are measured
  // again, against every stroke that reaches them.
  measureShared([&](const SharedPixel* first, const SharedPixel* last, double px, double py) {
    // The samples of the pixel some stroke covers, a row of them to a word.
    std::uint32_t covered[samplesAcross] = {};
    for (const SharedPixel* k = first; k != last; ++k) {
      const std::size_t e = 2 * static_cast<std::size_t>(k->second);
      const Point a{ends[e].x - origin_.x, ends[e].y - origin_.y};
      const Point d{ends[e + 1].x - ends[e].x, ends[e + 1].y - ends[e].y};
      markCapsuleSamples(a, d, halfWidth, px, py, covered);
    }
    int inside = 0;
    for (const std::uint32_t row : covered) inside += std::popcount(row);
    return static_cast<float>(inside) / (samplesAcross * samplesAcross);
  });
  compositeClaimed(color);
}

void PixelLayer::claim(int x, int y, float share, std::int32_t shape) {
  if (x < 0 || x >= width_) return;
  const std::uint32_t index = static_cast<std::uint32_t>(y) * stride_ + x;
  std::int32_t& owner = owner_[index];
  if (owner == 0) {
    touched_.push_back(index);
    owner = shape + 1;
  } else {
    if (owner > 0) shared_.push_back({index, owner - 1});
    owner = -1;
    shared_.push_back({index, shape});
  }
  union_[index] += share;
}

template <class Measure>
void PixelLayer::measureShared(Measure&& measure) {
  std::sort(shared_.begin(), shared_.end());
  for (std::size_t first = 0; first < shared_.size();) {
    std::size_t last = first;
    while (last < shared_.size() && shared_[last].first == shared_[first].first) ++last;
    const std::uint32_t index = shared_[first].first;
    union_[index] = measure(shared_.data() + first, shared_.data() + last, index % stride_, index / stride_);
    first = last;
  }
  shared_.clear();
}

void PixelLayer::compositeClaimed(RGBA color) {
  const float r = static_cast<float>(std::clamp(color.red, 0.0, 1.0));
  const float g = static_cast<float>(std::clamp(color.green, 0.0, 1.0));
  const float b = static_cast<float>(std::clamp(color.blue, 0.0, 1.0));
  const float alpha = static_cast<float>(std::min(color.alpha, 1.0));
  for (const std::uint32_t index : touched_) {
    const float a = alpha * std::min(union_[index], 1.0f);
    union_[index] = 0;
    owner_[index] = 0;
    std::uint32_t& pixel = pixels_[index];
    const float keep = 1 - a;
    auto channel = [&](int shift, float source) {
      const float value = source * 255 + static_cast<float>((pixel >> shift) & 0xFFu) * keep;
      return static_cast<std::uint32_t>(std::min(value + 0.5f, 255.0f)) << shift;
    };
    pixel = channel(24, a) | channel(16, r * a) | channel(8, g * a) | channel(0, b * a);
  }
  touched_.clear();
}

void PixelLayer::strokeEllipses(const std::vector<Rect>& boxes, double halfWidth, RGBA color) {
  if (!isValid() || !(halfWidth > 0) || !(color.alpha > 0)) return;
  const std::size_t pixels = static_cast<std::size_t>(stride_) * height_;
  if (union_.size() < pixels) {
    union_.resize(pixels, 0.0f);
    owner_.resize(pixels, 0);
  }
  // Every stroke's outlines, kept for measuring the pixels strokes share:
  // the outer from `first`, the hole from `hole` to the next one's `first`.
  struct Outlines {
    std::size_t first, hole;
  };
  std::vector<Outlines> shapes;
  std::vector<Point> points;
  shapes.reserve(boxes.size());
  for (const Rect& box : boxes) {
    const double a = std::abs(box.width) / 2, b = std::abs(box.height) / 2;
    const Point center{box.x - origin_.x + box.width / 2, box.y - origin_.y + box.height / 2};
    // Most rings lie in other bands: they are passed over before any
    // measuring. Cairo's cubics bulge a little beyond the ellipse.
    const double reach = halfWidth + 0.02 * std::max(a, b) + 0.01;
    const double top = center.y - b - reach, bottom = center.y + b + reach;
    if (!(bottom > 0 && top < height_) || !(a > 0 && b > 0) || !std::isfinite(center.x)) continue;
    if (!coverage_.begin(center.x - a - reach, top, center.x + a + reach, bottom, height_)) continue;
    const std::size_t first = points.size();
    const std::size_t hole = addEllipseStroke(center, a, b, halfWidth, points);
    for (std::size_t k = first; k < hole; ++k) coverage_.addEdge(points[k], points[k + 1 == hole ? first : k + 1]);
    // The hole winds the other way round, taking its area away.
    for (std::size_t k = hole; k < points.size(); ++k)
      coverage_.addEdge(points[k + 1 == points.size() ? hole : k + 1], points[k]);
    const auto shape = static_cast<std::int32_t>(shapes.size());
    shapes.push_back({first, hole});
    coverage_.sweep([&](int x, int y, float share) { claim(x, y, share, shape); });
  }
  // As Cairo strokes all of one colour as one shape, where rings cross
  // they cover a pixel once. Those pixels are measured again the way Cairo
  // measures every pixel, on fifteen rows, each exactly across.
  constexpr int rows = 15;
  std::vector<std::pair<double, double>> spans[rows];
  measureShared([&](const SharedPixel* first, const SharedPixel* last, double px, double py) {
    for (auto& row : spans) row.clear();
    for (const SharedPixel* k = first; k != last; ++k) {
      const auto shape = static_cast<std::size_t>(k->second);
      const Outlines& s = shapes[shape];
      const std::size_t end = shape + 1 < shapes.size() ? shapes[shape + 1].first : points.size();
      constexpr double far = std::numeric_limits<double>::infinity();
      double lo[rows], hi[rows], holeLo[rows], holeHi[rows];
      std::fill(std::begin(lo), std::end(lo), far), std::fill(std::begin(hi), std::end(hi), -far);
      std::fill(std::begin(holeLo), std::end(holeLo), far), std::fill(std::begin(holeHi), std::end(holeHi), -far);
      convexRowSpans(points.data() + s.first, s.hole - s.first, py, rows, lo, hi);
      if (end > s.hole) convexRowSpans(points.data() + s.hole, end - s.hole, py, rows, holeLo, holeHi);
      for (int sy = 0; sy < rows; ++sy) {
        if (!(lo[sy] < hi[sy])) continue;
        if (!(holeLo[sy] < holeHi[sy])) {
          spans[sy].push_back({lo[sy], hi[sy]});
        } else {
          spans[sy].push_back({lo[sy], std::min(hi[sy], holeLo[sy])});
          spans[sy].push_back({std::max(lo[sy], holeHi[sy]), hi[sy]});
        }
      }
    }
    double covered = 0;
    for (auto& row : spans) {
      std::sort(row.begin(), row.end());
      double reach = px;  // how far along the row is counted
      for (const auto& [from, to] : row) {
        const double a = std::max(from, reach), b = std::min(to, px + 1);
        if (a < b) covered += b - a, reach = b;
      }
    }
    return static_cast<float>(covered / rows);
  });
  compositeClaimed(color);
}

void PixelLayer::addRadialPolygon(const std::vector<Point>& outline, Point center, double r0, double r1,
                                  const GradientTable& table) {
  if (!isValid() || outline.size() < 3 || !(r1 > r0)) return;
  std::vector<Point> local(outline.size());
  for (std::size_t k = 0; k < outline.size(); ++k) {
    // An outline with a corner nowhere cannot be closed.
    if (!std::isfinite(outline[k].x) || !std::isfinite(outline[k].y)) return;
    local[k] = {outline[k].x - origin_.x, outline[k].y - origin_.y};
  }
  double x0 = local[0].x, y0 = local[0].y, x1 = x0, y1 = y0;
  for (const Point& p : local)
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  if (!coverage_.begin(x0, y0, x1, y1, height_)) return;
  for (std::size_t k = 0; k < local.size(); ++k) coverage_.addEdge(local[k], local[(k + 1) % local.size()]);
  const float inverseSpan = static_cast<float>(1 / (r1 - r0)), start = static_cast<float>(r0);
  const float cx = static_cast<float>(center.x - origin_.x), cy = static_cast<float>(center.y - origin_.y);
  coverage_.sweep([&](int x, int y, float share) {
    if (x < 0 || x >= width_) return;
    const float u = static_cast<float>(x) + 0.5f - cx, v = static_cast<float>(y) + 0.5f - cy;
    const std::uint32_t color = table.at((std::sqrt(u * u + v * v) - start) * inverseSpan);
    std::uint32_t& pixel = pixels_[static_cast<std::size_t>(y) * stride_ + x];
    // Two channels per operation: the colour scaled by the share (in 256ths,
    // rounded), then added to the pixel with each channel held at 255.
    const auto weight = static_cast<std::uint32_t>(share * 256 + 0.5f);
    const std::uint32_t rb = (((color & 0x00FF00FFu) * weight + 0x00800080u) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag = ((((color >> 8) & 0x00FF00FFu) * weight + 0x00800080u) >> 8) & 0x00FF00FFu;
    auto saturated = [](std::uint32_t lanes) { return (lanes | ((lanes >> 8) & 0x00010001u) * 0xFFu) & 0x00FF00FFu; };
    pixel = saturated((pixel & 0x00FF00FFu) + rb) | saturated(((pixel >> 8) & 0x00FF00FFu) + ag) << 8;
  });
}

namespace {
// Where Pixman samples a picture for pixel `i` of one enlarged `factor`
// times: the pixel to the top or left of the sample and the weight, in
// 128ths, of the next one. Like Pixman, in 16.16 fixed point with the
// inverse scale rounded to it, half a pixel back from the pixel's centre.
struct Sample {
  int first, weight;
};
Sample sampleAt(int i, int factor) {
  const std::int64_t step = (65536 + factor / 2) / factor;
  const std::int64_t fixed = ((step * ((2 * static_cast<std::int64_t>(i) + 1) << 15) + 0x8000) >> 16) - 0x8000;
  return {static_cast<int>(fixed >> 16), static_cast<int>((fixed >> 9) & 0x7F)};
}

}  // namespace

void blendBilinearRows(const std::uint8_t* top, const std::uint8_t* bottom, int weight, std::uint16_t* out, int bytes) {
  const auto keep = static_cast<std::uint16_t>(128 - weight), take = static_cast<std::uint16_t>(weight);
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), k = _mm_set1_epi16(static_cast<short>(keep));
  const __m128i t = _mm_set1_epi16(static_cast<short>(take));
  for (; i + 16 <= bytes; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
    const __m128i low =
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), k), _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), t));
    const __m128i high =
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), k), _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), t));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), high);
  }
#endif
  for (; i < bytes; ++i) out[i] = static_cast<std::uint16_t>(top[i] * keep + bottom[i] * take);
}

void PixelLayer::enlarge(const Image& picture, int factor) {
  if (!isValid() || factor < 1) return;
  const gfx::ReadPixels source(picture);
  const std::uint8_t* data = source.view().data;
  const int sw = source.view().width, sh = source.view().height, stride = source.view().stride;
  if (!data || sw <= 0 || sh <= 0 || !std::isfinite(origin_.x + origin_.y)) return;
  const int left = static_cast<int>(std::round(origin_.x)), top = static_cast<int>(std::round(origin_.y));
  // One blended row with a copy of its edge pixel on either side.
  std::vector<std::uint16_t> row(4 * (static_cast<std::size_t>(sw) + 2));
  std::vector<Sample> columns(static_cast<std::size_t>(width_));
  for (int x = 0; x < width_; ++x) {
    // Beyond either edge both columns are the edge's copy, whatever the weight.
    const Sample s = sampleAt(left + x, factor);
    columns[x] = {std::clamp(s.first, -1, sw - 1), s.weight};
  }
  // Four pixels at a time where each of them falls between the same two
  // columns as for a fourfold enlargement seen from its own pixel grid.
  const bool fourfold = factor == 4 && left == 0;
  for (int y = 0; y < height_; ++y) {
    const Sample s = sampleAt(top + y, factor);
    const int y0 = std::clamp(s.first, 0, sh - 1), y1 = std::clamp(s.first + 1, 0, sh - 1);
    blendBilinearRows(data + static_cast<std::ptrdiff_t>(y0) * stride, data + static_cast<std::ptrdiff_t>(y1) * stride,
                      s.weight, row.data() + 4, 4 * sw);
    for (int c = 0; c < 4; ++c) row[c] = row[4 + c], row[4 * (sw + 1) + c] = row[4 * sw + c];
    std::uint32_t* out = pixels_ + static_cast<std::size_t>(y) * stride_;
    const int count = width_;
    int x = 0;
#if defined(__SSE2__)
    if (fourfold) {
      // Pixels 4k and 4k + 1 lie between columns k − 1 and k, 5/8 and 7/8 of
      // the way; 4k + 2 and 4k + 3 between k and k + 1, 1/8 and 3/8 of it.
      const __m128i w0 = _mm_set1_epi32(80 << 16 | 48), w1 = _mm_set1_epi32(112 << 16 | 16);
      const __m128i w2 = _mm_set1_epi32(16 << 16 | 112), w3 = _mm_set1_epi32(48 << 16 | 80);
      const std::uint16_t* entries = row.data();  // entry k + 1 is column k
      for (int k = 0; x + 4 <= count && k < sw; ++k, x += 4) {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(entries + 4 * k));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(entries + 4 * (k + 1)));
        const __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(entries + 4 * (k + 2)));
        const __m128i ab = _mm_unpacklo_epi16(a, b), bc = _mm_unpacklo_epi16(b, c);
        const __m128i p0 = _mm_srli_epi32(_mm_madd_epi16(ab, w0), 14), p1 = _mm_srli_epi32(_mm_madd_epi16(ab, w1), 14);
        const __m128i p2 = _mm_srli_epi32(_mm_madd_epi16(bc, w2), 14), p3 = _mm_srli_epi32(_mm_madd_epi16(bc, w3), 14);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3)));
      }
    }
#endif
    for (; x < count; ++x) {
      const Sample column = columns[x];
      const std::uint16_t* a = row.data() + 4 * (column.first + 1);
      std::uint32_t pixel = 0;
      for (int c = 0; c < 4; ++c) {
        const std::uint32_t value =
            (a[c] * (128u - column.weight) + a[4 + c] * static_cast<std::uint32_t>(column.weight)) >> 14;
        pixel |= value << (8 * c);
      }
      out[x] = pixel;
    }
  }
}

Image PixelLayer::takeImage(double scale) {
  if (!isValid()) return {};
  pixels_ = nullptr;
  Image image = canvas_->takeImage(scale);
  canvas_.reset();
  height_ = 0;
  return image;
}

}  // namespace brisel::raster
