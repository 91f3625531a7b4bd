#include "platform/ui/view.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/graphics/text_layout.hpp"

#include "platform/ui/layout.hpp"
#include "platform/ui/symbols/symbols.hpp"
#include "platform/ui/text.hpp"

namespace brisel::ui {

std::string rawValue(WidgetFamily family) {
  switch (family) {
    case WidgetFamily::systemSmall: return "systemSmall";
    case WidgetFamily::systemMedium: return "systemMedium";
    case WidgetFamily::systemLarge: return "systemLarge";
    case WidgetFamily::systemExtraLarge: return "systemExtraLarge";
    case WidgetFamily::accessoryCircular: return "accessoryCircular";
    case WidgetFamily::accessoryRectangular: return "accessoryRectangular";
    case WidgetFamily::accessoryInline: return "accessoryInline";
  }
  return "systemSmall";
}

std::string rawValue(RenderingMode mode) {
  switch (mode) {
    case RenderingMode::fullColor: return "fullColor";
    case RenderingMode::accented: return "accented";
    case RenderingMode::vibrant: return "vibrant";
  }
  return "fullColor";
}

std::string rawValue(gfx::Appearance appearance) {
  switch (appearance) {
    case gfx::Appearance::light: return "light";
    case gfx::Appearance::dark: return "dark";
    case gfx::Appearance::unspecified: return "unspecified";
  }
  return "light";
}

gfx::Color systemPrimary(RenderingMode mode) {
  if (mode != RenderingMode::fullColor) return gfx::Color::white();
  return gfx::Color(gfx::RGBA{0, 0, 0, 0.85}, gfx::RGBA{1, 1, 1, 0.85});
}

gfx::Color systemSecondary(RenderingMode mode) {
  if (mode != RenderingMode::fullColor) return gfx::Color::white(0.55);
  return gfx::Color(gfx::RGBA{0, 0, 0, 0.5}, gfx::RGBA{1, 1, 1, 0.55});
}

gfx::Font systemFont(double size, gfx::FontWeight weight) {
  gfx::Font f;
  f.family = "Noto Sans";
  f.weight = weight;
  f.size = size;
  f.name = "System";
  return f;
}

namespace {

using Json = nlohmann::ordered_json;

double along(gfx::Size s, Axis axis) { return axis == Axis::horizontal ? s.width : s.height; }
double across(gfx::Size s, Axis axis) { return axis == Axis::horizontal ? s.height : s.width; }
std::optional<double> along(ProposedSize p, Axis axis) { return axis == Axis::horizontal ? p.width : p.height; }
std::optional<double> across(ProposedSize p, Axis axis) { return axis == Axis::horizontal ? p.height : p.width; }
ProposedSize proposal(Axis axis, std::optional<double> main, std::optional<double> cross) {
  return axis == Axis::horizontal ? ProposedSize{main, cross} : ProposedSize{cross, main};
}
gfx::Size makeSize(Axis axis, double main, double cross) {
  return axis == Axis::horizontal ? gfx::Size{main, cross} : gfx::Size{cross, main};
}

double alignOffset(double container, double child, HorizontalAlignment a) {
  switch (a) {
    case HorizontalAlignment::leading: return 0;
    case HorizontalAlignment::center: return (container - child) / 2;
    case HorizontalAlignment::trailing: return container - child;
  }
  return 0;
}
double alignOffset(double container, double child, VerticalAlignment a) {
  switch (a) {
    case VerticalAlignment::top: return 0;
    case VerticalAlignment::center: return (container - child) / 2;
    case VerticalAlignment::bottom: return container - child;
  }
  return 0;
}
gfx::Point aligned(gfx::Rect container, gfx::Size child, Alignment a) {
  return {container.x + alignOffset(container.width, child.width, a.horizontal),
          container.y + alignOffset(container.height, child.height, a.vertical)};
}

class EmptyNode final : public Node {
 public:
  gfx::Size measure(ProposedSize, LayoutContext&) const override { return {}; }
  void place(LaidOutNode& out, ProposedSize, LayoutContext&) const override { out.type = "empty"; }
  bool isEmpty() const override { return true; }
};

struct Child {
  View view;
  std::optional<std::string> id;
};

std::vector<Child> splice(std::vector<View> views) {
  std::vector<Child> out;
  for (auto& v : views) {
    if (auto items = v.node().forEachItems()) {
      for (const auto& [key, group] : *items)
        for (const auto& g : group)
          if (!g.node().isEmpty()) out.push_back({g, key});
    } else if (!v.node().isEmpty()) {
      out.push_back({std::move(v), std::nullopt});
    }
  }
  return out;
}

constexpr double defaultSpacing = 8;

class StackNode final : public Node {
 public:
  StackNode(Axis axis, int alignment, std::optional<double> spacing, std::vector<View> children)
      : StackNode(axis, alignment, spacing, splice(std::move(children))) {}
  StackNode(Axis axis, int alignment, std::optional<double> spacing, std::vector<Child> children)
      : axis_(axis), alignment_(alignment), spacing_(spacing.value_or(defaultSpacing)),
        children_(std::move(children)) {}

  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override {
    auto d = distribute(p, ctx);
    double main = 0, cross = 0;
    for (const auto& s : d.sizes) {
      main += along(s, axis_);
      cross = std::max(cross, across(s, axis_));
    }
    if (!children_.empty()) main += spacing_ * double(children_.size() - 1);
    return makeSize(axis_, main, cross);
  }

  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    out.type = axis_ == Axis::horizontal ? "hstack" : "vstack";
    auto d = distribute(p, ctx);
    double cursor = along(gfx::Size{out.frame.x, out.frame.y}, axis_);
    double crossSize = across(out.frame.size(), axis_);
    for (std::size_t i = 0; i < children_.size(); ++i) {
      double crossOffset = axis_ == Axis::horizontal
                               ? alignOffset(crossSize, across(d.sizes[i], axis_), VerticalAlignment(alignment_))
                               : alignOffset(crossSize, across(d.sizes[i], axis_), HorizontalAlignment(alignment_));
      gfx::Point origin = axis_ == Axis::horizontal ? gfx::Point{cursor, out.frame.y + crossOffset}
                                                    : gfx::Point{out.frame.x + crossOffset, cursor};
      auto child = ctx.place(children_[i].view.node(), d.proposals[i], origin);
      if (children_[i].id) child.attributes["id"] = *children_[i].id;
      out.children.push_back(std::move(child));
      cursor += along(d.sizes[i], axis_) + spacing_;
    }
  }

