#include "platform/ui/symbols/symbols.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace brisel::ui::symbols {
namespace {

constexpr double pi = 3.14159265358979323846;
// Design grid: every symbol is drawn 24 units high.
constexpr double gridHeight = 24;
// The gap cut around primary shapes where they cross secondary ones.
constexpr double gap = 1.4;

class Builder {
 public:
  explicit Builder(double width) { symbol_.width = width; }
  Symbol done() { return symbol_; }

  // Filled shapes.
  Builder& circle(Layer layer, double cx, double cy, double r) {
    Shape s{layer, {}, true, 0};
    addCircle(s.path, cx, cy, r);
    symbol_.shapes.push_back(std::move(s));
    return *this;
  }
  Builder& polygon(Layer layer, std::vector<gfx::Point> points, double rounding = 1.2) {
    Shape s{layer, {}, true, rounding};
    s.path.move(points.at(0));
    for (std::size_t i = 1; i < points.size(); ++i) s.path.addLine(points[i]);
    s.path.closeSubpath();
    symbol_.shapes.push_back(std::move(s));
    return *this;
  }
  // A cloud in a box `w` wide whose top-left corner is (x, y); 0.7 × w high.
  Builder& cloud(Layer layer, double x, double y, double w) {
    Shape s{layer, {}, true, 0};
    double k = w / 20;
    auto cx = [&](double v) { return x + v * k; };
    auto cy = [&](double v) { return y + v * k; };
    // A pill for the flat base and three bumps; all wound the same way, so
    // the non-zero fill makes one silhouette.
    double top = 6.6, bottom = 14, r = (bottom - top) / 2;
    s.path.move({cx(r), cy(top)});
    s.path.addLine({cx(20 - r), cy(top)});
    s.path.addArc({cx(20 - r), cy(top + r)}, r * k, -pi / 2, pi / 2);
    s.path.addLine({cx(r), cy(bottom)});
    s.path.addArc({cx(r), cy(top + r)}, r * k, pi / 2, 3 * pi / 2);
    s.path.closeSubpath();
    addCircle(s.path, cx(6.0), cy(8.6), 4.6 * k);
    addCircle(s.path, cx(11.6), cy(6.2), 6.2 * k);
    addCircle(s.path, cx(16.0), cy(9.8), 4.2 * k);
    symbol_.shapes.push_back(std::move(s));
    return *this;
  }
  // The part of circle (x1, y1, r1) outside circle (x2, y2, r2).
  Builder& crescent(Layer layer, double x1, double y1, double r1, double x2, double y2, double r2) {
    Shape s{layer, {}, true, 0};
    double dx = x2 - x1, dy = y2 - y1, d = std::hypot(dx, dy);
    double a = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
    double alpha = std::acos(std::clamp(a / r1, -1.0, 1.0));
    double phi = std::atan2(dy, dx);
    gfx::Point p1{x1 + r1 * std::cos(phi + alpha), y1 + r1 * std::sin(phi + alpha)};
    gfx::Point p2{x1 + r1 * std::cos(phi - alpha), y1 + r1 * std::sin(phi - alpha)};
    s.path.move(p1);
    s.path.addArc({x1, y1}, r1, phi + alpha, phi - alpha + 2 * pi);
    double start = std::atan2(p2.y - y2, p2.x - x2), end = std::atan2(p1.y - y2, p1.x - x2);
    // Back along the cutting circle, on its side that faces the first centre.
    double sweep = std::fmod(end - start + 4 * pi, 2 * pi);
    double mid = start + sweep / 2;
    double facing = phi + pi;
    bool positive = std::cos(mid - facing) > 0;
    s.path.addArc({x2, y2}, r2, start, end,
                  positive ? gfx::ArcDirection::clockwise : gfx::ArcDirection::counterclockwise);
    s.path.closeSubpath();
    symbol_.shapes.push_back(std::move(s));
    return *this;
  }
  // A four-pointed sparkle centred on (x, y) with arms `r` long.
  Builder& sparkle(Layer layer, double x, double y, double r) {
    Shape s{layer, {}, true, 0};
    const gfx::Point tips[4] = {{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}};
    s.path.move(tips[0]);
    for (int i = 0; i < 4; ++i) {
      gfx::Point p0 = tips[i], p1 = tips[(i + 1) % 4];
      s.path.addQuadCurve(p1, {x + (p0.x - x + p1.x - x) * 0.14, y + (p0.y - y + p1.y - y) * 0.14});
    }
    s.path.closeSubpath();
    symbol_.shapes.push_back(std::move(s));
    return *this;
  }

