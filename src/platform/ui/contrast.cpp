#include "platform/ui/contrast.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/graphics/image.hpp"
#include "platform/graphics/render.hpp"
#include "platform/ui/render.hpp"

namespace brisel::ui {
namespace {

// The most a shade darkens: beyond it the sky under a line turns into a bar.
constexpr double strongestShade = 0.75;
// Shades aim a little above the target, so that rounding in the picture
// never leaves a text just under it.
constexpr double headroom = 1.1;
// The share of the pixels behind a node that may stay under the target:
// stars and sparkles are small, light and no reason to shade.
constexpr double ignoredShare = 0.1;

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(double r, double g, double b) { return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b); }

struct Pixel {
  double r, g, b;
};

// A text or symbol to measure: its ink and where it lies.
struct Mark {
  std::string what;
  gfx::Rect frame;
  gfx::RGBA ink;  // alpha includes the opacity of its ancestors
  double target;
};

gfx::RGBA parseHex(const std::string& hex) {
  if (hex.size() != 9 || hex[0] != '#') return {1, 1, 1, 1};
  auto channel = [&](int i) { return std::strtol(hex.substr(std::size_t(1 + 2 * i), 2).c_str(), nullptr, 16) / 255.0; };
  return {channel(0), channel(1), channel(2), channel(3)};
}

double fontSize(const LaidOutNode& node) {
  const std::string label = node.attributes.value("font", std::string());
  const auto space = label.rfind(' ');
  return space == std::string::npos ? 0 : std::atof(label.c_str() + space + 1);
}

void collect(const LaidOutNode& node, double opacity, bool inDegrees, std::vector<Mark>& out) {
  opacity *= node.opacity;
  inDegrees = inDegrees || node.type == "Degrees";
  if (node.type == "text" || node.type == "symbol") {
    gfx::RGBA ink = parseHex(node.attributes.value("color", std::string()));
    ink.alpha *= opacity;
    const bool text = node.type == "text";
    const double target = !text || inDegrees || fontSize(node) >= 24 ? 3.0 : 4.5;
    const std::string what = text ? node.attributes.value("text", std::string())
                                  : "symbol:" + node.attributes.value("symbol", std::string());
    if (ink.alpha > 0 && node.frame.width > 0 && node.frame.height > 0) out.push_back({what, node.frame, ink, target});
  }
  for (const auto& child : node.children) collect(child, opacity, inDegrees, out);
}

LaidOutNode withoutMarks(const LaidOutNode& node) {
  LaidOutNode copy = node;
  if (copy.type == "text" || copy.type == "symbol") copy.draw = nullptr;
  for (auto& child : copy.children) child = withoutMarks(child);
  return copy;
}

// The colours behind a node, each once, with the number of pixels showing
// it: a sky has far fewer colours under a line of text than pixels, and
// each colour costs a contrast ratio at every step of the search.
struct Samples {
  std::vector<Pixel> colours;
  std::vector<std::size_t> counts;
  std::size_t total = 0;
};

// The widget as drawn behind its texts and symbols, at one pixel a point,
// in the thread's scratch memory: it is measured for every entry and
// dropped, and read where it was drawn.
class Behind {
 public:
  Behind(const RenderedWidget& widget, bool withShades) : canvas_(widget.size, 1, gfx::Canvas::Memory::scratch) {
    RenderedWidget bare = widget;
    bare.root = withoutMarks(widget.root);
    if (!withShades) bare.shades.clear();
    gfx::GraphicsContext ctx = canvas_.context();
    bare.draw(ctx);
    pixels_ = canvas_.pixels();
  }

  // The same over `background` drawn `factor` pixels a point, each block of
  // factor × factor pixels averaged into one; the content shapes are drawn
  // over it here.
  Behind(const RenderedWidget& widget, const gfx::Canvas::Pixels& background, int factor)
      : canvas_(widget.size, 1, gfx::Canvas::Memory::scratch) {
    canvas_.changePixels([&](unsigned char* data, int width, int height, int stride) {
      for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
        int x = 0;
        if (factor == 2 && 2 * y + 1 < background.height)
          x = halve(background, y, std::min(width, background.width / 2), out);
        for (; x < width; ++x) out[x] = average(background, x * factor, y * factor, factor);
      }
    });
    RenderedWidget bare = widget;
    bare.root = withoutMarks(widget.root);
    bare.shades.clear();
    bare.background.reset();
    gfx::GraphicsContext ctx = canvas_.context();
    bare.draw(ctx);
    pixels_ = canvas_.pixels();
  }

