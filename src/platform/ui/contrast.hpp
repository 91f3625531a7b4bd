// Legibility over the artwork: how well each text and symbol of a rendered
// widget stands out from what is drawn behind it, and the soft local shades
// that darken the sky under the ones that fall short.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/graphics/color.hpp"
#include "platform/graphics/geometry.hpp"
#include "platform/graphics/graphics_context.hpp"
#include "platform/graphics/render.hpp"

namespace brisel::ui {

struct RenderedWidget;

// A shade under one text or symbol: black at `opacity` over `rect`, fading
// out over `feather` points beyond it on every side.
struct ContrastShade {
  std::string forNode;  // the text it lifts, or "symbol:" and the symbol's name
  gfx::Rect rect;
  double feather = 0;
  double opacity = 0;

  nlohmann::ordered_json json() const;
  void draw(gfx::GraphicsContext& ctx) const;
};

// Draws the shades as one layer in which each point takes the strongest
// shade over it: shades of neighbouring lines meet without darkening twice.
void drawShades(gfx::GraphicsContext& ctx, const std::vector<ContrastShade>& shades);

namespace contrast {

// The contrast ratio of two opaque colours: 1 (none) to 21 (black on white).
double ratio(const gfx::RGBA& a, const gfx::RGBA& b);

// Body text must reach 4.5:1; large numbers (24 points and more, and the
// degree sign beside them) and symbols 3:1.
struct Measurement {
  std::string what;  // as in ContrastShade::forNode
  gfx::Rect frame;
  double target = 4.5;
  // The contrast that all but the lightest tenth of the pixels behind the
  // node reach (a star behind a letter does not count), before and after
  // the node's shade.
  double before = 21;
  double after = 21;
  double shade = 0;  // the shade's opacity, 0 when none was needed
};

// Measures every text and symbol of the widget's content over its
// background and content shapes (drawn without the texts and symbols),
// with the shades the widget carries for `after`.
std::vector<Measurement> measure(const RenderedWidget& widget);

// The shades the widget needs: one for each text or symbol under its target.
std::vector<ContrastShade> shadesFor(const RenderedWidget& widget);
// The same, measured on `background`: the widget's background as drawn at
// `scale` pixels a point (plated in the accented and vibrant modes, clipped
// to the widget's shape), without the shades and content yet. It is brought
// to a pixel a point by averaging, where the sky need not be drawn again.
std::vector<ContrastShade> shadesFor(const RenderedWidget& widget, const gfx::Canvas::Pixels& background, double scale);

}  // namespace contrast
}  // namespace brisel::ui
