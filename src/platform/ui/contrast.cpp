#include "platform/ui/contrast.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/graphics/image.hpp"
#include "platform/graphics/render.hpp"
#include "platform/ui/render.hpp"

namespace brisel::ui {
namespace {

// Beyond this a halo turns into a dark smudge around the words; a band
// across the widget carries the rest.
constexpr double haloLimit = 0.6;
// The most the layer darkens anywhere.
constexpr double strongest = 0.85;
// The layer aims a little above the target, so that rounding in the
// picture never leaves a text just under it.
constexpr double headroom = 1.1;
// The share of the pixels behind a node that may stay under the target:
// stars and sparkles are small, light and no reason to darken.
constexpr double ignoredShare = 0.1;
// The halo, in the picture at one pixel a point: the ink grown by a point,
// then blurred by a box two points each way, twice (close to a Gaussian of
// two points, reaching four beyond the grown ink), its middle raised so that
// a line of text sits in an even darkening rather than in a ripple of one.
constexpr int spreadBy = 1, blurRadius = 2, blurPasses = 2;
constexpr float haloGain = 2.5f;
// How far a halo reaches beyond its node's frame (the ink may overhang it
// by a point), in points.
constexpr int haloReach = 1 + spreadBy + blurRadius * blurPasses;
// The ink's share of a pixel (of the node's full alpha) from which the
// pixel counts as behind the glyphs, and from which it seeds the halo.
constexpr double behindInk = 0.4;
constexpr double seedsHalo = 0.25;

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double encoded(double l) { return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055; }
double luminance(double r, double g, double b) { return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b); }

// Linear light in 4096 steps of the encoded value: a picture has 8-bit
// channels, and one pixel's worth of error is far below what a ratio shows.
constexpr int steps = 4096;
const std::array<float, steps>& linearTable() {
  static const std::array<float, steps> table = [] {
    std::array<float, steps> t{};
    for (int i = 0; i < steps; ++i) t[std::size_t(i)] = float(linear(double(i) / (steps - 1)));
    return t;
  }();
  return table;
}

struct Pixel {
  double r, g, b;
};

double fastLuminance(const Pixel& p) {
  const auto& t = linearTable();
  auto at = [&](double c) { return t[std::size_t(std::clamp(c, 0.0, 1.0) * (steps - 1) + 0.5)]; };
  return 0.2126 * at(p.r) + 0.7152 * at(p.g) + 0.0722 * at(p.b);
}

double ratioOf(double la, double lb) { return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05); }

// A text or symbol to measure: its ink, where it lies and the pixels behind
// its glyphs in the picture at one pixel a point.
struct Mark {
  std::string what;
  gfx::Rect frame;
  gfx::RGBA ink;  // alpha includes the opacity of its ancestors
  double target;
  std::vector<int> behind;     // pixel indices
  std::vector<Pixel> colours;  // the sky at each, where the widget is not clear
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

bool isMark(const LaidOutNode& node) { return node.type == "text" || node.type == "symbol"; }

void collect(const LaidOutNode& node, double opacity, bool inDegrees, std::vector<Mark>& out) {
  opacity *= node.opacity;
  inDegrees = inDegrees || node.type == "Degrees";
  if (isMark(node)) {
    gfx::RGBA ink = parseHex(node.attributes.value("color", std::string()));
    ink.alpha *= opacity;
    const bool text = node.type == "text";
    const double target = !text || inDegrees || fontSize(node) >= 24 ? 3.0 : 4.5;
    const std::string what = text ? node.attributes.value("text", std::string())
                                  : "symbol:" + node.attributes.value("symbol", std::string());
    if (ink.alpha > 0 && node.frame.width > 0 && node.frame.height > 0)
      out.push_back({what, node.frame, ink, target, {}, {}});
  }
  for (const auto& child : node.children) collect(child, opacity, inDegrees, out);
}

std::vector<Mark> marksOf(const RenderedWidget& widget) {
  std::vector<Mark> marks;
  collect(widget.root, 1, false, marks);
  return marks;
}

// The tree with only its texts and symbols drawn (`marks`), or with all but
// them: only what drawing needs, as copying whole nodes (attributes, input)
// would cost more than drawing them.
LaidOutNode keeping(const LaidOutNode& node, bool marks) {
  LaidOutNode copy;
  copy.type = node.type;
  copy.frame = node.frame;
  if (isMark(node) == marks) copy.draw = node.draw;
  copy.opacity = node.opacity;
  copy.rotation = node.rotation;
  copy.clip = node.clip;
  if (!marks) copy.shadow = node.shadow;
  copy.children.reserve(node.children.size());
  for (const auto& child : node.children) copy.children.push_back(keeping(child, marks));
  return copy;
}

// The widget drawn without its texts and symbols, and without its
// background when `withBackground` is false.
RenderedWidget bareOf(const RenderedWidget& widget, bool withBackground, bool withLayer) {
  RenderedWidget bare;
  bare.environment = widget.environment;
  bare.size = widget.size;
  bare.root = keeping(widget.root, false);
  if (withBackground) bare.background = widget.background;
  if (withLayer) bare.legibility = widget.legibility;
  return bare;
}

// The widget at one pixel a point, in the thread's scratch memory: the ink
// of its texts and symbols alone, then what is drawn behind them. Measured
// for every entry and dropped.
class Picture {
 public:
  // Drawn afresh, with or without the widget's darkening layer.
  Picture(const RenderedWidget& widget, bool withLayer) : canvas_(widget.size, 1, gfx::Canvas::Memory::scratch) {
    drawInk(widget);
    const RenderedWidget bare = bareOf(widget, true, withLayer);
    gfx::GraphicsContext ctx = canvas_.context();
    bare.draw(ctx);
    pixels_ = canvas_.pixels();
  }