  // Strokes with round caps.
  Builder& line(Layer layer, double x1, double y1, double x2, double y2, double width = 2) {
    Shape s{layer, {}, false, width};
    s.path.move({x1, y1});
    s.path.addLine({x2, y2});
    symbol_.shapes.push_back(std::move(s));
    return *this;
  }
  Builder& path(Layer layer, gfx::Path path, double width = 2) {
    symbol_.shapes.push_back(Shape{layer, std::move(path), false, width});
    return *this;
  }
  // `count` rays a 45° apart starting at `phase`, or evenly round with count 8.
  Builder& rays(Layer layer, double cx, double cy, double inner, double outer, int count, double width = 2,
                double phase = 0) {
    for (int i = 0; i < count; ++i) {
      double t = phase + pi / 4 * i;
      line(layer, cx + inner * std::cos(t), cy + inner * std::sin(t), cx + outer * std::cos(t),
           cy + outer * std::sin(t), width);
    }
    return *this;
  }
  Builder& snowflake(Layer layer, double cx, double cy, double r, double width = 1.5) {
    for (int i = 0; i < 3; ++i) {
      double t = pi / 2 + i * pi / 3;
      line(layer, cx - r * std::cos(t), cy - r * std::sin(t), cx + r * std::cos(t), cy + r * std::sin(t), width);
    }
    return *this;
  }
  // Slanted drops under a cloud: strokes from (x, top) leaning left.
  Builder& drops(Layer layer, std::vector<double> xs, double top, double length, double width = 2) {
    for (double x : xs) line(layer, x, top, x - length * 0.3, top + length, width);
    return *this;
  }