  // The opaque pixels whose centres lie in `frame`.
  Samples under(const gfx::Rect& frame) const {
    const int width = pixels_.width, height = pixels_.height;
    const int x0 = std::max(0, int(std::ceil(frame.x - 0.5))), x1 = std::min(width, int(std::ceil(frame.maxX() - 0.5)));
    const int y0 = std::max(0, int(std::ceil(frame.y - 0.5))),
              y1 = std::min(height, int(std::ceil(frame.maxY() - 0.5)));
    std::vector<std::uint32_t> words;
    for (int y = y0; y < y1; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(pixels_.data + std::ptrdiff_t(y) * pixels_.stride);
      for (int x = x0; x < x1; ++x)
        if (row[x] >> 24) words.push_back(row[x]);
    }
    std::sort(words.begin(), words.end());
    Samples out;
    out.total = words.size();
    for (std::size_t i = 0; i < words.size();) {
      std::size_t j = i;
      while (j < words.size() && words[j] == words[i]) ++j;
      // Premultiplied native-endian ARGB, unpremultiplied as 8-bit channels.
      const std::uint32_t p = words[i];
      const double a = (p >> 24) / 255.0;
      out.colours.push_back({((p >> 16) & 0xff) / 255.0 / a, ((p >> 8) & 0xff) / 255.0 / a, (p & 0xff) / 255.0 / a});
      out.counts.push_back(j - i);
      i = j;
    }
    return out;
  }

 private:
  // Output row `y` from rows 2y and 2y + 1 of `from`, its first `count`
  // pixels, as average() makes them: the channels summed two at a time in
  // the spare bits of a 64-bit word. Returns `count`.
  static int halve(const gfx::Canvas::Pixels& from, int y, int count, std::uint32_t* out) {
    const auto* a = reinterpret_cast<const std::uint32_t*>(from.data + std::ptrdiff_t(2 * y) * from.stride);
    const auto* b = reinterpret_cast<const std::uint32_t*>(from.data + std::ptrdiff_t(2 * y + 1) * from.stride);
    constexpr std::uint64_t lanes = 0x00ff00ff00ff00ffull;  // blue and red, green and alpha apart
    auto spread = [](std::uint32_t p) { return ((std::uint64_t(p) << 24) | p) & lanes; };
    for (int x = 0; x < count; ++x) {
      const std::uint64_t sum =
          spread(a[2 * x]) + spread(a[2 * x + 1]) + spread(b[2 * x]) + spread(b[2 * x + 1]) + 0x0002000200020002ull;
      const std::uint64_t mean = (sum >> 2) & lanes;
      out[x] = std::uint32_t(mean | (mean >> 24));
    }
    return count;
  }

  // The premultiplied channels of the block of `factor` × `factor` pixels
  // from (x0, y0), each the rounded mean; pixels past the edges count as clear.
  static std::uint32_t average(const gfx::Canvas::Pixels& from, int x0, int y0, int factor) {
    std::uint32_t sum[4] = {0, 0, 0, 0};
    for (int y = y0; y < std::min(y0 + factor, from.height); ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(from.data + std::ptrdiff_t(y) * from.stride);
      for (int x = x0; x < std::min(x0 + factor, from.width); ++x)
        for (int c = 0; c < 4; ++c) sum[c] += (row[x] >> (8 * c)) & 0xff;
    }
    const std::uint32_t n = std::uint32_t(factor * factor);
    std::uint32_t word = 0;
    for (int c = 0; c < 4; ++c) word |= ((sum[c] + n / 2) / n) << (8 * c);
    return word;
  }

  gfx::Canvas canvas_;
  gfx::Canvas::Pixels pixels_{};
};

// The contrast all but the lightest `ignoredShare` of the pixels reach,
// with the sky darkened by black at `shade` first (blended in sRGB, as drawn).
double lowContrast(const Mark& mark, const Samples& samples, double shade) {
  if (samples.total == 0) return 21;
  std::vector<std::pair<double, std::size_t>> ratios;
  ratios.reserve(samples.colours.size());
  const double a = mark.ink.alpha;
  for (std::size_t i = 0; i < samples.colours.size(); ++i) {
    const Pixel& p = samples.colours[i];
    const Pixel sky{p.r * (1 - shade), p.g * (1 - shade), p.b * (1 - shade)};
    const gfx::RGBA ink{mark.ink.red * a + sky.r * (1 - a), mark.ink.green * a + sky.g * (1 - a),
                        mark.ink.blue * a + sky.b * (1 - a), 1};
    ratios.emplace_back(contrast::ratio(ink, {sky.r, sky.g, sky.b, 1}), samples.counts[i]);
  }
  // The ratio at place k of all the pixels' ratios in order.
  const auto k = std::size_t(double(samples.total) * ignoredShare);
  std::sort(ratios.begin(), ratios.end());
  std::size_t seen = 0;
  for (const auto& [value, count] : ratios) {
    seen += count;
    if (seen > k) return value;
  }
  return ratios.back().first;
}

