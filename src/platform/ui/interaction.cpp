/*
 * Turns pointer events into hover and click handler calls on the laid-out tree. The host keeps the
 * last tree, the pointer position, the handlers of the views hovered over and the identity of the
 * view pressed. Each pointer event first refreshes the hover set, lays the tree out again if that
 * set changed, and only then looks for a click target. Since a layout replaces the tree, node
 * pointers from a hit test must not be used after one; identities carry over instead.
 */
#include "platform/ui/interaction.hpp"

#include <utility>

namespace brisel::ui {
namespace {

// Half-open, so a point on the edge shared by two frames belongs to one: with frames from 0 to 10
// and 10 to 20, x = 10 is in the second.
bool contains(const gfx::Rect& r, gfx::Point p) {
  return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

// Tries the children last to first, then the node itself, so what is drawn in front wins. A child
// is tried even when the point lies outside this node's frame. On a miss the node is popped again,
// leaving `path` as it was.
bool walk(const LaidOutNode& node, gfx::Point point, std::vector<const LaidOutNode*>& path) {
  if (!(node.opacity > 0)) return false;
  path.push_back(&node);
  for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
    if (walk(*it, point, path)) return true;
  if (node.takesInput() && contains(node.frame, point)) return true;
  path.pop_back();
  return false;
}

}  // namespace

std::vector<const LaidOutNode*> hitTest(const LaidOutNode& root, gfx::Point point) {
  std::vector<const LaidOutNode*> path;
  walk(root, point, path);
  return path;
}

ViewHost::ViewHost(gfx::Rect bounds, Environment environment) : bounds_(bounds), environment_(environment) {}

void ViewHost::relayout(double now) {
  tree_ = layout(view_, bounds_, environment_, states_, now);
  states_.sweep();
}

const LaidOutNode& ViewHost::show(View view, double now) {
  view_ = std::move(view);
  relayout(now);
  // The pointer may now rest over other views than before.
  if (refreshHover(now)) relayout(now);
  return tree_;
}

const LaidOutNode& ViewHost::update(double now) {
  relayout(now);
  return tree_;
}

// Compares the views now under the pointer with those of the last call, by identity. Views left
// hear it before views entered, through the handlers stored earlier, since the new tree may no
// longer hold them.
bool ViewHost::refreshHover(double now) {
  std::map<std::string, std::function<void(bool, double)>> inside;
  if (pointer_)
    for (const LaidOutNode* node : hitTest(tree_, *pointer_))
      if (node->hover) inside.emplace(node->identity, node->hover);
  bool changed = false;
  for (const auto& [identity, hover] : hovered_)
    if (!inside.count(identity)) {
      hover(false, now);
      changed = true;
    }
  for (const auto& [identity, hover] : inside)
    if (!hovered_.count(identity)) {
      hover(true, now);
      changed = true;
    }
  // Also renews the handlers of views that stay hovered, so a later exit calls the one from the
  // newer tree.
  hovered_ = std::move(inside);
  return changed;
}

void ViewHost::pointerMoved(gfx::Point point, double now) {
  pointer_ = point;
  if (refreshHover(now)) relayout(now);
}

void ViewHost::pointerExited(double now) {
  // Without a position the new set is empty, so every hovered view hears that the pointer left.
  pointer_.reset();
  if (refreshHover(now)) relayout(now);
}

void ViewHost::pointerDown(gfx::Point point, double now) {
  // Has to come before the hit test, as it may replace the tree that the path points into.
  pointerMoved(point, now);
  pressed_.reset();
  auto path = hitTest(tree_, point);
  for (auto it = path.rbegin(); it != path.rend(); ++it)
    if ((*it)->action) {
      // The innermost action on the path wins. Its identity is kept, not its address, because
      // layouts may happen before the release.
      pressed_ = (*it)->identity;
      return;
    }
}

bool ViewHost::pointerUp(gfx::Point point, double now) {
  pointerMoved(point, now);
  // Clears the press whatever follows, so a second release runs nothing.
  auto pressed = std::exchange(pressed_, std::nullopt);
  if (!pressed) return false;
  for (const LaidOutNode* node : hitTest(tree_, point))
    if (node->identity == *pressed && node->action) {
      // The action may change what the host shows next; this tree's
      // handlers stay valid until the host shows a new view.
      auto action = node->action;
      action();
      // Shows at once what the action changed in the views' states.
      relayout(now);
      return true;
    }
  return false;
}

bool ViewHost::click(gfx::Point point, double now) {
  pointerDown(point, now);
  return pointerUp(point, now);
}

std::optional<std::string> ViewHost::help(gfx::Point point) const {
  auto path = hitTest(tree_, point);
  for (auto it = path.rbegin(); it != path.rend(); ++it)
    if ((*it)->help) return (*it)->help;
  return std::nullopt;
}

std::vector<std::string> ViewHost::hovered() const {
  std::vector<std::string> out;
  // The hovered views lie on one path, so each identity is a prefix of the next and the map's
  // string order puts the outermost first.
  for (const auto& [identity, _] : hovered_) out.push_back(identity);
  return out;
}

}  // namespace brisel::ui
