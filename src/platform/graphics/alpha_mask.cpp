#include "platform/graphics/alpha_mask.hpp"

#include <algorithm>
#include <cmath>

#include "platform/graphics/render.hpp"

namespace brisel::gfx {

AlphaMask::AlphaMask(int width, int height, Rect frame)
    : width_(std::max(0, width)), height_(std::max(0, height)), frame_(frame),
      alpha_(std::size_t(width_) * std::size_t(height_), 0) {}

bool AlphaMask::clear() const {
  return std::all_of(alpha_.begin(), alpha_.end(), [](std::uint8_t a) { return a == 0; });
}

namespace {

// The rows of a mask that carry alpha, in runs separated by clear rows,
// each with the columns it uses.
struct Strip {
  int y0, y1, x0, x1;  // inclusive
};

std::vector<Strip> stripsOf(const AlphaMask& m) {
  std::vector<Strip> out;
  bool open = false;
  for (int y = 0; y < m.height(); ++y) {
    const std::uint8_t* r = m.row(y);
    int first = 0;
    while (first < m.width() && r[first] == 0) ++first;
    if (first == m.width()) {
      open = false;
      continue;
    }
    int last = m.width() - 1;
    while (r[last] == 0) --last;
    if (!open) out.push_back({y, y, first, last});
    Strip& s = out.back();
    s.y1 = y, s.x0 = std::min(s.x0, first), s.x1 = std::max(s.x1, last);
    open = true;
  }
  return out;
}

// Where the context maps the mask's pixels onto whole blocks of `factor` ×
// `factor` device pixels, the factor (1 to 4); 0 anywhere else.
int wholeFactor(const AffineTransform& m, const AlphaMask& mask) {
  const double k = std::round(m.a);
  if (m.b != 0 || m.c != 0 || m.a != m.d || k < 1 || k > 4 || std::abs(m.a - k) > 1e-9) return 0;
  const double px = mask.frame().width / mask.width(), py = mask.frame().height / mask.height();
  if (std::abs(px - 1) > 1e-9 || std::abs(py - 1) > 1e-9) return 0;
  auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
  if (!whole(mask.frame().x * k + m.tx) || !whole(mask.frame().y * k + m.ty)) return 0;
  return int(k);
}

}  // namespace

void AlphaMask::draw(GraphicsContext& ctx) const {
  if (empty()) return;
  const double px = frame_.width / width_, py = frame_.height / height_;
  const int factor = wholeFactor(ctx.transform(), *this);
  for (const Strip& s : stripsOf(*this)) {
    // A clear pixel around the strip where the mask has one, so the smooth
    // scaling fades out at its border as it does over the whole mask.
    const int x0 = std::max(0, s.x0 - 1), y0 = std::max(0, s.y0 - 1);
    const int x1 = std::min(width_ - 1, s.x1 + 1), y1 = std::min(height_ - 1, s.y1 + 1);
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    const Rect rect{frame_.x + x0 * px, frame_.y + y0 * py, w * px, h * py};
    if (factor == 0) {
      std::vector<std::uint8_t> block(std::size_t(w) * std::size_t(h));
      for (int y = 0; y < h; ++y) std::copy_n(row(y0 + y) + x0, w, &block[std::size_t(y) * std::size_t(w)]);
      ctx.draw(Image::fromAlpha(w, h, block, 1 / px), rect);
      continue;
    }
    // On whole device pixels the block is scaled here, bilinearly from the
    // pixel centres with the edge pixels repeated as the rasteriser's smooth
    // filter does, and drawn unscaled: the rasteriser's own scaling costs
    // several times as much.
    const int dw = w * factor, dh = h * factor;
    std::vector<int> left(static_cast<std::size_t>(dw)), right(static_cast<std::size_t>(dw)),
        weight(static_cast<std::size_t>(dw));
    for (int x = 0; x < dw; ++x) {
      const double sx = x0 + (x + 0.5) / factor - 0.5;
      const int i = int(std::floor(sx));
      left[std::size_t(x)] = std::clamp(i, 0, width_ - 1);
      right[std::size_t(x)] = std::clamp(i + 1, 0, width_ - 1);
      weight[std::size_t(x)] = int(std::lround((sx - i) * 128));
    }
    std::vector<std::uint8_t> block(std::size_t(dw) * std::size_t(dh));
    std::vector<int> line(static_cast<std::size_t>(width_));
    for (int y = 0; y < dh; ++y) {
      const double sy = y0 + (y + 0.5) / factor - 0.5;
      const int j = int(std::floor(sy));
      const std::uint8_t* top = row(std::clamp(j, 0, height_ - 1));
      const std::uint8_t* bottom = row(std::clamp(j + 1, 0, height_ - 1));
      const int fy = int(std::lround((sy - j) * 128));
      for (int x = std::max(0, x0 - 1); x <= std::min(width_ - 1, x1 + 1); ++x)
        line[std::size_t(x)] = top[x] * (128 - fy) + bottom[x] * fy;
      std::uint8_t* out = &block[std::size_t(y) * std::size_t(dw)];
      for (int x = 0; x < dw; ++x) {
        const int fx = weight[std::size_t(x)];
        const int v =
            line[std::size_t(left[std::size_t(x)])] * (128 - fx) + line[std::size_t(right[std::size_t(x)])] * fx;
        out[x] = std::uint8_t((v + 8192) >> 14);
      }
    }
    ctx.draw(Image::fromAlpha(dw, dh, block, factor / px), rect);
  }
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