 private:
  static void addCircle(gfx::Path& path, double cx, double cy, double r) {
    path.move({cx + r, cy});
    path.addArc({cx, cy}, r, 0, 2 * pi);
    path.closeSubpath();
  }
  Symbol symbol_;
};

constexpr Layer P = Layer::primary;
constexpr Layer S = Layer::secondary;

// A gust: a straight stroke that ends in a curl, up or down.
gfx::Path gust(double x1, double x2, double y, double r, bool up) {
  gfx::Path p;
  p.move({x1, y});
  p.addLine({x2, y});
  if (up)
    p.addArc({x2, y - r}, r, pi / 2, -0.85 * pi, gfx::ArcDirection::counterclockwise);
  else
    p.addArc({x2, y + r}, r, -pi / 2, 0.85 * pi);
  return p;
}

// An arc of the circle round (cx, cy), as a path of its own.
gfx::Path arc(double cx, double cy, double r, double start, double end) {
  gfx::Path p;
  p.addArc({cx, cy}, r, start, end);
  return p;
}

std::map<std::string, Symbol> buildSet() {
  std::map<std::string, Symbol> set;
  set["sun.max.fill"] = Builder(24).circle(P, 12, 12, 5.2).rays(P, 12, 12, 7.9, 10.6, 8, 2.1).done();
  set["sun.min.fill"] = Builder(24).circle(P, 12, 12, 4.8).rays(P, 12, 12, 7.6, 8.8, 8, 2.1).done();
  set["moon.fill"] = Builder(24).crescent(P, 11.6, 12.6, 8.6, 17.2, 7.6, 7.0).done();
  set["moon.stars.fill"] = Builder(24)
                               .crescent(P, 10.2, 13.6, 8.2, 15.4, 9.0, 6.6)
                               .sparkle(S, 18.6, 4.8, 3.4)
                               .sparkle(S, 21.2, 11.4, 2.3)
                               .done();
  set["cloud.sun.fill"] =
      Builder(27).circle(S, 17.6, 8.6, 4.4).rays(S, 17.6, 8.6, 6.6, 8.5, 5, 1.9, 1.25 * pi).cloud(P, 1, 8.2, 20).done();
  set["cloud.moon.fill"] = Builder(27).crescent(S, 18.2, 7.6, 6.4, 22.4, 3.8, 4.8).cloud(P, 1, 8.2, 20).done();
  set["cloud.fill"] = Builder(24).cloud(P, 2, 5, 20).done();
  set["cloud.fog.fill"] =
      Builder(24).cloud(P, 3, 1.6, 18).line(S, 3.5, 17.8, 20.5, 17.8, 2.1).line(S, 6, 21.6, 18, 21.6, 2.1).done();
  set["wind"] = Builder(24)
                    .path(P, gust(2, 10.5, 8.4, 2.9, true), 2.1)
                    .path(P, gust(2, 17.5, 12.8, 3.4, true), 2.1)
                    .path(S, gust(3.5, 13.5, 17.2, 2.9, false), 2.1)
                    .done();
  set["cloud.drizzle.fill"] = Builder(24)
                                  .cloud(P, 2, 1.2, 20)
                                  .circle(S, 7.2, 18.4, 1.35)
                                  .circle(S, 12.2, 18.4, 1.35)
                                  .circle(S, 17.2, 18.4, 1.35)
                                  .circle(S, 9.4, 22.0, 1.35)
                                  .circle(S, 14.4, 22.0, 1.35)
                                  .done();
  set["cloud.rain.fill"] = Builder(24).cloud(P, 2, 1.2, 20).drops(S, {8, 12.6, 17.2}, 17.6, 4.6).done();
  set["cloud.moon.rain.fill"] = Builder(27)
                                    .crescent(S, 18.6, 6.8, 5.8, 22.4, 3.2, 4.3)
                                    .cloud(P, 1, 4.2, 19)
                                    .drops(S, {6.6, 11, 15.4}, 19.0, 3.9)
                                    .done();
  set["cloud.heavyrain.fill"] =
      Builder(24).cloud(P, 2, 0.8, 20).drops(S, {6.4, 10.3, 14.2, 18.1}, 16.6, 6.4, 2.0).done();
  set["cloud.sleet.fill"] = Builder(24)
                                .cloud(P, 2, 1.2, 20)
                                .drops(S, {7.6, 16.0}, 17.4, 4.4)
                                .snowflake(S, 11.4, 20.4, 2.3, 1.5)
                                .snowflake(S, 19.6, 20.4, 2.3, 1.5)
                                .done();
  set["cloud.snow.fill"] = Builder(24)
                               .cloud(P, 2, 1.2, 20)
                               .snowflake(S, 6.4, 19.6, 2.4, 1.5)
                               .snowflake(S, 12.0, 20.8, 2.4, 1.5)
                               .snowflake(S, 17.6, 19.6, 2.4, 1.5)
                               .done();
  set["wind.snow"] = Builder(24)
                         .path(P, gust(2, 10.5, 6.6, 2.7, true), 2.1)
                         .path(P, gust(2, 17.5, 11.0, 3.2, true), 2.1)
                         .snowflake(S, 5.6, 18.6, 2.6, 1.6)
                         .snowflake(S, 12.0, 20.2, 2.6, 1.6)
                         .snowflake(S, 18.4, 18.6, 2.6, 1.6)
                         .done();
  set["cloud.bolt.rain.fill"] =
      Builder(24)
          .cloud(P, 2, 0.8, 20)
          .polygon(S, {{13.4, 14.6}, {8.8, 19.8}, {11.8, 19.8}, {10.4, 23.6}, {15.4, 17.6}, {12.4, 17.6}, {14.6, 14.6}},
                   1.0)
          .drops(S, {6.2}, 17.2, 4.6)
          .drops(S, {19.4}, 17.2, 4.6)
          .done();
  set["cloud.hail.fill"] = Builder(24)
                               .cloud(P, 2, 1.2, 20)
                               .circle(S, 7.4, 19.2, 1.9)
                               .circle(S, 12.0, 21.4, 1.9)
                               .circle(S, 16.6, 19.2, 1.9)
                               .done();
  set["wifi.slash"] = Builder(24)
                          .circle(S, 12, 18.5, 1.8)
                          .path(S, arc(12, 18.5, 5.2, -0.78 * pi, -0.22 * pi), 2.2)
                          .path(S, arc(12, 18.5, 10, -0.76 * pi, -0.24 * pi), 2.2)
                          .line(P, 4.2, 3.6, 19.8, 21.6, 2.2)
                          .done();
  set["location.fill"] = Builder(24).polygon(P, {{20.2, 3.8}, {3.8, 11.2}, {11.6, 12.4}, {12.8, 20.2}}, 2.2).done();
  // The controls of the host application.
  set["plus"] = Builder(24).line(P, 12, 4.6, 12, 19.4, 2.6).line(P, 4.6, 12, 19.4, 12, 2.6).done();
  set["xmark"] = Builder(24).line(P, 6, 6, 18, 18, 2.6).line(P, 18, 6, 6, 18, 2.6).done();
  set["chevron.up"] = Builder(24).line(P, 5, 15.5, 12, 8.5, 2.6).line(P, 12, 8.5, 19, 15.5, 2.6).done();
  set["chevron.down"] = Builder(24).line(P, 5, 8.5, 12, 15.5, 2.6).line(P, 12, 15.5, 19, 8.5, 2.6).done();
  set["checkmark"] = Builder(24).line(P, 4.5, 12.5, 9.5, 17.5, 2.6).line(P, 9.5, 17.5, 19.5, 6.5, 2.6).done();
  set["magnifyingglass"] =
      Builder(24).path(P, arc(10.4, 10.4, 6.2, 0, 2 * pi), 2.4).line(P, 15, 15, 20, 20, 2.8).done();
  // A circle open at the top right, its end an arrowhead pointing on round.
  set["arrow.clockwise"] = Builder(24)
                               .path(P, arc(12, 13, 7.6, -0.3 * pi, 1.5 * pi), 2.4)
                               .polygon(P, {{16.4, 5.4}, {11.4, 1.6}, {11.4, 9.2}}, 1)
                               .done();
  return set;
}

const std::map<std::string, Symbol>& symbolSet() {
  static const auto set = buildSet();
  return set;
}

// Grid units each shape's outline gains per weight step above regular (or
// loses below it): semibold widens a shape by about half a point at size 13.
constexpr double weightStroke = 0.45;

double weightGrowth(gfx::FontWeight weight) {
  return (gfx::numericWeight(weight) - gfx::numericWeight(gfx::FontWeight::regular)) / 100.0 * weightStroke / 2;
}

// Paints one shape; `grow` widens it on every side (weight, and the cut-out
// gap); a negative one thins its outline down to none.
void paint(gfx::GraphicsContext& ctx, const Shape& shape, double grow, const gfx::Shading& ink) {
  const gfx::StrokeStyle style{std::max(0.0, shape.lineWidth + 2 * grow), gfx::LineCap::round, gfx::LineJoin::round,
                               10};
  if (shape.filled) ctx.fill(shape.path, ink);
  if (!shape.filled || style.lineWidth > 0) ctx.stroke(shape.path, ink, style);
}

}  // namespace