// The lightest shade that lifts the mark to its target (with headroom), or
// the strongest one when none does.
double shadeFor(const Mark& mark, const Samples& pixels) {
  const double goal = mark.target * headroom;
  if (lowContrast(mark, pixels, 0) >= goal) return 0;
  if (lowContrast(mark, pixels, strongestShade) < goal) return strongestShade;
  double lo = 0, hi = strongestShade;
  for (int i = 0; i < 12; ++i) {
    const double mid = (lo + hi) / 2;
    (lowContrast(mark, pixels, mid) >= goal ? hi : lo) = mid;
  }
  return std::ceil(hi * 100) / 100;
}

}  // namespace

nlohmann::ordered_json ContrastShade::json() const {
  auto r = [](double v) { return std::round(v * 1000) / 1000; };
  return {{"for", forNode},
          {"frame", {r(rect.x), r(rect.y), r(rect.width), r(rect.height)}},
          {"feather", r(feather)},
          {"opacity", r(opacity)}};
}

void ContrastShade::draw(gfx::GraphicsContext& ctx) const { drawShades(ctx, {*this}); }

namespace {

// How much of a shade's strength shows at `t` along one side of its box
// (0 and 1 are the ends): none at the ends, all of it `feather` points in,
// eased in between (smoothstep at each quarter, straight between them). The
// position goes in the 512 steps a gradient table has, so the shade keeps
// the look it had as a gradient fill.
double fade(double t, double length, double feather) {
  if (!(t >= 0 && t <= 1)) return 0;
  const double f = length > 0 ? std::min(0.5, feather / length) : 0;
  if (!(f > 0)) return 1;
  t = std::round(t * 511) / 511;
  const double u = std::min(t, 1 - t) / f;
  if (u >= 1) return 1;
  auto smooth = [](double x) { return x * x * (3 - 2 * x); };
  const double q = u * 4, step = std::floor(q);
  return smooth(step / 4) + (smooth((step + 1) / 4) - smooth(step / 4)) * (q - step);
}

gfx::Rect outerRect(const ContrastShade& s) {
  return {s.rect.x - s.feather, s.rect.y - s.feather, s.rect.width + 2 * s.feather, s.rect.height + 2 * s.feather};
}

}  // namespace

