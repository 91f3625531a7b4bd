#include "platform/graphics/pixel_layer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/graphics/cairo_support.hpp"

namespace brisel::gfx {

namespace {
// Outlines larger than this many pixels a side are not what the layer is for.
constexpr double largestSide = 16384;
// Coverage below this would round to nothing in eight bits.
constexpr float faintest = 1.0f / 1024;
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

struct PixelLayer::Surface {
  CairoSurface surface;
};

PixelLayer::PixelLayer(int width, int height, Point origin) : width_(width) { restart(height, origin); }

void PixelLayer::restart(int height, Point origin) {
  pixels_ = nullptr;
  surface_.reset();
  origin_ = origin;
  height_ = height;
  if (width_ <= 0 || height <= 0) return;
  CairoSurface surface = makeImageSurface(width_, height);
  if (!surface) return;
  cairo_surface_flush(surface.get());
  pixels_ = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface.get()));
  stride_ = cairo_image_surface_get_stride(surface.get()) / 4;
  surface_ = std::make_unique<Surface>(Surface{std::move(surface)});
}

PixelLayer::~PixelLayer() = default;

void PixelLayer::strokeSegments(const std::vector<Point>& ends, double halfWidth, RGBA color) {
  if (!isValid() || !(halfWidth > 0) || !(color.alpha > 0)) return;
  // Kept clear between uses, and kept across restarts.
  const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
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
    const Point a{ends[i].x - origin_.x, ends[i].y - origin_.y}, b{ends[i + 1].x - origin_.x, ends[i + 1].y - origin_.y};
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
    coverage_.sweep([&](int x, int y, float share) {
      if (x < 0 || x >= width_) return;
      const std::uint32_t index = static_cast<std::uint32_t>(y) * width_ + x;
      std::int32_t& owner = owner_[index];
      if (owner == 0) {
        touched_.push_back(index);
        owner = segment + 1;
      } else {
        if (owner > 0) shared_.push_back({index, owner - 1});
        owner = -1;
        shared_.push_back({index, segment});
      }
      union_[index] += share;
    });
  }
  // Strokes of one colour make one shape: where two meet in a pixel, their
  // shares count once where they overlap. Those few pixels are measured
  // again, against every stroke that reaches them.
  std::sort(shared_.begin(), shared_.end());
  for (std::size_t first = 0; first < shared_.size();) {
    std::size_t last = first;
    while (last < shared_.size() && shared_[last].first == shared_[first].first) ++last;
    const std::uint32_t index = shared_[first].first;
    const double px = index % width_, py = index / width_;
    constexpr int grid = 16;
    // The samples of the pixel some stroke covers, stroke by stroke.
    bool covered[grid * grid] = {};
    int inside = 0;
    for (std::size_t k = first; k < last; ++k) {
      const std::size_t e = 2 * static_cast<std::size_t>(shared_[k].second);
      const double ax = ends[e].x - origin_.x, ay = ends[e].y - origin_.y;
      const double dx = ends[e + 1].x - ends[e].x, dy = ends[e + 1].y - ends[e].y;
      const double inverse = 1 / (dx * dx + dy * dy);
      for (int sy = 0; sy < grid; ++sy) {
        const double oy = py + (sy + 0.5) / grid - ay;
        for (int sx = 0; sx < grid; ++sx) {
          bool& sample = covered[sy * grid + sx];
          if (sample) continue;
          const double ox = px + (sx + 0.5) / grid - ax;
          const double along = std::clamp((ox * dx + oy * dy) * inverse, 0.0, 1.0);
          const double x = ox - along * dx, y = oy - along * dy;
          if (x * x + y * y <= halfWidth * halfWidth) sample = true, ++inside;
        }
      }
    }
    union_[index] = static_cast<float>(inside) / (grid * grid);
    first = last;
  }
  shared_.clear();
  const float r = static_cast<float>(std::clamp(color.red, 0.0, 1.0));
  const float g = static_cast<float>(std::clamp(color.green, 0.0, 1.0));
  const float b = static_cast<float>(std::clamp(color.blue, 0.0, 1.0));
  const float alpha = static_cast<float>(std::min(color.alpha, 1.0));
  for (const std::uint32_t index : touched_) {
    const float a = alpha * std::min(union_[index], 1.0f);
    union_[index] = 0;
    owner_[index] = 0;
    std::uint32_t& pixel = pixels_[static_cast<std::size_t>(index / width_) * stride_ + index % width_];
    const float keep = 1 - a;
    auto channel = [&](int shift, float source) {
      const float value = source * 255 + static_cast<float>((pixel >> shift) & 0xFFu) * keep;
      return static_cast<std::uint32_t>(std::min(value + 0.5f, 255.0f)) << shift;
    };
    pixel = channel(24, a) | channel(16, r * a) | channel(8, g * a) | channel(0, b * a);
  }
  touched_.clear();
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
  for (const Point& p : local) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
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