  // The same over `background` drawn `factor` pixels a point. Only the sky
  // behind the glyphs is ever read, a small share of the picture: the
  // content shapes are drawn here on their own, and each pixel read is the
  // mean of its block of factor × factor background pixels with the shapes
  // over it, as drawing them over the averaged sky would make it.
  Picture(const RenderedWidget& widget, const gfx::Canvas::Pixels& background, int factor)
      : canvas_(widget.size, 1, gfx::Canvas::Memory::scratch), background_(background), factor_(factor) {
    drawInk(widget);
    const RenderedWidget bare = bareOf(widget, false, false);
    gfx::GraphicsContext ctx = canvas_.context();
    bare.draw(ctx);
    pixels_ = canvas_.pixels();
  }

  int width() const { return pixels_.width; }
  int height() const { return pixels_.height; }
  std::uint8_t ink(int i) const { return ink_[std::size_t(i)]; }

  // The colour at pixel `i`, or nothing where the widget is clear.
  bool sky(int i, Pixel& out) const {
    const int x = i % pixels_.width, y = i / pixels_.width;
    std::uint32_t p = reinterpret_cast<const std::uint32_t*>(pixels_.data + std::ptrdiff_t(y) * pixels_.stride)[x];
    if (background_.data) p = over(p, average(background_, x * factor_, y * factor_, factor_));
    const std::uint32_t a = p >> 24;
    if (a == 0) return false;
    // Premultiplied native-endian ARGB.
    const double scale = 1 / (255.0 * (a / 255.0));
    out = {((p >> 16) & 0xff) * scale, ((p >> 8) & 0xff) * scale, (p & 0xff) * scale};
    return true;
  }

  // The pixels behind the mark's glyphs: those of its frame (and a point
  // around it, where ink overhangs) that its ink covers well; the whole
  // frame where it covers none so well (a hairline).
  void findBehind(Mark& mark) const {
    const int w = width(), h = height();
    const double least = behindInk * 255 * std::min(1.0, mark.ink.alpha);
    auto range = [](double from, double to, int limit) {
      return std::pair{std::clamp(int(std::ceil(from - 0.5)), 0, limit),
                       std::clamp(int(std::ceil(to - 0.5)), 0, limit)};
    };
    const auto [x0, x1] = range(mark.frame.x - 1, mark.frame.maxX() + 1, w);
    const auto [y0, y1] = range(mark.frame.y - 1, mark.frame.maxY() + 1, h);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (ink_[std::size_t(y * w + x)] >= least) mark.behind.push_back(y * w + x);
    if (!mark.behind.empty()) return;
    const auto [fx0, fx1] = range(mark.frame.x, mark.frame.maxX(), w);
    const auto [fy0, fy1] = range(mark.frame.y, mark.frame.maxY(), h);
    for (int y = fy0; y < fy1; ++y)
      for (int x = fx0; x < fx1; ++x) mark.behind.push_back(y * w + x);
  }

