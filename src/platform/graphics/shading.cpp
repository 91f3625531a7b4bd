#include "platform/graphics/shading.hpp"

namespace brisel::gfx {

Gradient Gradient::evenly(const std::vector<Color>& colors) {
  Gradient g;
  const double last = colors.size() > 1 ? static_cast<double>(colors.size() - 1) : 1.0;
  for (std::size_t i = 0; i < colors.size(); ++i) g.stops.push_back({colors[i], static_cast<double>(i) / last});
  return g;
}

Shading Shading::linear(Gradient g, Point start, Point end) {
  Shading s;
  s.kind = Kind::linearGradient;
  s.gradient = std::move(g);
  s.start = start;
  s.end = end;
  return s;
}

Shading Shading::radial(Gradient g, Point center, double startRadius, double endRadius) {
  Shading s;
  s.kind = Kind::radialGradient;
  s.gradient = std::move(g);
  s.start = center;
  s.end = center;
  s.startRadius = startRadius;
  s.endRadius = endRadius;
  return s;
}

}  // namespace brisel::gfx
