// The views that draw: rectangles and rounded rectangles, text, symbol
// images and canvases.
#include <algorithm>

#include "platform/graphics/text_layout.hpp"
#include "platform/ui/node.hpp"
#include "platform/ui/symbols/symbols.hpp"
#include "platform/ui/text.hpp"

namespace brisel::ui {
namespace {

// A rectangle that takes whatever size it is offered. An absent radius means a plain rectangle,
// which is not the same as a radius of 0: that one is still dumped as rounded.
class ShapeNode final : public Node {
 public:
  ShapeNode(std::optional<double> radius, ShapeStyle style) : radius_(radius), style_(std::move(style)) {}
  gfx::Size measure(ProposedSize p, LayoutContext&) const override {
    // A dimension without a proposal falls back to 10 points.
    return {p.width.value_or(10), p.height.value_or(10)};
  }
  void place(LaidOutNode& out, ProposedSize, LayoutContext& ctx) const override {
    out.type = radius_ ? "roundedRectangle" : "rectangle";
    if (radius_) out.attributes["cornerRadius"] = *radius_;
    // Resolved during layout and left empty when the style has none, so the drawing closure needs
    // neither the style nor the environment.
    std::optional<gfx::RGBA> fill, stroke;
    if (style_.fill) {
      fill = style_.fill->resolved(ctx.environment().appearance);
      out.attributes["color"] = fill->hexString();
    }
    if (style_.stroke) {
      stroke = style_.stroke->resolved(ctx.environment().appearance);
      out.attributes["stroke"] = stroke->hexString();
      out.attributes["lineWidth"] = style_.lineWidth;
    }
    // The closure captures copies, not `this` or `out`, because the laid-out tree can outlive the
    // node and be moved.
    gfx::Rect r = out.frame;
    auto radius = radius_;
    double lw = style_.lineWidth;
    out.draw = [r, radius, fill, stroke, lw](gfx::GraphicsContext& g) {
      auto path = [&](double inset) {
        // For a width of 100 and a line of 4 the stroke's inset is 2, leaving 96. The clamp stops
        // a shape thinner than its line from getting a negative size.
        gfx::Rect in{r.x + inset, r.y + inset, std::max(0.0, r.width - 2 * inset), std::max(0.0, r.height - 2 * inset)};
        if (!radius) return gfx::Path::rect(in);
        // The corner shrinks with the inset, so the stroke's outer edge keeps the asked radius: a
        // radius of 8 and an inset of 2 give 6.
        const double corner = std::max(0.0, *radius - inset);
        return gfx::Path::roundedRect(in, {corner, corner});
      };
      // The fill covers the full frame and goes first, so the stroke lies on top of it.
      if (fill) g.fill(path(0), *fill);
      // Inside the edges: the path runs half a line width in.
      if (stroke) g.stroke(path(lw / 2), *stroke, lw);
    };
  }

 private:
  std::optional<double> radius_;
  ShapeStyle style_;
};

class TextNode final : public Node {
 public:
  // `shown_` is computed from the member `style_`, as the parameter has been moved from by then;
  // this needs `style_` to be declared first. The text is settled when the node is built, not at
  // each layout.
  explicit TextNode(Text::Style style) : style_(std::move(style)), shown_(text::shownText(style_)) {}
  gfx::Size measure(ProposedSize p, LayoutContext&) const override { return laidOut(p).size(); }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    // Laid out again under the proposal used for measuring, so that the lines break as they did
    // for the frame's size.
    auto layout = laidOut(p);
    out.type = "text";
    out.attributes["text"] = shown_;
    if (layout.isTruncated()) out.attributes["truncated"] = true;
    out.attributes["font"] = text::fontLabel(style_.font);
    auto color = style_.color.resolved(ctx.environment().appearance);
    out.attributes["color"] = color.hexString();
    if (style_.lineLimit) out.attributes["lineLimit"] = *style_.lineLimit;
    if (style_.tracking != 0) out.attributes["tracking"] = style_.tracking;
    if (style_.numericTransition) out.attributes["numericTransition"] = *style_.numericTransition;
    gfx::Point origin = out.frame.origin();
    // Holds the finished text layout by value, so drawing does not break lines again.
    out.draw = [layout, origin, color](gfx::GraphicsContext& g) { g.draw(layout, origin, color); };
  }

 private:
  gfx::TextLayout laidOut(ProposedSize p) const {
    return gfx::TextLayout(shown_, style_.font, style_.tracking, {p.width, p.height, style_.lineLimit});
  }
  Text::Style style_;
  std::string shown_;
};

class ImageNode final : public Node {
 public:
  explicit ImageNode(Image::Style style) : style_(std::move(style)) {}
  // The proposal is ignored: a symbol is as large as its name and point size make it, and does not
  // stretch. The weight has no part in it.
  gfx::Size measure(ProposedSize, LayoutContext&) const override { return symbols::size(style_.name, style_.size); }
  void place(LaidOutNode& out, ProposedSize, LayoutContext& ctx) const override {
    out.type = "symbol";
    out.attributes["symbol"] = style_.name;
    gfx::Font f = systemFont(style_.size, style_.weight);
    out.attributes["font"] = text::fontLabel(f);
    auto appearance = ctx.environment().appearance;
    auto primary = style_.primary.resolved(appearance);
    // Without a second color the primary one stands in, so symbols::draw gets two in either case,
    // while the attributes name the second only when it was set.
    auto secondary = style_.secondary ? style_.secondary->resolved(appearance) : primary;
    out.attributes["rendering"] = style_.secondary ? "palette" : "monochrome";
    out.attributes["color"] = primary.hexString();
    if (style_.secondary) out.attributes["secondaryColor"] = secondary.hexString();
    gfx::Rect box = out.frame;
    std::string name = style_.name;
    auto weight = style_.weight;
    out.draw = [name, box, primary, secondary, weight](gfx::GraphicsContext& g) {
      symbols::draw(g, name, box, primary, secondary, weight);
    };
  }

