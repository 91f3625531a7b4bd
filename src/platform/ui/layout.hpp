// Layout: a view is asked for its size under a proposal, then placed; the
// result is a tree of laid-out nodes with frames in widget coordinates that
// can be drawn and dumped as JSON.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/graphics/graphics_context.hpp"
#include "platform/ui/state.hpp"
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
  // Effects on the node and its children: a turn about the frame's centre
  // (degrees, clockwise on screen), a clip, and a shadow of what they draw.
  double rotation = 0;
  std::optional<gfx::Path> clip;
  struct Shadow {
    gfx::RGBA color;
    double radius = 0;  // blur radius in points
    double x = 0, y = 0;
  };
  std::optional<Shadow> shadow;

  // Input. The view's identity (its place in the tree, the same in every
  // layout of the same structure); a click inside the frame runs `action`;
  // `hover` hears the pointer come in (true) and go out (false) at a moment.
  std::string identity;
  std::function<void()> action;
  std::function<void(bool inside, double now)> hover;
  bool takesInput() const { return action || hover; }

  nlohmann::ordered_json json() const;
  // Depth-first search for nodes whose type (or attribute text) matches.
  std::vector<const LaidOutNode*> find(const std::function<bool(const LaidOutNode&)>& match) const;
};

// Lays `view` out in `bounds` for `environment`: offered the bounds' size and
// placed at their origin.
LaidOutNode layout(const View& view, gfx::Rect bounds, const Environment& environment = {});
// The same at the moment `now`, with the view-local states kept in `states`
// (views that first appear there start in their initial state).
LaidOutNode layout(const View& view, gfx::Rect bounds, const Environment& environment, ViewStates& states, double now);

// Draws a laid-out tree in points.
void draw(const LaidOutNode& node, gfx::GraphicsContext& ctx);

}  // namespace brisel::ui