  // The sky at each of the pixels behind the mark's glyphs.
  std::vector<Pixel> colours(const Mark& mark) const {
    std::vector<Pixel> out;
    out.reserve(mark.behind.size());
    Pixel p;
    for (int i : mark.behind)
      if (sky(i, p)) out.push_back(p);
    return out;
  }

 private:
  void drawInk(const RenderedWidget& widget) {
    {
      gfx::GraphicsContext ctx = canvas_.context();
      ui::draw(keeping(widget.root, true), ctx);
    }
    const gfx::Canvas::Pixels p = canvas_.pixels();
    ink_.resize(std::size_t(p.width) * std::size_t(p.height));
    for (int y = 0; y < p.height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(p.data + std::ptrdiff_t(y) * p.stride);
      for (int x = 0; x < p.width; ++x) ink_[std::size_t(y * p.width + x)] = std::uint8_t(row[x] >> 24);
    }
    canvas_.clear();
  }

  // Premultiplied `top` over `under`, each channel rounded as the
  // rasteriser rounds it.
  static std::uint32_t over(std::uint32_t top, std::uint32_t under) {
    const std::uint32_t keep = 255 - (top >> 24);
    std::uint32_t word = 0;
    for (int c = 0; c < 32; c += 8) {
      const std::uint32_t t = ((under >> c) & 0xff) * keep + 0x80;
      word |= std::min<std::uint32_t>(255, ((top >> c) & 0xff) + ((t + (t >> 8)) >> 8)) << c;
    }
    return word;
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
  gfx::Canvas::Pixels background_{};  // no data: the sky is in pixels_
  int factor_ = 1;
  std::vector<std::uint8_t> ink_;
};

// The value at place `share` of `values` in ascending order (0: the least).
double place(std::vector<double>& values, double share) {
  if (values.empty()) return 0;
  const auto k = std::min(values.size() - 1, std::size_t(double(values.size()) * share));
  std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(k), values.end());
  return values[k];
}

// The contrast all but the lightest `ignoredShare` of the pixels behind the
// mark's glyphs reach over `sky`, darkened by black at `darken` first
// (blended in sRGB, as drawn).
double lowContrast(const Mark& mark, const std::vector<Pixel>& sky, double darken = 0) {
  std::vector<double> ratios;
  ratios.reserve(sky.size());
  const double a = mark.ink.alpha, keep = 1 - darken;
  for (const Pixel& p : sky) {
    const Pixel under{p.r * keep, p.g * keep, p.b * keep};
    const Pixel text{mark.ink.red * a + under.r * (1 - a), mark.ink.green * a + under.g * (1 - a),
                     mark.ink.blue * a + under.b * (1 - a)};
    ratios.push_back(ratioOf(fastLuminance(text), fastLuminance(under)));
  }
  return ratios.empty() ? 21 : place(ratios, ignoredShare);
}

// The luminance all but the lightest `ignoredShare` of `sky` stay under,
// darkened by black at `darken`.
double brightSky(const std::vector<Pixel>& sky, double darken) {
  std::vector<double> values;
  values.reserve(sky.size());
  for (const Pixel& p : sky)
    values.push_back(fastLuminance({p.r * (1 - darken), p.g * (1 - darken), p.b * (1 - darken)}));
  return place(values, 1 - ignoredShare);
}

// The darkening the mark needs (with headroom), 0 for none: the closed form
// on the sky behind its glyphs, checked once on their own colours (a sky is
// seldom grey) and topped up from there the same way.
double neededFor(const Mark& mark, const Picture& picture) {
  const double goal = mark.target * headroom;
  const std::vector<Pixel> sky = picture.colours(mark);
  if (sky.empty() || lowContrast(mark, sky) >= goal) return 0;
  double need = contrast::darkening(brightSky(sky, 0), mark.ink, goal);
  if (need > 0 && need < 1 && lowContrast(mark, sky, need) < goal)
    need = 1 - (1 - need) * (1 - contrast::darkening(brightSky(sky, need), mark.ink, goal));
  if (!(need > 0)) return 0;
  return std::min(strongest, std::ceil(need * 100) / 100);
}

// Adds the mark's halo at `opacity` to `halo` (the picture's pixels), each
// pixel keeping the strongest halo over it.
void addHalo(const Mark& mark, double opacity, const Picture& picture, std::vector<float>& halo,
             std::vector<bool>& rows) {
  const int w = picture.width(), h = picture.height();
  auto edge = [](double v, int limit) { return std::clamp(int(std::floor(v)), 0, limit); };
  const int x0 = edge(mark.frame.x - haloReach, w), x1 = edge(mark.frame.maxX() + haloReach + 1, w);
  const int y0 = edge(mark.frame.y - haloReach, h), y1 = edge(mark.frame.maxY() + haloReach + 1, h);
  const int rw = x1 - x0, rh = y1 - y0;
  if (rw <= 0 || rh <= 0) return;
  // The seed: the mark's own ink, from a quarter of its full alpha, within
  // a point of its frame (a neighbour's ink is not its to lift).
  std::vector<float> grown(std::size_t(rw) * std::size_t(rh), 0);
  const double least = seedsHalo * 255 * std::min(1.0, mark.ink.alpha);
  const int ix0 = edge(mark.frame.x - 1, w), ix1 = edge(mark.frame.maxX() + 2, w);
  const int iy0 = edge(mark.frame.y - 1, h), iy1 = edge(mark.frame.maxY() + 2, h);
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x)
      if (picture.ink(y * w + x) >= least) grown[std::size_t((y - y0) * rw + (x - x0))] = 1;
  gfx::mask::spread(grown, rw, rh, spreadBy);
  std::vector<float> soft = grown;
  gfx::mask::blur(soft, rw, rh, blurRadius, blurPasses);
  for (int y = 0; y < rh; ++y) {
    rows[std::size_t(y + y0)] = true;
    float* out = &halo[std::size_t((y + y0) * w + x0)];
    for (int x = 0; x < rw; ++x) {
      const std::size_t i = std::size_t(y * rw + x);
      const float shape = std::max(grown[i], std::min(1.0f, haloGain * soft[i]));
      out[x] = std::max(out[x], float(opacity) * shape);
    }
  }
}

