#include "platform/graphics/shadow.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/graphics/cairo_support.hpp"
#include "platform/graphics/fingerprint.hpp"
#include "platform/graphics/render.hpp"

namespace brisel::gfx {
namespace {

// One pass of a moving average `2r + 1` wide along rows (step 1) or
// columns (step w); three passes come close to a Gaussian.
void boxBlur(std::vector<float>& v, int w, int h, int r, bool rows) {
  if (r <= 0) return;
  const int n = rows ? w : h, lines = rows ? h : w;
  const int step = rows ? 1 : w;
  std::vector<float> line(n);
  for (int l = 0; l < lines; ++l) {
    float* base = v.data() + (rows ? static_cast<std::ptrdiff_t>(l) * w : l);
    for (int i = 0; i < n; ++i) line[i] = base[static_cast<std::ptrdiff_t>(i) * step];
    double sum = 0;
    for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? line[i] : 0;
    for (int i = 0; i < n; ++i) {
      base[static_cast<std::ptrdiff_t>(i) * step] = static_cast<float>(sum / (2 * r + 1));
      int out = i - r, in = i + r + 1;
      if (out >= 0) sum -= line[out];
      if (in < n) sum += line[in];
    }
  }
}

// Box radii whose three passes have the variance of a Gaussian of `sigma`.
std::vector<int> boxRadii(double sigma) {
  double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int lower = static_cast<int>(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  int upper = lower + 2;
  double m = std::round((12 * sigma * sigma - 3.0 * lower * lower - 4 * 3.0 * lower - 3 * 3.0) / (-4 * lower - 4));
  std::vector<int> radii;
  for (int i = 0; i < 3; ++i) radii.push_back(((i < m ? lower : upper) - 1) / 2);
  return radii;
}

// Blurred shadows by what cast them. A window draws the same cards frame
// after frame while a control on them animates; the blur is most of a
// card's cost, and the card's coverage does not change.
class ShadowCache {
 public:
  struct Key {
    int width, height;
    double scale, sigma;
    RGBA color;
    std::uint64_t coverage;  // a hash of the coverage's alpha
    bool operator==(const Key&) const = default;
  };
  std::optional<Image> find(const Key& key) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->key == key) {
        entries_.splice(entries_.begin(), entries_, it);
        return it->image;
      }
    return std::nullopt;
  }
  void keep(const Key& key, const Image& image) {
    const std::size_t bytes = std::size_t(key.width) * key.height * 4;
    if (bytes > limit) return;
    std::lock_guard lock(mutex_);
    entries_.push_front({key, image, bytes});
    bytes_ += bytes;
    while (bytes_ > limit) {
      bytes_ -= entries_.back().bytes;
      entries_.pop_back();
    }
  }

 private:
  static constexpr std::size_t limit = 16u << 20;
  struct Entry {
    Key key;
    Image image;
    std::size_t bytes;
  };
  std::mutex mutex_;
  std::list<Entry> entries_;
  std::size_t bytes_ = 0;
};

ShadowCache& shadowCache() {
  static ShadowCache cache;
  return cache;
}

}  // namespace

void drawShadow(GraphicsContext& ctx, Rect bounds, const Shadow& shadow,
                const std::function<void(GraphicsContext&)>& content) {
  if (!(shadow.color.alpha > 0) || bounds.width <= 0 || bounds.height <= 0) return;
  const auto& t = ctx.transform();
  const double scale = std::clamp(std::sqrt(std::abs(t.a * t.d - t.b * t.c)), 1.0, 4.0);
  const double sigma = shadow.radius / 2;
  const double margin = std::ceil(3 * sigma);
  const Rect area{bounds.x - margin, bounds.y - margin, bounds.width + 2 * margin, bounds.height + 2 * margin};

  Canvas coverage(area.size(), scale);
  GraphicsContext c = coverage.context();
  c.setAppearance(ctx.appearance());
  c.clip(Path::rect({margin, margin, bounds.width, bounds.height}));
  c.translateBy(-area.x, -area.y);
  content(c);
  // Premultiplied native words: alpha is the top byte.
  const Canvas::Pixels px = coverage.pixels();
  const int w = px.width, h = px.height;
  std::vector<float> alpha(static_cast<std::size_t>(w) * h);
  Fingerprint caster;  // of the alpha bytes
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(px.data + static_cast<std::ptrdiff_t>(y) * px.stride);
    for (int x = 0; x < w; ++x) {
      const std::uint8_t a = row[x] >> 24;
      caster.add(a);
      alpha[static_cast<std::size_t>(y) * w + x] = a / 255.0f;
    }
  }
  const Rect placed{area.x + shadow.x, area.y + shadow.y, area.width, area.height};
  const ShadowCache::Key key{w, h, scale, sigma, shadow.color, caster.value()};
  if (auto cached = shadowCache().find(key)) {
    ctx.draw(*cached, placed);
    return;
  }
  for (int r : boxRadii(sigma * scale)) {
    boxBlur(alpha, w, h, r, true);
    boxBlur(alpha, w, h, r, false);
  }

  CairoSurface surface = makeImageSurface(w, h);
  if (!surface) return;
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  const RGBA& k = shadow.color;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const double a = std::clamp(static_cast<double>(alpha[static_cast<std::size_t>(y) * w + x]), 0.0, 1.0) * k.alpha;
      // Rounded half up, as every value is positive.
      auto channel = [a](double v) { return static_cast<std::uint32_t>(v * a * 255 + 0.5); };
      row[x] = (channel(1) << 24) | (channel(k.red) << 16) | (channel(k.green) << 8) | channel(k.blue);
    }
  }
  cairo_surface_mark_dirty(surface.get());
  const Image image = ImageAccess::adopt(std::move(surface), scale);
  shadowCache().keep(key, image);
  ctx.draw(image, placed);
}

}  // namespace brisel::gfx