void drawShades(gfx::GraphicsContext& ctx, const std::vector<ContrastShade>& shades) {
  std::vector<ContrastShade> shown;
  for (const auto& s : shades)
    if (s.opacity > 0 && s.rect.width + 2 * s.feather > 0 && s.rect.height + 2 * s.feather > 0) shown.push_back(s);
  if (shown.empty()) return;
  gfx::Rect all = outerRect(shown.front());
  for (const auto& s : shown) {
    const gfx::Rect r = outerRect(s);
    const double x = std::min(all.x, r.x), y = std::min(all.y, r.y);
    all = {x, y, std::max(all.maxX(), r.maxX()) - x, std::max(all.maxY(), r.maxY()) - y};
  }
  // Black at the strongest shade over each point, drawn as one picture of
  // the device's pixels: neighbouring shades meet without darkening twice.
  // Over the opaque sky this is the sky multiplied by the darkest of the
  // shades drawn on white. Made pixel by pixel here, as layers (three for
  // each shade, blended in modes the rasteriser has no fast paths for) they
  // were most of what drawing the content cost.
  const gfx::AffineTransform& m = ctx.transform();
  const bool upright = m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
  const double any = std::clamp(std::sqrt(std::abs(m.a * m.d - m.b * m.c)), 1.0, 4.0);
  const double sx = upright ? m.a : any, sy = upright ? m.d : any;
  // Upright, the picture starts on a device pixel, so its pixels are the device's.
  const double left = upright ? (std::floor(all.x * sx + m.tx) - m.tx) / sx : all.x;
  const double top = upright ? (std::floor(all.y * sy + m.ty) - m.ty) / sy : all.y;
  const int w = int(std::ceil((all.maxX() - left) * sx)), h = int(std::ceil((all.maxY() - top) * sy));
  if (w <= 0 || h <= 0) return;
  // Each point's alpha in 8 bits: rounding keeps the order of strengths,
  // so the strongest shade's alpha is the largest of the shades' alphas.
  std::vector<std::uint8_t> alpha(std::size_t(w) * std::size_t(h), 0);
  auto level = [](float strength) { return std::uint8_t(std::lround(std::clamp(strength, 0.0f, 1.0f) * 255)); };
  std::vector<float> across;
  for (const auto& s : shown) {
    const gfx::Rect r = outerRect(s);
    const int x0 = std::max(0, int(std::floor((r.x - left) * sx))),
              x1 = std::min(w, int(std::ceil((r.maxX() - left) * sx)));
    const int y0 = std::max(0, int(std::floor((r.y - top) * sy))),
              y1 = std::min(h, int(std::ceil((r.maxY() - top) * sy)));
    across.resize(std::size_t(std::max(0, x1 - x0)));
    for (int x = x0; x < x1; ++x)
      across[std::size_t(x - x0)] =
          float(s.opacity * fade((left + (x + 0.5) / sx - r.x) / r.width, r.width, s.feather));
    for (int y = y0; y < y1; ++y) {
      const double v = fade((top + (y + 0.5) / sy - r.y) / r.height, r.height, s.feather);
      if (!(v > 0)) continue;
      std::uint8_t* row = &alpha[std::size_t(y) * std::size_t(w)];
      for (int x = x0; x < x1; ++x) row[x] = std::max(row[x], level(float(across[std::size_t(x - x0)] * v)));
    }
  }
  ctx.draw(gfx::Image::fromAlpha(w, h, alpha, sx), {left, top, w / sx, h / sy});
}

namespace contrast {

double ratio(const gfx::RGBA& a, const gfx::RGBA& b) {
  const double la = luminance(a.red, a.green, a.blue), lb = luminance(b.red, b.green, b.blue);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<Measurement> measure(const RenderedWidget& widget) {
  std::vector<Mark> marks;
  collect(widget.root, 1, false, marks);
  if (marks.empty()) return {};
  const Behind plain(widget, false), shaded(widget, true);
  std::vector<Measurement> out;
  for (const auto& mark : marks) {
    Measurement m{mark.what, mark.frame, mark.target};
    m.before = lowContrast(mark, plain.under(mark.frame), 0);
    m.after = lowContrast(mark, shaded.under(mark.frame), 0);
    for (const auto& s : widget.shades)
      if (s.forNode == mark.what && s.rect.x <= mark.frame.x && s.rect.y <= mark.frame.y) m.shade = s.opacity;
    out.push_back(std::move(m));
  }
  return out;
}

namespace {

std::vector<ContrastShade> shadesOver(const std::vector<Mark>& marks, const Behind& sky) {
  std::vector<ContrastShade> out;
  for (const auto& mark : marks) {
    const double shade = shadeFor(mark, sky.under(mark.frame));
    if (shade <= 0) continue;
    const gfx::Rect& f = mark.frame;
    // The full shade covers the node's frame; the fade lies outside it, over
    // about two line heights, so that neighbouring shades melt into one soft
    // patch instead of showing as boxes.
    const gfx::Rect rect{f.x - 1, f.y, f.width + 2, f.height};
    out.push_back({mark.what, rect, std::clamp(f.height * 2.0, 10.0, 24.0), shade});
  }
  return out;
}

}  // namespace

std::vector<ContrastShade> shadesFor(const RenderedWidget& widget) {
  std::vector<Mark> marks;
  collect(widget.root, 1, false, marks);
  if (marks.empty()) return {};
  return shadesOver(marks, Behind(widget, false));
}

std::vector<ContrastShade> shadesFor(const RenderedWidget& widget, const gfx::Canvas::Pixels& background,
                                     double scale) {
  std::vector<Mark> marks;
  collect(widget.root, 1, false, marks);
  if (marks.empty()) return {};
  const int factor = int(std::lround(scale));
  // Only whole blocks of pixels average into the picture measured at one
  // pixel a point; at any other scale the background is drawn again.
  if (factor < 1 || std::abs(scale - factor) > 1e-9 || background.width != int(std::ceil(widget.size.width * scale)) ||
      background.height != int(std::ceil(widget.size.height * scale)))
    return shadesFor(widget);
  return shadesOver(marks, Behind(widget, background, factor));
}

}  // namespace contrast
}  // namespace brisel::ui