// Adds a band at `opacity` over the rows of `frame` to `band` (one value a
// row), fading out above and below over about a line and a half.
void addBand(const gfx::Rect& frame, double opacity, std::vector<float>& band) {
  const double fade = std::clamp(frame.height * 1.5, 10.0, 24.0);
  for (std::size_t y = 0; y < band.size(); ++y) {
    const double c = double(y) + 0.5;
    const double out = std::max(frame.y - c, c - frame.maxY());
    if (out >= fade) continue;
    const double u = out <= 0 ? 1 : 1 - out / fade;
    band[y] = std::max(band[y], float(opacity * u * u * (3 - 2 * u)));
  }
}

Legibility lift(std::vector<Mark>& marks, const Picture& picture) {
  Legibility out;
  const int w = picture.width(), h = picture.height();
  std::vector<float> halo, band;
  std::vector<bool> rows;  // those with a halo
  for (auto& mark : marks) {
    picture.findBehind(mark);
    const double need = neededFor(mark, picture);
    if (need <= 0) continue;
    if (halo.empty()) {
      halo.assign(std::size_t(w) * std::size_t(h), 0);
      band.assign(std::size_t(h), 0);
      rows.assign(std::size_t(h), false);
    }
    // A band darkens under the halo as a second layer would: together they
    // give what the mark needs.
    const double inHalo = std::min(need, haloLimit);
    const double inBand = need > haloLimit ? 1 - (1 - need) / (1 - haloLimit) : 0;
    out.shades.push_back({mark.what, mark.frame, inHalo, inBand});
    addHalo(mark, inHalo, picture, halo, rows);
    if (inBand > 0) addBand(mark.frame, inBand, band);
  }
  if (out.shades.empty()) return out;
  out.layer = gfx::AlphaMask(w, h, {0, 0, double(w), double(h)});
  for (int y = 0; y < h; ++y) {
    if (!rows[std::size_t(y)] && !(band[std::size_t(y)] > 0)) continue;
    std::uint8_t* row = out.layer.row(y);
    const float* from = &halo[std::size_t(y) * std::size_t(w)];
    const float keep = 1 - band[std::size_t(y)];
    for (int x = 0; x < w; ++x) row[x] = std::uint8_t((1 - (1 - from[x]) * keep) * 255 + 0.5f);
  }
  return out;
}

}  // namespace

