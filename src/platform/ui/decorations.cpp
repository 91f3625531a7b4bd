// Views that decorate one child: backgrounds and overlays, offsets, opacity,
// links, names and anchors, and the widget-level values.
#include "platform/ui/node.hpp"

namespace brisel::ui {
namespace {

// Reports the child's own size, so whatever is laid out around this view takes no notice of the
// shift and the moved child may reach outside this node's frame.
class OffsetNode final : public Node {
 public:
  OffsetNode(View child, double x, double y) : child_(std::move(child)), x_(x), y_(y) {}
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override { return ctx.sizeThatFits(child_.node(), p); }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    out.type = "offset";
    out.attributes["offset"] = std::vector<double>{x_, y_};
    // Only the child's origin moves: with this frame at (10, 20) and an offset of (3, -5) the
    // child is placed at (13, 15), while out.frame stays where it was.
    out.children.push_back(ctx.place(child_.node(), p, {out.frame.x + x_, out.frame.y + y_}));
  }

 private:
  View child_;
  double x_, y_;
};

// Takes its size from the content alone. The decoration is offered the size the content ended up
// with and is aligned within it, so a large decoration can spill over the edges but never makes
// the view bigger.
class DecorationNode final : public Node {
 public:
  DecorationNode(View content, View decoration, Alignment a, bool above)
      : content_(std::move(content)), decoration_(std::move(decoration)), alignment_(a), above_(above) {}
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override { return ctx.sizeThatFits(content_.node(), p); }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    out.type = above_ ? "overlay" : "background";
    // The content has to be placed first, since its frame gives the decoration both its proposal
    // and the box it is aligned in.
    auto content = ctx.place(content_.node(), p, out.frame.origin());
    ProposedSize dp{content.frame.width, content.frame.height};
    // The decoration is measured and placed with the same proposal and the same "1", which the
    // content's calls do without. Keep the two calls alike, so that the size used for the
    // alignment is that of the decoration placed.
    auto ds = ctx.sizeThatFits(decoration_.node(), dp, "1");
    auto decoration = ctx.place(decoration_.node(), dp, aligned(content.frame, ds, alignment_), "1");
    // The child that lies behind comes first: the decoration for a background, the content for an
    // overlay.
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
  WrapperNode(View child, std::string type, Fields fields, double opacity)
      : child_(std::move(child)), type_(std::move(type)), fields_(std::move(fields)), opacity_(opacity) {}
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override { return ctx.sizeThatFits(child_.node(), p); }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    out.type = type_;
    for (const auto& [name, value] : fields_) out.attributes[name] = value;
    // Kept apart from the fields: an opacity view gives its value both here and as a field, while
    // links and named views pass 1 here.
    out.opacity = opacity_;
    out.children.push_back(ctx.place(child_.node(), p, out.frame.origin()));
  }

 private:
  View child_;
  std::string type_;
  Fields fields_;
  double opacity_;
};

// Marks its child's node with an anchor and is otherwise that child, down to
// the identities below it: it places the child in its own stead rather than
// as a child of its own.
class AnchorNode final : public Node {
 public:
  AnchorNode(View child, std::string name) : child_(std::move(child)), name_(std::move(name)) {}
  // Asks the child directly instead of through ctx.sizeThatFits, to match place, which has the
  // child fill in this same node.
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override { return child_.node().measure(p, ctx); }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    child_.node().place(out, p, ctx);
    // Set after the child has filled in the node, so of two anchors in a row the outer name stays:
    // v.anchor("a").anchor("b") ends up as "b".
    out.anchor = name_;
  }
  // Both answers are passed on from the child, so that putting an anchor on a view does not change
  // them.
  std::optional<double> spacerMinimum() const override { return child_.node().spacerMinimum(); }
  bool isEmpty() const override { return child_.node().isEmpty(); }

 private:
  View child_;
  std::string name_;
};

// Sets a widget-level value and otherwise is its child.
class WidgetValueNode final : public Node {
 public:
  WidgetValueNode(View child, std::optional<View> background, std::optional<std::optional<std::string>> url)
      : child_(std::move(child)), background_(std::move(background)), url_(std::move(url)) {}
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override { return ctx.sizeThatFits(child_.node(), p); }
  // Writes its value into the context before it places the child, and the order matters: in
  // v.containerBackground(a).containerBackground(b) the node with b runs first, and the one with a
  // then finds the value taken.
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    // The outermost modifier wins, as the host reads the value nearest the root.
    if (background_ && !ctx.containerBackground) ctx.containerBackground = background_;
    // The outer optional tells whether this node sets a URL at all, the inner one whether that URL
    // is present. A null URL leaves the context alone, so a modifier further in can still supply
    // one.
    if (url_ && *url_ && !ctx.widgetURL) ctx.widgetURL = **url_;
    // The child's node replaces this one whole, so the modifier leaves no level of its own in the
    // tree.
    out = ctx.place(child_.node(), p, out.frame.origin());
  }

 private:
  View child_;
  std::optional<View> background_;
  std::optional<std::optional<std::string>> url_;
};

}  // namespace

// Like the modifiers below, leaves this view unchanged and returns a new one whose node holds a
// copy of it. The order of calls is therefore the nesting, with the last modifier outermost.
View View::offset(double x, double y) const { return View(std::make_shared<OffsetNode>(*this, x, y)); }
View View::background(View behind, Alignment alignment) const {
  return View(std::make_shared<DecorationNode>(*this, std::move(behind), alignment, false));
}
View View::overlay(View above, Alignment alignment) const {
  return View(std::make_shared<DecorationNode>(*this, std::move(above), alignment, true));
}
View View::opacity(double value) const {
  return View(std::make_shared<WrapperNode>(*this, "opacity", Fields{{"opacity", value}}, value));
}
View View::link(std::string url) const {
  return View(std::make_shared<WrapperNode>(*this, "link", Fields{{"url", std::move(url)}}, 1));
}
View View::named(std::string name, Fields fields) const {
  return View(std::make_shared<WrapperNode>(*this, std::move(name), std::move(fields), 1));
}
View View::anchor(std::string name) const { return View(std::make_shared<AnchorNode>(*this, std::move(name))); }
View View::containerBackground(View background) const {
  return View(std::make_shared<WidgetValueNode>(*this, std::move(background), std::nullopt));
}
View View::widgetURL(std::optional<std::string> url) const {
  return View(std::make_shared<WidgetValueNode>(*this, std::nullopt, std::move(url)));
}

}  // namespace brisel::ui