const std::vector<std::string>& names() {
  static const auto list = [] {
    std::vector<std::string> out;
    for (const auto& [name, _] : symbolSet()) out.push_back(name);
    return out;
  }();
  return list;
}

const Symbol* find(const std::string& name) {
  auto it = symbolSet().find(name);
  return it == symbolSet().end() ? nullptr : &it->second;
}

bool exists(const std::string& name) { return find(name) != nullptr; }

gfx::Size size(const std::string& name, double fontSize) {
  double height = fontSize * 1.2;
  auto it = symbolSet().find(name);
  double width = it == symbolSet().end() ? gridHeight : it->second.width;
  return {height * width / gridHeight, height};
}

void draw(gfx::GraphicsContext& ctx, const std::string& name, gfx::Rect box, const gfx::RGBA& primary,
          const gfx::RGBA& secondary, gfx::FontWeight weight) {
  const Symbol* symbol = find(name);
  if (!symbol || box.height <= 0) return;
  double k = std::min(box.height / gridHeight, box.width / symbol->width);
  // Layers are as large as the clip: keep them to the symbol's own box.
  const double margin = 2 * k;
  const gfx::Rect bounds{box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin};
  // The same symbol recurs in every hour and day row and every entry:
  // rasterising its paths and layers is most of what drawing a widget's
  // content costs, compositing a kept picture of it a small part.
  char key[200];
  std::snprintf(key, sizeof key, "symbol|%s|%a|%a|%d|%a|%a|%a|%a|%a|%a|%a|%a", name.c_str(), box.width, box.height,
                gfx::numericWeight(weight), primary.red, primary.green, primary.blue, primary.alpha, secondary.red,
                secondary.green, secondary.blue, secondary.alpha);
  ctx.drawPicture(key, bounds, [&](gfx::GraphicsContext& g) {
    g.translateBy(box.midX() - symbol->width * k / 2, box.midY() - gridHeight * k / 2);
    g.scaleBy(k, k);
    const double grow = weightGrowth(weight);
    auto has = [&](Layer layer) {
      return std::any_of(symbol->shapes.begin(), symbol->shapes.end(),
                         [&](const Shape& s) { return s.layer == layer; });
    };
    // Each layer is drawn opaque and takes its opacity as a whole, so
    // overlapping strokes of one layer never darken each other.
    const double opacity = g.opacity();
    if (has(Layer::secondary)) {
      g.setOpacity(opacity * secondary.alpha);
      g.drawLayer([&](gfx::GraphicsContext& layer) {
        for (const auto& s : symbol->shapes)
          if (s.layer == Layer::secondary) paint(layer, s, grow, secondary.withAlpha(1));
        // A gap round the primary shapes keeps the layers apart in one colour.
        gfx::GraphicsContext cut = layer;
        cut.setBlendMode(gfx::BlendMode::destinationOut);
        for (const auto& s : symbol->shapes)
          if (s.layer == Layer::primary) paint(cut, s, grow + gap, gfx::Color::black());
      });
    }
    g.setOpacity(opacity * primary.alpha);
    g.drawLayer([&](gfx::GraphicsContext& layer) {
      for (const auto& s : symbol->shapes)
        if (s.layer == Layer::primary) paint(layer, s, grow, primary.withAlpha(1));
    });
  });
}

}  // namespace brisel::ui::symbols