nlohmann::ordered_json ContrastShade::json() const {
  auto r = [](double v) { return std::round(v * 1000) / 1000; };
  return {{"for", forNode},
          {"frame", {r(frame.x), r(frame.y), r(frame.width), r(frame.height)}},
          {"halo", r(halo)},
          {"band", band > 0},
          {"bandOpacity", r(band)}};
}

namespace contrast {

double ratio(const gfx::RGBA& a, const gfx::RGBA& b) {
  return ratioOf(luminance(a.red, a.green, a.blue), luminance(b.red, b.green, b.blue));
}

double darkening(double sky, const gfx::RGBA& ink, double target) {
  const double a = std::clamp(ink.alpha, 0.0, 1.0);
  const double full = luminance(ink.red, ink.green, ink.blue);
  // The text's luminance over a grey sky of encoded value `s`, blended as drawn.
  auto text = [&](double s) {
    return luminance(ink.red * a + s * (1 - a), ink.green * a + s * (1 - a), ink.blue * a + s * (1 - a));
  };
  sky = std::clamp(sky, 0.0, 1.0);
  const double grey = encoded(sky);
  if (!(grey > 0) || ratioOf(text(grey), sky) >= target) return 0;
  // Over black the text has the most contrast a darkening can give it.
  // Short of the target even there, ink lighter than the sky takes all the
  // darkening there is; darker ink is better left on the light sky.
  if (ratioOf(text(0), 0) < target) return text(grey) > sky ? 1 : 0;
  // With the text's luminance a share w of the ink's and the rest the
  // sky's, (w·ink + (1 − w)·sky + 0.05) / (sky + 0.05) = target gives the
  // sky's luminance outright. For opaque ink w is 1; for translucent ink
  // it is what the blend gives over the sky found, settling in a few turns.
  double lit = sky;
  for (int turn = 0; turn < 8; ++turn) {
    const double w = std::abs(full - lit) > 1e-9 ? (text(encoded(lit)) - lit) / (full - lit) : a;
    const double next = (w * full + 0.05 - 0.05 * target) / (target - 1 + w);
    if (!(next > 0)) return 1;
    const bool settled = std::abs(next - lit) < 1e-7;
    lit = next;
    if (settled) break;
  }
  // Black at opacity h scales the encoded sky by 1 − h.
  return std::clamp(1 - encoded(lit) / grey, 0.0, 1.0);
}

std::vector<Measurement> measure(const RenderedWidget& widget) {
  std::vector<Mark> marks = marksOf(widget);
  if (marks.empty()) return {};
  const Picture plain(widget, false), lifted(widget, true);
  std::vector<Measurement> out;
  for (auto& mark : marks) {
    plain.findBehind(mark);
    Measurement m{mark.what, mark.frame, mark.target};
    m.before = lowContrast(mark, plain.colours(mark));
    m.after = lowContrast(mark, lifted.colours(mark));
    for (const auto& s : widget.shades)
      if (s.forNode == mark.what && s.frame == mark.frame) m.halo = s.halo, m.band = s.band;
    out.push_back(std::move(m));
  }
  return out;
}

Legibility legibilityFor(const RenderedWidget& widget) {
  std::vector<Mark> marks = marksOf(widget);
  if (marks.empty()) return {};
  return lift(marks, Picture(widget, false));
}

Legibility legibilityFor(const RenderedWidget& widget, const gfx::Canvas::Pixels& background, double scale) {
  std::vector<Mark> marks = marksOf(widget);
  if (marks.empty()) return {};
  const int factor = int(std::lround(scale));
  // Only whole blocks of pixels average into the picture measured at one
  // pixel a point; at any other scale the background is drawn again.
  if (factor < 1 || std::abs(scale - factor) > 1e-9 || background.width != int(std::ceil(widget.size.width * scale)) ||
      background.height != int(std::ceil(widget.size.height * scale)))
    return legibilityFor(widget);
  return lift(marks, Picture(widget, background, factor));
}

}  // namespace contrast
}  // namespace brisel::ui
