// Views that take input or change how their child is drawn: buttons, hover
// tracking, tooltips, rotation, clipping and shadows.
#include <cmath>

#include "platform/ui/node.hpp"

namespace brisel::ui {
namespace {

// Rounds to three decimals, so 12.34567 becomes 12.346. Only attribute values go through it here;
// the rotation that gets drawn keeps its full precision.
double rounded(double v) { return std::round(v * 1000) / 1000; }

// One child in a node of its own, which `configure` sets up once placed.
class EffectNode final : public Node {
 public:
  using Configure = std::function<void(LaidOutNode&, LayoutContext&)>;
  EffectNode(View child, std::string type, Configure configure)
      : child_(std::move(child)), type_(std::move(type)), configure_(std::move(configure)) {}
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override { return ctx.sizeThatFits(child_.node(), p); }
  // Relies on the caller having set the frame. The child gets the same proposal and origin as this
  // node, so both frames agree, and `configure_` runs last, when it can read the finished frame.
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    out.type = type_;
    out.children.push_back(ctx.place(child_.node(), p, out.frame.origin()));
    configure_(out, ctx);
  }

 private:
  View child_;
  std::string type_;
  Configure configure_;
};

View effect(const View& child, std::string type, EffectNode::Configure configure) {
  return View(std::make_shared<EffectNode>(child, std::move(type), std::move(configure)));
}

}  // namespace

View Button(View label, std::function<void()> action) {
  return effect(label, "button", [action](LaidOutNode& out, LayoutContext&) {
    const gfx::Rect& f = out.frame;
    out.attributes["clickTarget"] =
        std::vector<double>{rounded(f.x), rounded(f.y), rounded(f.width), rounded(f.height)};
    // A button without an action still takes the click, doing nothing.
    out.action = action ? action : [] {};
  });
}

// An empty `action` is replaced by one that does nothing, because takesInput() tests whether a
// handler is set.
View View::onHover(std::function<void(bool, double)> action) const {
  return effect(*this, "hover",
                [action](LaidOutNode& out, LayoutContext&) { out.hover = action ? action : [](bool, double) {}; });
}

// Setting `help` does not make the node take input. ViewHost::help finds the text only when this
// node is on the path to a view that does, as when it wraps a button.
View View::help(std::string text) const {
  return effect(*this, "help", [text](LaidOutNode& out, LayoutContext&) { out.help = text; });
}

// The frame stays unturned: only drawing applies the angle, so neighbours are laid out as if there
// were no rotation.
View View::rotationEffect(double degrees) const {
  return effect(*this, "rotation", [degrees](LaidOutNode& out, LayoutContext&) {
    out.attributes["degrees"] = rounded(degrees);
    out.rotation = degrees;
  });
}

View View::clipShape(double cornerRadius) const {
  return effect(*this, "clip", [cornerRadius](LaidOutNode& out, LayoutContext&) {
    // A radius of 0 or less clips to the plain frame and leaves the attribute out.
    if (cornerRadius > 0) out.attributes["cornerRadius"] = cornerRadius;
    out.clip =
        cornerRadius > 0 ? gfx::Path::roundedRect(out.frame, {cornerRadius, cornerRadius}) : gfx::Path::rect(out.frame);
  });
}

View View::shadow(gfx::Color color, double radius, double x, double y) const {
  return effect(*this, "shadow", [color, radius, x, y](LaidOutNode& out, LayoutContext& ctx) {
    // The color is fixed for the appearance of this pass, so a change of appearance shows only
    // after a new layout.
    auto resolved = color.resolved(ctx.environment().appearance);
    out.attributes["color"] = resolved.hexString();
    out.attributes["radius"] = radius;
    out.attributes["offset"] = std::vector<double>{x, y};
    out.shadow = LaidOutNode::Shadow{resolved, radius, x, y};
  });
}

}  // namespace brisel::ui
