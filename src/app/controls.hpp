// The host application's controls on the design tokens: a card with a
// header, square, bar and chip buttons, a highlighted tag, a shimmering
// placeholder bar, and the label, hairline and card-surface styles.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "design/tokens.hpp"
#include "platform/ui/view.hpp"

namespace brisel {

// The small-caps label style on a text: the monospaced system font at
// `size`, semibold, tracked by size × 0.26, upper case, in `color`.
ui::Text eyebrow(const ui::Text& text, gfx::Color color = V3::whisper(), double size = 8);

enum class Edge : std::uint8_t { top = 1, leading = 2, bottom = 4, trailing = 8 };
struct Edges {
  std::uint8_t bits = 0;
  Edges(Edge e) : bits(static_cast<std::uint8_t>(e)) {}  // NOLINT: one edge is a set
  Edges(std::initializer_list<Edge> edges) {
    for (Edge e : edges) bits |= static_cast<std::uint8_t>(e);
  }
  bool contains(Edge e) const { return bits & static_cast<std::uint8_t>(e); }
};
// A 1-point line of `color` along each edge in `edges`, over the view.
ui::View hairline(const ui::View& view, Edges edges, gfx::Color color = V3::line());
// The card surface: paper under the view, clipped to a continuous rounded
// rectangle of V3::radiusCard, a 1-point border of V3::lineStrong inside
// it, and a soft shadow (black at 0.1, blur radius 22, 12 points down).
ui::View paperCard(const ui::View& view);

// A card: a header (eyebrow, title, optional status, accessory) over its
// content, on the card surface.
struct WidgetCard {
  std::string eyebrow;
  std::string title;
  std::string status;  // none shown when empty
  gfx::Color statusColor = V3::mute();
  ui::View accessory;
  ui::View content;

  WidgetCard(std::string eyebrow, std::string title, std::string status, gfx::Color statusColor, ui::View accessory,
             ui::View content);
  // Without an accessory: an empty view stands in its place.
  WidgetCard(std::string eyebrow, std::string title, std::string status, gfx::Color statusColor, ui::View content);

  ui::View body() const;
  operator ui::View() const { return body(); }  // NOLINT: a card is a view
};

// A square icon button; while `spinning` its icon turns round and round.
struct SquareButton {
  std::string symbol;
  std::string help;
  double size = 30;
  bool filled = false;
  bool spinning = false;
  std::function<void()> action = nullptr;

  ui::View body() const;
  operator ui::View() const { return body(); }  // NOLINT: a button is a view
};

// A full-width text bar button.
struct BarButton {
  enum class Kind { plain, ink, signal };
  std::string title;
  Kind kind = Kind::plain;
  double height = 38;
  std::function<void()> action = nullptr;

  ui::View body() const;
  operator ui::View() const { return body(); }  // NOLINT: a button is a view
};
std::string rawValue(BarButton::Kind kind);

// A toggle-like pill, filled in ink when on.
struct Chip {
  std::string title;
  bool on = false;
  std::optional<double> width = std::nullopt;
  double height = 26;
  std::function<void()> action = nullptr;

  ui::View body() const;
  operator ui::View() const { return body(); }  // NOLINT: a chip is a view
};

// A small label on the signal colour.
struct SignalTag {
  std::string text;
  double size = 6.5;

  ui::View body() const;
  operator ui::View() const { return body(); }  // NOLINT: a tag is a view
};

// A loading placeholder whose opacity breathes between 0.4 and 1 for as long
// as it is shown; the caller sets its size.
struct ShimmerBar {
  ui::View body() const;
  operator ui::View() const { return body(); }  // NOLINT: a bar is a view
};

}  // namespace brisel
