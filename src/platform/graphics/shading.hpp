// What a fill or a stroke paints with: one colour, or a linear or radial
// gradient through colour stops.
#pragma once

#include <vector>

#include "platform/graphics/color.hpp"
#include "platform/graphics/geometry.hpp"

namespace brisel::gfx {

struct GradientStop {
  Color color;
  double location = 0;  // 0 to 1
  bool operator==(const GradientStop&) const = default;
};

struct Gradient {
  std::vector<GradientStop> stops;

  Gradient() = default;
  explicit Gradient(std::vector<GradientStop> s) : stops(std::move(s)) {}
  // Colours spread evenly from 0 to 1.
  static Gradient evenly(const std::vector<Color>& colors);
  bool operator==(const Gradient&) const = default;
};

struct Shading {
  enum class Kind { color, linearGradient, radialGradient };
  Kind kind = Kind::color;
  Color color;
  Gradient gradient;
  Point start{}, end{};  // linear: the gradient axis; radial: `start` is the centre
  double startRadius = 0, endRadius = 0;

  Shading() = default;
  Shading(Color c) : color(c) {}  // NOLINT: a colour is a shading
  Shading(RGBA c) : color(c) {}   // NOLINT
  static Shading linear(Gradient g, Point start, Point end);
  static Shading radial(Gradient g, Point center, double startRadius, double endRadius);
  bool operator==(const Shading&) const = default;
};

}  // namespace brisel::gfx