Image PixelLayer::takeImage(double scale) {
  if (!isValid()) return {};
  cairo_surface_mark_dirty(surface_->surface.get());
  pixels_ = nullptr;
  Image image = ImageAccess::adopt(std::move(surface_->surface), scale);
  surface_.reset();
  height_ = 0;
  return image;
}

void screenFlash(Image& image, RGBA wash, Point center, double r0, double r1, const GradientTable& glow) {
  cairo_surface_t* surface = ImageAccess::surface(image);
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32 || !(r1 > r0) || !std::isfinite(r1 - r0))
    return;
  cairo_surface_flush(surface);
  std::uint8_t* data = cairo_image_surface_get_data(surface);
  if (!data) return;
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const double alpha = std::clamp(wash.alpha, 0.0, 1.0);
  auto byte = [](double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
  // s + d − s·d/255 in each channel, rounded, two pixels at a time in
  // 16-bit lanes (a product of two bytes and the rounding fit a lane). The
  // lanes follow the pixels' bytes in memory: blue, green, red, alpha.
  static_assert(std::endian::native == std::endian::little);
  using Bytes = std::uint8_t __attribute__((vector_size(8)));
  using Words = std::uint16_t __attribute__((vector_size(16)));
  auto screen = [](Words d, Words s) {
    const Words product = s * d + 128;
    return s + d - ((product + (product >> 8)) >> 8);
  };
  const std::uint16_t washBytes[4] = {byte(wash.blue * alpha), byte(wash.green * alpha), byte(wash.red * alpha),
                                      byte(alpha)};
  const Words solid{washBytes[0], washBytes[1], washBytes[2], washBytes[3],
                    washBytes[0], washBytes[1], washBytes[2], washBytes[3]};
  constexpr int entries = GradientTable::size;
  std::vector<std::array<std::uint16_t, 4>> light(entries);
  for (int k = 0; k < entries; ++k) {
    const std::uint32_t g = glow.at(static_cast<float>(k) / (entries - 1));
    for (int c = 0; c < 4; ++c) light[k][c] = static_cast<std::uint16_t>((g >> (8 * c)) & 0xFFu);
  }
  // Beyond the end circle the glow keeps its last colour.
  const float start = static_cast<float>(r0), inverseSpan = static_cast<float>(1 / (r1 - r0));
  const float reach = static_cast<float>(r1) * static_cast<float>(r1);
  // Each pixel's glow in a row, and one more for a row of odd length.
  std::vector<const std::array<std::uint16_t, 4>*> row(static_cast<std::size_t>(width) + 1, &light[entries - 1]);
  for (int y = 0; y < height; ++y) {
    const float v = static_cast<float>(y + 0.5 - center.y);
    float u = static_cast<float>(0.5 - center.x);
    for (int x = 0; x < width; ++x, u += 1) {
      const float q = u * u + v * v;
      row[x] = &light[entries - 1];
      if (q < reach) {
        const float index = (std::sqrt(q) - start) * inverseSpan * (entries - 1) + 0.5f;
        row[x] = !(index >= 1) ? &light[0] : index >= entries - 1 ? &light[entries - 1] : &light[static_cast<int>(index)];
      }
    }
    std::uint8_t* pixels = data + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; x += 2) {
      // The wash, then the glow, as two fills would screen them.
      const int pair = std::min(2, width - x);
      std::uint16_t glowLanes[8];
      std::memcpy(glowLanes, row[x]->data(), 8);
      std::memcpy(glowLanes + 4, row[x + 1]->data(), 8);
      Words glowPair;
      std::memcpy(&glowPair, glowLanes, 16);
      Bytes pixel{};
      std::memcpy(&pixel, pixels + 4 * x, 4 * pair);
      pixel = __builtin_convertvector(screen(screen(__builtin_convertvector(pixel, Words), solid), glowPair), Bytes);
      std::memcpy(pixels + 4 * x, &pixel, 4 * pair);
    }
  }
  cairo_surface_mark_dirty(surface);
}

}  // namespace brisel::gfx
