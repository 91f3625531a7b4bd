#include "platform/ui/layout.hpp"

#include "platform/ui/node.hpp"

#include <cmath>


namespace brisel::ui {
namespace {

double rounded(double v) {
  // Frames are reported to 1/1000 point: enough for tests and readers, and
  // free of float noise.
  double r = std::round(v * 1000) / 1000;
  return r == 0 ? 0 : r;
}

}  // namespace

nlohmann::ordered_json LaidOutNode::json() const {
  nlohmann::ordered_json j;
  j["type"] = type;
  j["frame"] = {rounded(frame.x), rounded(frame.y), rounded(frame.width), rounded(frame.height)};
  for (const auto& [key, value] : attributes.items()) j[key] = value;
  if (!children.empty()) {
    j["children"] = nlohmann::ordered_json::array();
    for (const auto& c : children) j["children"].push_back(c.json());
  }
  return j;
}

std::vector<const LaidOutNode*> LaidOutNode::find(const std::function<bool(const LaidOutNode&)>& match) const {
  std::vector<const LaidOutNode*> out;
  std::function<void(const LaidOutNode&)> walk = [&](const LaidOutNode& n) {
    if (match(n)) out.push_back(&n);
    for (const auto& c : n.children) walk(c);
  };
  walk(*this);
  return out;
}

void draw(const LaidOutNode& node, gfx::GraphicsContext& ctx) {
  if (!(node.opacity > 0)) return;
  auto content = [&node](gfx::GraphicsContext& g) {
    if (node.draw) node.draw(g);
    for (const auto& c : node.children) draw(c, g);
  };
  if (node.opacity >= 1) {
    content(ctx);
    return;
  }
  // One layer, so that overlapping children fade together.
  gfx::GraphicsContext faded = ctx;
  faded.setOpacity(ctx.opacity() * node.opacity);
  faded.drawLayer(content);
}

gfx::Size LayoutContext::sizeThatFits(const Node& node, ProposedSize proposal) {
  Key key{&node, proposal.width.value_or(0), proposal.height.value_or(0), proposal.width.has_value(),
          proposal.height.has_value()};
  auto it = memo_.find(key);
  if (it != memo_.end()) return it->second;
  gfx::Size size = node.measure(proposal, *this);
  memo_.emplace(key, size);
  return size;
}

LaidOutNode LayoutContext::place(const Node& node, ProposedSize proposal, gfx::Point origin) {
  LaidOutNode out;
  gfx::Size size = sizeThatFits(node, proposal);
  out.frame = {origin.x, origin.y, size.width, size.height};
  node.place(out, proposal, *this);
  return out;
}

LaidOutNode layout(const View& view, gfx::Rect bounds, const Environment& environment) {
  LayoutContext ctx(environment);
  return ctx.place(view.node(), ProposedSize{bounds.width, bounds.height}, bounds.origin());
}

double alignOffset(double container, double child, HorizontalAlignment alignment) {
  switch (alignment) {
    case HorizontalAlignment::leading: return 0;
    case HorizontalAlignment::center: return (container - child) / 2;
    case HorizontalAlignment::trailing: return container - child;
  }
  return 0;
}

double alignOffset(double container, double child, VerticalAlignment alignment) {
  switch (alignment) {
    case VerticalAlignment::top: return 0;
    case VerticalAlignment::center: return (container - child) / 2;
    case VerticalAlignment::bottom: return container - child;
  }
  return 0;
}

gfx::Point aligned(gfx::Rect container, gfx::Size child, Alignment alignment) {
  return {container.x + alignOffset(container.width, child.width, alignment.horizontal),
          container.y + alignOffset(container.height, child.height, alignment.vertical)};
}

}  // namespace brisel::ui