 private:
  struct Distribution {
    std::vector<ProposedSize> proposals;
    std::vector<gfx::Size> sizes;
  };

  // Offers the children the main length in order of flexibility, least
  // flexible first, each an equal share of what is left; spacers keep their
  // minimum and share whatever remains at the end, so they only ever take
  // space the other children leave.
  Distribution distribute(ProposedSize p, LayoutContext& ctx) const {
    std::size_t n = children_.size();
    Distribution d{std::vector<ProposedSize>(n), std::vector<gfx::Size>(n)};
    auto cross = across(p, axis_);
    auto main = along(p, axis_);
    if (!main) {
      for (std::size_t i = 0; i < n; ++i) {
        auto minimum = children_[i].view.node().spacerMinimum();
        d.proposals[i] = minimum ? proposal(axis_, *minimum, 0.0) : proposal(axis_, std::nullopt, cross);
        d.sizes[i] = ctx.sizeThatFits(children_[i].view.node(), d.proposals[i]);
      }
      return d;
    }
    double remaining = *main - (n > 0 ? spacing_ * double(n - 1) : 0);
    std::vector<std::size_t> others, spacers;
    std::vector<double> flexibility(n, 0);
    double reserved = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const Node& c = children_[i].view.node();
      if (auto minimum = c.spacerMinimum()) {
        spacers.push_back(i);
        reserved += *minimum;
        continue;
      }
      others.push_back(i);
      double lo = along(ctx.sizeThatFits(c, proposal(axis_, 0.0, cross)), axis_);
      double hi = along(ctx.sizeThatFits(c, proposal(axis_, infinity, cross)), axis_);
      flexibility[i] = hi - lo;
    }
    std::stable_sort(others.begin(), others.end(),
                     [&](std::size_t a, std::size_t b) { return flexibility[a] < flexibility[b]; });
    remaining -= reserved;
    std::size_t left = others.size();
    for (std::size_t i : others) {
      double share = std::max(0.0, remaining / double(left--));
      d.proposals[i] = proposal(axis_, share, cross);
      d.sizes[i] = ctx.sizeThatFits(children_[i].view.node(), d.proposals[i]);
      remaining -= along(d.sizes[i], axis_);
    }
    remaining += reserved;
    left = spacers.size();
    for (std::size_t i : spacers) {
      double minimum = *children_[i].view.node().spacerMinimum();
      double share = std::max(minimum, remaining / double(left--));
      d.proposals[i] = proposal(axis_, share, 0.0);
      d.sizes[i] = ctx.sizeThatFits(children_[i].view.node(), d.proposals[i]);
      remaining -= along(d.sizes[i], axis_);
    }
    return d;
  }

