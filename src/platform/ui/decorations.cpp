// Views that decorate one child: backgrounds and overlays, offsets, opacity,
// links and names, and the widget-level values.
#include "platform/ui/node.hpp"

namespace brisel::ui {
namespace {

using Json = nlohmann::ordered_json;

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
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override { return ctx.sizeThatFits(content_.node(), p); }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    out.type = above_ ? "overlay" : "background";
    auto content = ctx.place(content_.node(), p, out.frame.origin());
    ProposedSize dp{content.frame.width, content.frame.height};
    auto ds = ctx.sizeThatFits(decoration_.node(), dp, "1");
    auto decoration = ctx.place(decoration_.node(), dp, aligned(content.frame, ds, alignment_), "1");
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

}  // namespace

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
  return View(
      std::make_shared<WrapperNode>(*this, std::move(name), attributes.is_null() ? Json::object() : attributes, 1));
}
View View::containerBackground(View background) const {
  return View(std::make_shared<WidgetValueNode>(*this, std::move(background), std::nullopt));
}
View View::widgetURL(std::optional<std::string> url) const {
  return View(std::make_shared<WidgetValueNode>(*this, std::nullopt, std::move(url)));
}

}  // namespace brisel::ui
