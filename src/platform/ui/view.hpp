// The declarative view toolkit: views are immutable values built as trees of
// stacks, frames, paddings, shapes, texts and symbols. A parent proposes a
// size, the child chooses its own, the parent places it (see layout.hpp).
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/graphics/color.hpp"
#include "platform/graphics/font.hpp"
#include "platform/graphics/geometry.hpp"
#include "platform/ui/environment.hpp"
#include "platform/ui/fields.hpp"

namespace brisel::gfx {
class GraphicsContext;
}

namespace brisel::ui {

inline constexpr double infinity = std::numeric_limits<double>::infinity();

enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };
struct Alignment {
  HorizontalAlignment horizontal = HorizontalAlignment::center;
  VerticalAlignment vertical = VerticalAlignment::center;

  static constexpr Alignment center() { return {}; }
  static constexpr Alignment leading() { return {HorizontalAlignment::leading, VerticalAlignment::center}; }
  static constexpr Alignment trailing() { return {HorizontalAlignment::trailing, VerticalAlignment::center}; }
  static constexpr Alignment top() { return {HorizontalAlignment::center, VerticalAlignment::top}; }
  static constexpr Alignment topLeading() { return {HorizontalAlignment::leading, VerticalAlignment::top}; }
};

struct EdgeInsets {
  double top = 0, leading = 0, bottom = 0, trailing = 0;
};

class Node;  // a view's behaviour, inside the toolkit (node.hpp)

class View {
 public:
  View();  // an empty view: takes no space, draws nothing
  explicit View(std::shared_ptr<const Node> node) : node_(std::move(node)) {}

  const Node& node() const { return *node_; }
  const std::shared_ptr<const Node>& pointer() const { return node_; }

  // A fixed frame; an absent dimension keeps the child's choice.
  View frame(std::optional<double> width, std::optional<double> height,
             Alignment alignment = Alignment::center()) const;
  // A flexible frame; use ui::infinity for an unlimited maximum.
  struct FlexibleFrame {
    std::optional<double> minWidth = std::nullopt;
    std::optional<double> maxWidth = std::nullopt;
    std::optional<double> minHeight = std::nullopt;
    std::optional<double> maxHeight = std::nullopt;
    Alignment alignment = Alignment::center();
  };
  View frame(const FlexibleFrame& frame) const;
  // The view at its ideal size along the chosen axes, whatever its parent
  // offers: a card as tall as its content in a column that would stretch it.
  View fixedSize(bool horizontal = true, bool vertical = true) const;
  View padding(EdgeInsets insets) const;
  View padding(double all) const { return padding(EdgeInsets{all, all, all, all}); }
  // Moves the drawing without changing the layout.
  View offset(double x, double y) const;
  View background(View behind, Alignment alignment = Alignment::center()) const;
  View overlay(View above, Alignment alignment = Alignment::center()) const;
  View opacity(double value) const;
  // A tap on this view opens `url`.
  View link(std::string url) const;
  // Names the subtree in the tree dump (the type becomes `name`), described
  // there by `fields`.
  View named(std::string name, Fields fields = {}) const;
  // Marks the view so that a host finds its laid-out node by `name`
  // (LaidOutNode::anchor); adds no node of its own.
  View anchor(std::string name) const;

  // Input (see interaction.hpp): `action` hears the pointer come in (true)
  // and go out (false), at the host's moment `now`.
  View onHover(std::function<void(bool inside, double now)> action) const;
  // A tooltip for the view (LaidOutNode::help), in a node of type "help".
  View help(std::string text) const;

  // Effects on the drawing, not on the layout: a turn about the centre
  // (degrees, clockwise on screen), a clip to the frame's shape (a
  // continuous rounded rectangle when `cornerRadius` is above 0), and a drop
  // shadow of what the view draws (blur radius and offset in points).
  View rotationEffect(double degrees) const;
  View clipShape(double cornerRadius = 0) const;
  View shadow(gfx::Color color, double radius, double x, double y) const;

  // Widget-level values the host reads from the laid-out tree: the view
  // drawn behind the whole widget and the URL a tap on the widget opens.
  View containerBackground(View background) const;
  View widgetURL(std::optional<std::string> url) const;

 private:
  std::shared_ptr<const Node> node_;
};