 private:
  Image::Style style_;
};

class CanvasNode final : public Node {
 public:
  CanvasNode(std::string name, Fields fields, std::function<void(gfx::GraphicsContext&, gfx::Size)> draw,
             std::any content)
      : name_(std::move(name)), fields_(std::move(fields)), draw_(std::move(draw)), content_(std::move(content)) {}
  // Takes the offered size, with 10 points for a dimension that is absent, as shapes do.
  gfx::Size measure(ProposedSize p, LayoutContext&) const override {
    return {p.width.value_or(10), p.height.value_or(10)};
  }
  void place(LaidOutNode& out, ProposedSize, LayoutContext& ctx) const override {
    out.type = "canvas";
    out.attributes["name"] = name_;
    for (const auto& [name, value] : fields_) out.attributes[name] = value;
    out.content = content_;
    gfx::Rect frame = out.frame;
    auto draw = draw_;
    auto appearance = ctx.environment().appearance;
    out.draw = [frame, draw, appearance](gfx::GraphicsContext& ctx) {
      // With no function or an empty frame nothing is drawn, so `draw` can count on a width and
      // height above 0.
      if (!draw || frame.width <= 0 || frame.height <= 0) return;
      // Clip, shift and appearance are set on a copy, so they do not reach what is drawn after the
      // canvas.
      gfx::GraphicsContext g = ctx;
      // The clip comes before the shift because `frame` is in the tree's coordinates. After the
      // shift the function draws from (0, 0), which for a frame at (20, 30) is that point.
      g.clip(gfx::Path::rect(frame));
      g.translateBy(frame.x, frame.y);
      // Colors the function resolves while drawing then follow the appearance of the layout, not
      // that of the context drawn into.
      g.setAppearance(appearance);
      draw(g, frame.size());
    };
  }

 private:
  std::string name_;
  Fields fields_;
  std::function<void(gfx::GraphicsContext&, gfx::Size)> draw_;
  std::any content_;
};

}  // namespace

View Rectangle(ShapeStyle style) { return View(std::make_shared<ShapeNode>(std::nullopt, std::move(style))); }
View RoundedRectangle(double cornerRadius, ShapeStyle style) {
  return View(std::make_shared<ShapeNode>(cornerRadius, std::move(style)));
}

Text Text::verbatim(std::string text) {
  Text t;
  t.style_.text = std::move(text);
  return t;
}
// Stores the key itself as the text and marks it localized; text::shownText works out the words
// when the node is built.
Text Text::key(const std::string& key, std::vector<std::int64_t> arguments) {
  Text t;
  t.style_.text = key;
  t.style_.localized = true;
  t.style_.arguments = std::move(arguments);
  return t;
}
Text Text::font(gfx::Font font) const {
  Text t = *this;
  // Read before the font is replaced, so that monospacedDigit() holds whether it is called before
  // or after font().
  bool mono = t.style_.font.monospacedDigits;
  t.style_.font = std::move(font);
  t.style_.font.monospacedDigits = t.style_.font.monospacedDigits || mono;
  return t;
}
// Like the other modifiers, changes a copy, so one Text can serve as the base for several
// variants.
Text Text::color(gfx::Color color) const {
  Text t = *this;
  t.style_.color = color;
  return t;
}
Text Text::tracking(double points) const {
  Text t = *this;
  t.style_.tracking = points;
  return t;
}
// Passing nullopt takes an earlier limit away.
Text Text::lineLimit(std::optional<int> lines) const {
  Text t = *this;
  t.style_.lineLimit = lines;
  return t;
}
Text Text::uppercased() const {
  Text t = *this;
  // Only sets a flag; the stored text, which may be a key, stays as it is.
  t.style_.uppercase = true;
  return t;
}
Text Text::monospacedDigit() const {
  Text t = *this;
  t.style_.font.monospacedDigits = true;
  return t;
}
// The value is only reported as an attribute of the laid-out node; it does not change how the text
// is measured or drawn here.
Text Text::numericContentTransition(double value) const {
  Text t = *this;
  t.style_.numericTransition = value;
  return t;
}
// The node gets its own copy of the style, so the Text can be changed and converted again without
// touching this view.
Text::operator View() const { return View(std::make_shared<TextNode>(style_)); }

Image Image::systemName(std::string name) {
  Image i;
  i.style_.name = std::move(name);
  return i;
}
Image Image::font(double size, gfx::FontWeight weight) const {
  Image i = *this;
  i.style_.size = size;
  i.style_.weight = weight;
  return i;
}
Image Image::monochrome(gfx::Color color) const {
  Image i = *this;
  i.style_.primary = color;
  // Drops the second color of an earlier palette(), since its presence is what selects palette
  // rendering.
  i.style_.secondary.reset();
  return i;
}
Image Image::palette(gfx::Color primary, gfx::Color secondary) const {
  Image i = *this;
  i.style_.primary = primary;
  i.style_.secondary = secondary;
  return i;
}
Image::operator View() const { return View(std::make_shared<ImageNode>(style_)); }

// `content` is handed through to the laid-out node untouched; drawing uses `draw` alone.
View Canvas(std::string name, Fields fields, std::function<void(gfx::GraphicsContext&, gfx::Size)> draw,
            std::any content) {
  return View(std::make_shared<CanvasNode>(std::move(name), std::move(fields), std::move(draw), std::move(content)));
}

}  // namespace brisel::ui
