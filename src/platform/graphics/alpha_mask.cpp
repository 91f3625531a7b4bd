#include "platform/graphics/alpha_mask.hpp"

#include <algorithm>

#include "platform/graphics/render.hpp"

namespace brisel::gfx {

AlphaMask::AlphaMask(int width, int height, Rect frame)
    : width_(std::max(0, width)), height_(std::max(0, height)), frame_(frame),
      alpha_(std::size_t(width_) * std::size_t(height_), 0) {}

bool AlphaMask::clear() const {
  return std::all_of(alpha_.begin(), alpha_.end(), [](std::uint8_t a) { return a == 0; });
}

void AlphaMask::draw(GraphicsContext& ctx) const {
  if (empty()) return;
  // The smallest block holding every pixel with alpha, with a clear pixel
  // around it where the mask has one, so the smooth scaling fades out at
  // its border as it would over the whole mask.
  int x0 = width_, x1 = -1, y0 = height_, y1 = -1;
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* r = row(y);
    int first = 0;
    while (first < width_ && r[first] == 0) ++first;
    if (first == width_) continue;
    int last = width_ - 1;
    while (r[last] == 0) --last;
    x0 = std::min(x0, first), x1 = std::max(x1, last);
    y0 = std::min(y0, y), y1 = y;
  }
  if (x1 < 0) return;
  x0 = std::max(0, x0 - 1), y0 = std::max(0, y0 - 1);
  x1 = std::min(width_ - 1, x1 + 1), y1 = std::min(height_ - 1, y1 + 1);
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  std::vector<std::uint8_t> block(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y) std::copy_n(row(y0 + y) + x0, w, &block[std::size_t(y) * std::size_t(w)]);
  const double px = frame_.width / width_, py = frame_.height / height_;
  ctx.draw(Image::fromAlpha(w, h, block, 1 / px), {frame_.x + x0 * px, frame_.y + y0 * py, w * px, h * py});
}

Image AlphaMask::image(double scale) const {
  return renderImage(frame_.size(), scale, [this](GraphicsContext& g, Size) {
    GraphicsContext moved = g;
    moved.translateBy(-frame_.x, -frame_.y);
    draw(moved);
  });
}

namespace mask {

namespace {

// One pass along rows (`step` 1) or columns (`step` = width) of `count`
// lines of `length` values `stride` apart.
template <typename Line>
void eachLine(std::vector<float>& values, int lines, int length, int lineStride, int step, Line&& line) {
  std::vector<float> copy(std::size_t(std::max(0, length)));
  for (int l = 0; l < lines; ++l) {
    float* first = &values[std::size_t(l) * std::size_t(lineStride)];
    for (int i = 0; i < length; ++i) copy[std::size_t(i)] = first[std::ptrdiff_t(i) * step];
    line(copy, first, step);
  }
}

void spreadLine(const std::vector<float>& in, float* out, int step, int radius) {
  const int n = int(in.size());
  for (int i = 0; i < n; ++i) {
    float m = 0;
    for (int j = std::max(0, i - radius); j <= std::min(n - 1, i + radius); ++j) m = std::max(m, in[std::size_t(j)]);
    out[std::ptrdiff_t(i) * step] = m;
  }
}

void blurLine(const std::vector<float>& in, float* out, int step, int radius) {
  const int n = int(in.size());
  const float scale = 1.0f / float(2 * radius + 1);
  double sum = 0;
  for (int j = 0; j <= std::min(n - 1, radius); ++j) sum += in[std::size_t(j)];
  for (int i = 0; i < n; ++i) {
    out[std::ptrdiff_t(i) * step] = float(sum) * scale;
    if (i + radius + 1 < n) sum += in[std::size_t(i + radius + 1)];
    if (i - radius >= 0) sum -= in[std::size_t(i - radius)];
  }
}

}  // namespace

void spread(std::vector<float>& values, int width, int height, int radius) {
  if (radius <= 0 || width <= 0 || height <= 0) return;
  eachLine(values, height, width, width, 1, [&](auto& in, float* out, int step) { spreadLine(in, out, step, radius); });
  eachLine(values, width, height, 1, width, [&](auto& in, float* out, int step) { spreadLine(in, out, step, radius); });
}

void blur(std::vector<float>& values, int width, int height, int radius, int passes) {
  if (radius <= 0 || width <= 0 || height <= 0) return;
  for (int p = 0; p < passes; ++p) {
    eachLine(values, height, width, width, 1, [&](auto& in, float* out, int step) { blurLine(in, out, step, radius); });
    eachLine(values, width, height, 1, width, [&](auto& in, float* out, int step) { blurLine(in, out, step, radius); });
  }
}

}  // namespace mask
}  // namespace brisel::gfx
