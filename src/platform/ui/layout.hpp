// Layout: a view is asked for its size under a proposal, then placed; the
// result is a tree of laid-out nodes with frames in widget coordinates that
// can be drawn and dumped as JSON.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/graphics/graphics_context.hpp"
#include "platform/ui/view.hpp"

namespace brisel::ui {

struct LaidOutNode {
  std::string type;
  gfx::Rect frame;
  // Extra fields of the dump: text, font, color, symbol, url, id, …
  nlohmann::ordered_json attributes = nlohmann::ordered_json::object();
  std::vector<LaidOutNode> children;
  // Draws this node itself (children are drawn after it, in order).
  std::function<void(gfx::GraphicsContext&)> draw;
  double opacity = 1;  // applies to the node and its children, as one layer

  nlohmann::ordered_json json() const;
  // Depth-first search for nodes whose type (or attribute text) matches.
  std::vector<const LaidOutNode*> find(const std::function<bool(const LaidOutNode&)>& match) const;
};

// Lays `view` out in `bounds` for `environment`: offered the bounds' size and
// placed at their origin.
LaidOutNode layout(const View& view, gfx::Rect bounds, const Environment& environment = {});

// Draws a laid-out tree in points.
void draw(const LaidOutNode& node, gfx::GraphicsContext& ctx);

}  // namespace brisel::ui
