// The weather symbol of a kind, drawn as a two-tone symbol: the sun and the
// bolt in the accent colour, everything else in ink.
#pragma once

#include <optional>

#include "design/tokens.hpp"
#include "model/weather_kind.hpp"
#include "platform/ui/view.hpp"

namespace brisel {

struct WeatherGlyph {
  WeatherKind kind;
  bool isDay = true;
  double size = 16;
  gfx::Color ink = V3::ink();
  gfx::Color accent = V3::signal();

  // The colour of the symbol's primary layer, and of its secondary layer
  // when it is drawn in two colours (none: one colour for the whole symbol).
  struct Colors {
    gfx::Color primary;
    std::optional<gfx::Color> secondary;
  };
  Colors colors() const;

  ui::View body() const;
  operator ui::View() const { return body(); }  // NOLINT: a glyph is a view
};

}  // namespace brisel
