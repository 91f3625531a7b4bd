#include "platform/ui/contrast.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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
    const std::string what =
        text ? node.attributes.value("text", std::string()) : "symbol:" + node.attributes.value("symbol", std::string());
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

// The widget as drawn behind its texts and symbols, at one pixel a point.
struct Behind {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;

  // The opaque pixels whose centres lie in `frame`.
  std::vector<Pixel> under(const gfx::Rect& frame) const {
    std::vector<Pixel> out;
    const int x0 = std::max(0, int(std::ceil(frame.x - 0.5))), x1 = std::min(width, int(std::ceil(frame.maxX() - 0.5)));
    const int y0 = std::max(0, int(std::ceil(frame.y - 0.5))), y1 = std::min(height, int(std::ceil(frame.maxY() - 0.5)));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
        if (p[3] == 0) continue;
        const double a = p[3] / 255.0;
        out.push_back({p[0] / 255.0 / a, p[1] / 255.0 / a, p[2] / 255.0 / a});
      }
    return out;
  }
};

Behind behind(const RenderedWidget& widget, bool withShades) {
  RenderedWidget bare = widget;
  bare.root = withoutMarks(widget.root);
  if (!withShades) bare.shades.clear();
  const gfx::Image image = bare.image(1);
  return {image.pixelWidth(), image.pixelHeight(), image.rgbaBytes()};
}

// The contrast all but the lightest `ignoredShare` of the pixels reach,
// with the sky darkened by black at `shade` first (blended in sRGB, as drawn).
double lowContrast(const Mark& mark, const std::vector<Pixel>& pixels, double shade) {
  if (pixels.empty()) return 21;
  std::vector<double> ratios;
  ratios.reserve(pixels.size());
  const double a = mark.ink.alpha;
  for (const auto& p : pixels) {
    const Pixel sky{p.r * (1 - shade), p.g * (1 - shade), p.b * (1 - shade)};
    const gfx::RGBA ink{mark.ink.red * a + sky.r * (1 - a), mark.ink.green * a + sky.g * (1 - a),
                        mark.ink.blue * a + sky.b * (1 - a), 1};
    ratios.push_back(contrast::ratio(ink, {sky.r, sky.g, sky.b, 1}));
  }
  const auto k = std::size_t(double(ratios.size()) * ignoredShare);
  std::nth_element(ratios.begin(), ratios.begin() + std::ptrdiff_t(k), ratios.end());
  return ratios[k];
}

// The lightest shade that lifts the mark to its target (with headroom), or
// the strongest one when none does.
double shadeFor(const Mark& mark, const std::vector<Pixel>& pixels) {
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

void ContrastShade::draw(gfx::GraphicsContext& ctx) const {
  if (!(opacity > 0)) return;
  const gfx::Rect outer{rect.x - feather, rect.y - feather, rect.width + 2 * feather, rect.height + 2 * feather};
  // Black that fades to nothing over the feather along one axis, eased at
  // both ends (smoothstep) so that the shade has no visible edge.
  auto ramp = [this](double length, double inside, double outside) {
    const double f = std::min(0.5, feather / length);
    std::vector<gfx::GradientStop> stops;
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      const double s = t * t * (3 - 2 * t);
      stops.push_back({gfx::Color::black(outside + (inside - outside) * s), f * t});
    }
    for (double t : {1.0, 0.75, 0.5, 0.25, 0.0}) {
      const double s = t * t * (3 - 2 * t);
      stops.push_back({gfx::Color::black(outside + (inside - outside) * s), 1 - f * t});
    }
    return gfx::Gradient(std::move(stops));
  };
  gfx::GraphicsContext g = ctx;
  g.setOpacity(ctx.opacity() * opacity);
  // Clipped to where it draws, so its layer is only as large as the shade.
  g.clip(gfx::Path::rect(outer));
  // One soft box from two ramps: the horizontal one drawn, the vertical one
  // erasing its edges, so the corners fade in both directions without seams.
  g.drawLayer([&](gfx::GraphicsContext& layer) {
    const auto box = gfx::Path::rect(outer);
    layer.fill(box, gfx::Shading::linear(ramp(outer.width, 1, 0), {outer.x, 0}, {outer.maxX(), 0}));
    gfx::GraphicsContext cut = layer;
    cut.setBlendMode(gfx::BlendMode::destinationOut);
    cut.fill(box, gfx::Shading::linear(ramp(outer.height, 0, 1), {0, outer.y}, {0, outer.maxY()}));
  });
}

void drawShades(gfx::GraphicsContext& ctx, const std::vector<ContrastShade>& shades) {
  if (shades.empty()) return;
  auto outer = [](const ContrastShade& s) {
    return gfx::Rect{s.rect.x - s.feather, s.rect.y - s.feather, s.rect.width + 2 * s.feather,
                     s.rect.height + 2 * s.feather};
  };
  gfx::Rect all = outer(shades.front());
  for (const auto& s : shades) {
    const gfx::Rect r = outer(s);
    const double x = std::min(all.x, r.x), y = std::min(all.y, r.y);
    all = {x, y, std::max(all.maxX(), r.maxX()) - x, std::max(all.maxY(), r.maxY()) - y};
  }
  // White darkened by each shade, the darkest kept at every point, then
  // multiplied into what lies below: the same as the strongest shade alone.
  // Every layer is clipped to what it covers: a layer as large as the
  // widget for each shade made a render spend most of its time clearing and
  // compositing empty pixels.
  gfx::GraphicsContext g = ctx;
  g.setBlendMode(gfx::BlendMode::multiply);
  g.clip(gfx::Path::rect(all));
  g.drawLayer([&](gfx::GraphicsContext& layer) {
    layer.fill(gfx::Path::rect(all), gfx::Color::white());
    for (const auto& s : shades) {
      gfx::GraphicsContext darker = layer;
      darker.clip(gfx::Path::rect(outer(s)));
      darker.setBlendMode(gfx::BlendMode::darken);
      darker.drawLayer([&](gfx::GraphicsContext& one) {
        one.fill(gfx::Path::rect(outer(s)), gfx::Color::white());
        s.draw(one);
      });
    }
  });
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
  const Behind plain = behind(widget, false), shaded = behind(widget, true);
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

std::vector<ContrastShade> shadesFor(const RenderedWidget& widget) {
  std::vector<Mark> marks;
  collect(widget.root, 1, false, marks);
  if (marks.empty()) return {};
  const Behind sky = behind(widget, false);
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

}  // namespace contrast
}  // namespace brisel::ui