  Axis axis_;
  int alignment_;
  double spacing_;
  std::vector<Child> children_;
};

class ZStackNode final : public Node {
 public:
  ZStackNode(Alignment alignment, std::vector<View> children)
      : alignment_(alignment), children_(splice(std::move(children))) {}
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override {
    gfx::Size size;
    for (const auto& c : children_) {
      auto s = ctx.sizeThatFits(c.view.node(), p);
      size.width = std::max(size.width, s.width);
      size.height = std::max(size.height, s.height);
    }
    return size;
  }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    out.type = "zstack";
    for (const auto& c : children_) {
      auto s = ctx.sizeThatFits(c.view.node(), p);
      auto child = ctx.place(c.view.node(), p, aligned(out.frame, s, alignment_));
      if (c.id) child.attributes["id"] = *c.id;
      out.children.push_back(std::move(child));
    }
  }

 private:
  Alignment alignment_;
  std::vector<Child> children_;
};

class ForEachNode final : public Node {
 public:
  explicit ForEachNode(std::vector<std::pair<std::string, std::vector<View>>> items)
      : items_(std::move(items)), stack_(Axis::vertical, int(HorizontalAlignment::center), std::nullopt, children()) {}
  // Outside a stack it lays its items out as a vertical stack.
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override { return stack_.measure(p, ctx); }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override { stack_.place(out, p, ctx); }
  const std::vector<std::pair<std::string, std::vector<View>>>* forEachItems() const override { return &items_; }

 private:
  std::vector<Child> children() const {
    std::vector<Child> all;
    for (const auto& [key, group] : items_)
      for (const auto& v : group)
        if (!v.node().isEmpty()) all.push_back({v, key});
    return all;
  }
  std::vector<std::pair<std::string, std::vector<View>>> items_;
  StackNode stack_;
};

class SpacerNode final : public Node {
 public:
  explicit SpacerNode(double minimum) : minimum_(minimum) {}
  // Takes what it is offered; a stack offers its length along the axis
  // (never below the minimum) and nothing across it, as a gap has no thickness.
  gfx::Size measure(ProposedSize p, LayoutContext&) const override {
    auto take = [&](std::optional<double> v) { return v && std::isfinite(*v) ? std::max(0.0, *v) : minimum_; };
    return {take(p.width), take(p.height)};
  }
  void place(LaidOutNode& out, ProposedSize, LayoutContext&) const override {
    out.type = "spacer";
    out.attributes["minLength"] = minimum_;
  }
  std::optional<double> spacerMinimum() const override { return minimum_; }

 private:
  double minimum_;
};

class FixedFrameNode final : public Node {
 public:
  FixedFrameNode(View child, std::optional<double> w, std::optional<double> h, Alignment a)
      : child_(std::move(child)), width_(w), height_(h), alignment_(a) {}
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override {
    auto s = ctx.sizeThatFits(child_.node(), childProposal(p));
    return {width_.value_or(s.width), height_.value_or(s.height)};
  }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    out.type = "frame";
    if (width_) out.attributes["width"] = *width_;
    if (height_) out.attributes["height"] = *height_;
    auto cp = childProposal(p);
    auto s = ctx.sizeThatFits(child_.node(), cp);
    out.children.push_back(ctx.place(child_.node(), cp, aligned(out.frame, s, alignment_)));
  }

 private:
  ProposedSize childProposal(ProposedSize p) const {
    return {width_ ? width_ : p.width, height_ ? height_ : p.height};
  }
  View child_;
  std::optional<double> width_, height_;
  Alignment alignment_;
};

