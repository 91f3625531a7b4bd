// Layout: a view is asked for its size under a proposal, then placed; the
// result is a tree of laid-out nodes with frames in widget coordinates that
// can be drawn, and dumped as JSON by tree_json.hpp.
#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/graphics_context.hpp"
#include "platform/ui/fields.hpp"
#include "platform/ui/state.hpp"
#include "platform/ui/view.hpp"

namespace brisel::ui {

struct LaidOutNode {
  std::string type;
  gfx::Rect frame;
  // What the dump says of the node besides its type and frame: text, font,
  // color, symbol, url, id, …
  Fields attributes;
  // The view's tooltip.
  std::optional<std::string> help;
  // The name a host looks the node up by (View::anchor); empty: none.
  std::string anchor;
  // For a canvas, the value it draws from (ui::Canvas), so that a host can
  // draw the same thing its own way; empty for other nodes.
  std::any content;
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

  // Depth-first search for the nodes `match` accepts, in tree order.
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
