// Legibility over the artwork: how well each text and symbol of a rendered
// widget stands out from what is drawn behind it, and the darkening layer
// that lifts the ones that fall short: a soft halo shaped like their own
// ink, and where a halo alone would have to be heavy, a soft band across
// the whole widget.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/graphics/alpha_mask.hpp"
#include "platform/graphics/color.hpp"
#include "platform/graphics/geometry.hpp"
#include "platform/graphics/graphics_context.hpp"
#include "platform/graphics/render.hpp"

namespace brisel::ui {

struct RenderedWidget;

// The help one text or symbol gets: black at `halo` under a halo made from
// its ink, and where that is not enough, a band across the widget at
// `band` over the rows of `frame`, fading out above and below.
struct ContrastShade {
  std::string forNode;  // the text it lifts, or "symbol:" and the symbol's name
  gfx::Rect frame;      // the node's frame
  double halo = 0;
  double band = 0;  // 0: no band

  // {"for","frame","halo","band","bandOpacity"}; "band" says whether one was used.
  nlohmann::ordered_json json() const;
};

// The shades of one widget and the layer they make: black with alpha at
// one pixel a point over the whole widget. Halos meet by taking the
// strongest at each pixel; a band darkens what the halos leave.
struct Legibility {
  std::vector<ContrastShade> shades;
  gfx::AlphaMask layer;
};

namespace contrast {

// The contrast ratio of two opaque colours: 1 (none) to 21 (black on white).
double ratio(const gfx::RGBA& a, const gfx::RGBA& b);

// The opacity of black that, laid over a grey sky of relative luminance
// `sky` (0 to 1) and under `ink` (its alpha blended over the darkened sky),
// brings the pair to `target`: 0 when the sky already gives it, 1 when no
// darkening does (ink no lighter than black can make the sky).
double darkening(double sky, const gfx::RGBA& ink, double target);

// Body text must reach 4.5:1; large numbers (24 points and more, and the
// degree sign beside them) and symbols 3:1.
struct Measurement {
  std::string what;  // as in ContrastShade::forNode
  gfx::Rect frame;
  double target = 4.5;
  // The contrast that all but the lightest tenth of the pixels behind the
  // node's ink reach (a star behind a letter does not count), before and
  // after the widget's darkening layer.
  double before = 21;
  double after = 21;
  double halo = 0;  // the halo's opacity, 0 when none was needed
  double band = 0;
};

// Measures every text and symbol of the widget's content over its
// background and content shapes (drawn without the texts and symbols),
// with the layer the widget carries for `after`.
std::vector<Measurement> measure(const RenderedWidget& widget);

// What the widget needs, measured on its background drawn at one pixel a
// point.
Legibility legibilityFor(const RenderedWidget& widget);
// The same, measured on `background`: the widget's background as drawn at
// `scale` pixels a point (plated in the accented and vibrant modes, clipped
// to the widget's shape), without the layer and content yet. It is brought
// to a pixel a point by averaging, where the sky need not be drawn again.
Legibility legibilityFor(const RenderedWidget& widget, const gfx::Canvas::Pixels& background, double scale);

}  // namespace contrast
}  // namespace brisel::ui