class FlexibleFrameNode final : public Node {
 public:
  FlexibleFrameNode(View child, View::FlexibleFrame f) : child_(std::move(child)), f_(f) {}
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override {
    auto s = ctx.sizeThatFits(child_.node(), childProposal(p));
    return {resolve(s.width, p.width, f_.minWidth, f_.maxWidth), resolve(s.height, p.height, f_.minHeight, f_.maxHeight)};
  }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    out.type = "frame";
    auto put = [&](const char* key, const std::optional<double>& v) {
      if (v) out.attributes[key] = std::isfinite(*v) ? Json(*v) : Json("infinity");
    };
    put("minWidth", f_.minWidth);
    put("maxWidth", f_.maxWidth);
    put("minHeight", f_.minHeight);
    put("maxHeight", f_.maxHeight);
    auto cp = childProposal(p);
    auto s = ctx.sizeThatFits(child_.node(), cp);
    out.children.push_back(ctx.place(child_.node(), cp, aligned(out.frame, s, f_.alignment)));
  }

 private:
  static std::optional<double> clampProposal(std::optional<double> v, std::optional<double> lo,
                                             std::optional<double> hi) {
    if (!v) return v;
    double r = *v;
    if (lo) r = std::max(*lo, r);
    if (hi) r = std::min(*hi, r);
    return r;
  }
  // The frame takes the proposal within its bounds where it has them, and
  // otherwise follows the child.
  static double resolve(double child, std::optional<double> proposed, std::optional<double> lo,
                        std::optional<double> hi) {
    double r = child;
    double offered = proposed.value_or(child);
    if (lo) r = std::max(*lo, std::min(r, offered));
    if (hi) r = std::min(*hi, std::max(r, offered));
    return r;
  }
  ProposedSize childProposal(ProposedSize p) const {
    return {clampProposal(p.width, f_.minWidth, f_.maxWidth), clampProposal(p.height, f_.minHeight, f_.maxHeight)};
  }
  View child_;
  View::FlexibleFrame f_;
};

class PaddingNode final : public Node {
 public:
  PaddingNode(View child, EdgeInsets insets) : child_(std::move(child)), insets_(insets) {}
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override {
    auto s = ctx.sizeThatFits(child_.node(), childProposal(p));
    return {std::max(0.0, s.width + insets_.leading + insets_.trailing),
            std::max(0.0, s.height + insets_.top + insets_.bottom)};
  }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    out.type = "padding";
    out.attributes["insets"] = {insets_.top, insets_.leading, insets_.bottom, insets_.trailing};
    out.children.push_back(
        ctx.place(child_.node(), childProposal(p), {out.frame.x + insets_.leading, out.frame.y + insets_.top}));
  }

 private:
  ProposedSize childProposal(ProposedSize p) const {
    auto shrink = [](std::optional<double> v, double by) -> std::optional<double> {
      if (!v) return v;
      return std::max(0.0, *v - by);
    };
    return {shrink(p.width, insets_.leading + insets_.trailing), shrink(p.height, insets_.top + insets_.bottom)};
  }
  View child_;
  EdgeInsets insets_;
};

class OffsetNode final : public Node {
 public:
  OffsetNode(View child, double x, double y) : child_(std::move(child)), x_(x), y_(y) {}
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override { return ctx.sizeThatFits(child_.node(), p); }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    out.type = "offset";
    out.attributes["offset"] = {x_, y_};
    out.children.push_back(ctx.place(child_.node(), p, {out.frame.x + x_, out.frame.y + y_}));
  }

 private:
  View child_;
  double x_, y_;
};

class DecorationNode final : public Node {
 public:
  DecorationNode(View content, View decoration, Alignment a, bool above)
      : content_(std::move(content)), decoration_(std::move(decoration)), alignment_(a), above_(above) {}
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override {
    return ctx.sizeThatFits(content_.node(), p);
  }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    out.type = above_ ? "overlay" : "background";
    auto content = ctx.place(content_.node(), p, out.frame.origin());
    ProposedSize dp{content.frame.width, content.frame.height};
    auto ds = ctx.sizeThatFits(decoration_.node(), dp);
    auto decoration = ctx.place(decoration_.node(), dp, aligned(content.frame, ds, alignment_));
    if (above_) {
      out.children.push_back(std::move(content));
      out.children.push_back(std::move(decoration));
    } else {
      out.children.push_back(std::move(decoration));
      out.children.push_back(std::move(content));
    }
  }

 private:
  View content_, decoration_;
  Alignment alignment_;
  bool above_;
};