// Stacks. Children that are ForEach views are spliced in, one child per item.
View VStack(HorizontalAlignment alignment, std::optional<double> spacing, std::vector<View> children);
View HStack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<View> children);
View ZStack(Alignment alignment, std::vector<View> children);

// A plain button: draws only its label, and a click anywhere in the label's
// frame (its click target, "clickTarget" in the tree dump) runs `action`.
View Button(View label, std::function<void()> action);

// A flexible gap along the stack's axis; the default minimum is 8 points.
View Spacer(std::optional<double> minLength = std::nullopt);

// Repeated content keyed by id: each item gives one or more views, spliced
// into the enclosing stack, each reported with the item's id.
template <class Range, class KeyFn, class Build>
View ForEach(const Range& items, KeyFn key, Build build);
View ForEachViews(std::vector<std::pair<std::string, std::vector<View>>> items);

// Shapes take the whole size they are offered.
struct ShapeStyle {
  std::optional<gfx::Color> fill = std::nullopt;
  std::optional<gfx::Color> stroke = std::nullopt;  // drawn inside the edges
  double lineWidth = 1;
};
View Rectangle(ShapeStyle style);
// Continuous-corner rounded rectangle.
View RoundedRectangle(double cornerRadius, ShapeStyle style);

// Text. Built with the chainable setters, then used as a View.
class Text {
 public:
  // Shown as written.
  static Text verbatim(std::string text);
  // Looked up in the string table; "%lld" placeholders take the arguments in order.
  static Text key(const std::string& key, std::vector<std::int64_t> arguments = {});

  Text font(gfx::Font font) const;
  Text color(gfx::Color color) const;
  Text tracking(double points) const;
  Text lineLimit(std::optional<int> lines) const;
  Text uppercased() const;
  Text monospacedDigit() const;
  // The text changes by rolling its digits towards `value` between renders.
  Text numericContentTransition(double value) const;

  operator View() const;  // NOLINT: a text is a view
  View view() const { return *this; }

  struct Style {
    std::string text;
    gfx::Font font = systemFont();
    gfx::Color color = gfx::Color::white();
    double tracking = 0;
    std::optional<int> lineLimit;
    bool uppercase = false;
    std::optional<double> numericTransition;
    bool localized = false;
    std::vector<std::int64_t> arguments;  // for "%lld" placeholders of a key
  };
  const Style& style() const { return style_; }

 private:
  Style style_;
};

// A symbol from the toolkit's own set, sized by a font size.
class Image {
 public:
  static Image systemName(std::string name);

  Image font(double size, gfx::FontWeight weight = gfx::FontWeight::regular) const;
  // One colour for every layer.
  Image monochrome(gfx::Color color) const;
  // The primary layer in `primary`, the secondary layer in `secondary`.
  Image palette(gfx::Color primary, gfx::Color secondary) const;

  operator View() const;  // NOLINT: an image is a view
  View view() const { return *this; }

  struct Style {
    std::string name;
    double size = 13;
    gfx::FontWeight weight = gfx::FontWeight::regular;
    gfx::Color primary = gfx::Color::white();
    std::optional<gfx::Color> secondary;  // absent: monochrome
  };
  const Style& style() const { return style_; }

 private:
  Style style_;
};

// A view that draws with a graphics context into the size it is offered.
// `name` and `fields` describe it in the tree dump; `content`, the value it
// draws from, rides on its laid-out node (LaidOutNode::content).
View Canvas(std::string name, Fields fields, std::function<void(gfx::GraphicsContext&, gfx::Size)> draw,
            std::any content = {});

// A view built from the size it is offered, its content placed top-leading.
View GeometryReader(std::function<View(gfx::Size)> build);

// A view built when the host lays it out, from the host's environment.
View EnvironmentReader(std::function<View(const Environment&)> build);

template <class Range, class KeyFn, class Build>
View ForEach(const Range& items, KeyFn key, Build build) {
  std::vector<std::pair<std::string, std::vector<View>>> out;
  std::size_t index = 0;
  for (const auto& item : items) {
    auto built = build(item, index++);
    if constexpr (std::is_convertible_v<decltype(built), View>)
      out.push_back({key(item), std::vector<View>{View(built)}});
    else
      out.push_back({key(item), std::vector<View>(built.begin(), built.end())});
  }
  return ForEachViews(std::move(out));
}

}  // namespace brisel::ui