// Wraps one child in a node of its own in the dump (opacity, link, name).
class WrapperNode final : public Node {
 public:
  WrapperNode(View child, std::string type, Json attributes, double opacity)
      : child_(std::move(child)), type_(std::move(type)), attributes_(std::move(attributes)), opacity_(opacity) {}
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override { return ctx.sizeThatFits(child_.node(), p); }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    out.type = type_;
    for (const auto& [k, v] : attributes_.items()) out.attributes[k] = v;
    out.opacity = opacity_;
    out.children.push_back(ctx.place(child_.node(), p, out.frame.origin()));
  }

 private:
  View child_;
  std::string type_;
  Json attributes_;
  double opacity_;
};

// Sets a widget-level value and otherwise is its child.
class WidgetValueNode final : public Node {
 public:
  WidgetValueNode(View child, std::optional<View> background, std::optional<std::optional<std::string>> url)
      : child_(std::move(child)), background_(std::move(background)), url_(std::move(url)) {}
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override { return ctx.sizeThatFits(child_.node(), p); }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    // The outermost modifier wins, as the host reads the value nearest the root.
    if (background_ && !ctx.containerBackground) ctx.containerBackground = background_;
    if (url_ && *url_ && !ctx.widgetURL) ctx.widgetURL = **url_;
    out = ctx.place(child_.node(), p, out.frame.origin());
  }

 private:
  View child_;
  std::optional<View> background_;
  std::optional<std::optional<std::string>> url_;
};

class ShapeNode final : public Node {
 public:
  ShapeNode(std::optional<double> radius, ShapeStyle style) : radius_(radius), style_(std::move(style)) {}
  gfx::Size measure(ProposedSize p, LayoutContext&) const override {
    return {p.width.value_or(10), p.height.value_or(10)};
  }
  void place(LaidOutNode& out, ProposedSize, LayoutContext& ctx) const override {
    out.type = radius_ ? "roundedRectangle" : "rectangle";
    if (radius_) out.attributes["cornerRadius"] = *radius_;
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
    gfx::Rect r = out.frame;
    auto radius = radius_;
    double lw = style_.lineWidth;
    out.draw = [r, radius, fill, stroke, lw](gfx::GraphicsContext& g) {
      auto path = [&](double inset) {
        gfx::Rect in{r.x + inset, r.y + inset, std::max(0.0, r.width - 2 * inset), std::max(0.0, r.height - 2 * inset)};
        if (!radius) return gfx::Path::rect(in);
        const double corner = std::max(0.0, *radius - inset);
        return gfx::Path::roundedRect(in, {corner, corner});
      };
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
  explicit TextNode(Text::Style style) : style_(std::move(style)), shown_(text::shownText(style_)) {}
  gfx::Size measure(ProposedSize p, LayoutContext&) const override { return set(p).size(); }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    auto layout = set(p);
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
    out.draw = [layout, origin, color](gfx::GraphicsContext& g) { g.draw(layout, origin, color); };
  }

 private:
  gfx::TextLayout set(ProposedSize p) const {
    return gfx::TextLayout(shown_, style_.font, style_.tracking, {p.width, p.height, style_.lineLimit});
  }
  Text::Style style_;
  std::string shown_;
};

class ImageNode final : public Node {
 public:
  explicit ImageNode(Image::Style style) : style_(std::move(style)) {}
  gfx::Size measure(ProposedSize, LayoutContext&) const override {
    return symbols::size(style_.name, style_.size);
  }
  void place(LaidOutNode& out, ProposedSize, LayoutContext& ctx) const override {
    out.type = "symbol";
    out.attributes["symbol"] = style_.name;
    gfx::Font f = systemFont(style_.size, style_.weight);
    out.attributes["font"] = text::fontLabel(f);
    auto appearance = ctx.environment().appearance;
    auto primary = style_.primary.resolved(appearance);
    auto secondary = style_.secondary ? style_.secondary->resolved(appearance) : primary;
    out.attributes["rendering"] = style_.secondary ? "palette" : "monochrome";
    out.attributes["color"] = primary.hexString();
    if (style_.secondary) out.attributes["secondaryColor"] = secondary.hexString();
    gfx::Rect box = out.frame;
    std::string name = style_.name;
    out.draw = [name, box, primary, secondary](gfx::GraphicsContext& g) {
      symbols::draw(g, name, box, primary, secondary);
    };
  }

 private:
  Image::Style style_;
};

class EnvironmentReaderNode final : public Node {
 public:
  explicit EnvironmentReaderNode(std::function<View(const Environment&)> build) : build_(std::move(build)) {}
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override {
    return ctx.sizeThatFits(built(ctx).node(), p);
  }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    out = ctx.place(built(ctx).node(), p, out.frame.origin());
  }

 private:
  const View& built(LayoutContext& ctx) const {
    auto it = ctx.builtViews.find(this);
    if (it == ctx.builtViews.end()) it = ctx.builtViews.emplace(this, build_(ctx.environment())).first;
    return it->second;
  }
  std::function<View(const Environment&)> build_;
};

}  // namespace

View::View() : node_(std::make_shared<EmptyNode>()) {}

View View::frame(std::optional<double> width, std::optional<double> height, Alignment alignment) const {
  return View(std::make_shared<FixedFrameNode>(*this, width, height, alignment));
}
View View::frame(const FlexibleFrame& frame) const { return View(std::make_shared<FlexibleFrameNode>(*this, frame)); }
View View::padding(EdgeInsets insets) const { return View(std::make_shared<PaddingNode>(*this, insets)); }
View View::offset(double x, double y) const { return View(std::make_shared<OffsetNode>(*this, x, y)); }
View View::background(View behind, Alignment alignment) const {
  return View(std::make_shared<DecorationNode>(*this, std::move(behind), alignment, false));
}
View View::overlay(View above, Alignment alignment) const {
  return View(std::make_shared<DecorationNode>(*this, std::move(above), alignment, true));
}
View View::opacity(double value) const {
  return View(std::make_shared<WrapperNode>(*this, "opacity", Json{{"opacity", value}}, value));
}
View View::link(std::string url) const {
  return View(std::make_shared<WrapperNode>(*this, "link", Json{{"url", std::move(url)}}, 1));
}
View View::named(std::string name, Json attributes) const {
  return View(std::make_shared<WrapperNode>(*this, std::move(name), attributes.is_null() ? Json::object() : attributes,
                                            1));
}
View View::containerBackground(View background) const {
  return View(std::make_shared<WidgetValueNode>(*this, std::move(background), std::nullopt));
}
View View::widgetURL(std::optional<std::string> url) const {
  return View(std::make_shared<WidgetValueNode>(*this, std::nullopt, std::move(url)));
}

View VStack(HorizontalAlignment alignment, std::optional<double> spacing, std::vector<View> children) {
  return View(std::make_shared<StackNode>(Axis::vertical, int(alignment), spacing, std::move(children)));
}
View HStack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<View> children) {
  return View(std::make_shared<StackNode>(Axis::horizontal, int(alignment), spacing, std::move(children)));
}
View ZStack(Alignment alignment, std::vector<View> children) {
  return View(std::make_shared<ZStackNode>(alignment, std::move(children)));
}
View Spacer(std::optional<double> minLength) { return View(std::make_shared<SpacerNode>(minLength.value_or(8))); }
View ForEachViews(std::vector<std::pair<std::string, std::vector<View>>> items) {
  return View(std::make_shared<ForEachNode>(std::move(items)));
}
View Rectangle(ShapeStyle style) { return View(std::make_shared<ShapeNode>(std::nullopt, std::move(style))); }
View RoundedRectangle(double cornerRadius, ShapeStyle style) {
  return View(std::make_shared<ShapeNode>(cornerRadius, std::move(style)));
}
View EnvironmentReader(std::function<View(const Environment&)> build) {
  return View(std::make_shared<EnvironmentReaderNode>(std::move(build)));
}

Text Text::verbatim(std::string text) {
  Text t;
  t.style_.text = std::move(text);
  return t;
}
Text Text::key(const std::string& key, std::vector<std::int64_t> arguments) {
  Text t;
  t.style_.text = key;
  t.style_.localized = true;
  t.style_.arguments = std::move(arguments);
  return t;
}
Text Text::font(gfx::Font font) const {
  Text t = *this;
  bool mono = t.style_.font.monospacedDigits;
  t.style_.font = std::move(font);
  t.style_.font.monospacedDigits = t.style_.font.monospacedDigits || mono;
  return t;
}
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
Text Text::lineLimit(std::optional<int> lines) const {
  Text t = *this;
  t.style_.lineLimit = lines;
  return t;
}
Text Text::uppercased() const {
  Text t = *this;
  t.style_.uppercase = true;
  return t;
}
Text Text::monospacedDigit() const {
  Text t = *this;
  t.style_.font.monospacedDigits = true;
  return t;
}
Text Text::numericContentTransition(double value) const {
  Text t = *this;
  t.style_.numericTransition = value;
  return t;
}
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

}  // namespace brisel::ui
