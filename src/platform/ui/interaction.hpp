// The toolkit's event API. A host (a window, a test, a picture sheet) shows
// one view tree in a rectangle, lays it out at moments of its own clock
// (seconds), feeds it pointer events in the tree's coordinates, and asks
// whether anything is still animating to know when to draw the next frame.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/layout.hpp"
#include "platform/ui/state.hpp"

namespace brisel::ui {

// The path from `root` to the front-most view under `point` that takes
// input (a click or hover), root first; empty when there is none. Views are
// hit by their frames, wherever they lie against their parent's; views
// drawn later are in front; a view at opacity 0 hides its whole subtree
// from the pointer.
std::vector<const LaidOutNode*> hitTest(const LaidOutNode& root, gfx::Point point);

class ViewHost {
 public:
  explicit ViewHost(gfx::Rect bounds, Environment environment = {});

  // Shows `view` laid out at `now`. Views that stood at the same place in
  // the tree before keep their state; the others start afresh.
  const LaidOutNode& show(View view, double now);
  // Lays the shown view out again at `now`: the next frame of an animation.
  const LaidOutNode& update(double now);
  const LaidOutNode& tree() const { return tree_; }
  void setBounds(gfx::Rect bounds) { bounds_ = bounds; }
  void setEnvironment(Environment environment) { environment_ = environment; }
  const Environment& environment() const { return environment_; }
  // Whether any view's state is still moving at `now`.
  bool isAnimating(double now) const { return states_.isAnimating(now); }

  // The pointer moved to `point` (or left the tree): views it enters or
  // leaves hear it, and the tree is laid out again when one did.
  void pointerMoved(gfx::Point point, double now);
  void pointerExited(double now);
  // A press, and its release: the action of the view pressed runs when the
  // release is over that view too. Returns whether an action ran.
  void pointerDown(gfx::Point point, double now);
  bool pointerUp(gfx::Point point, double now);
  // A press and release at one point.
  bool click(gfx::Point point, double now);

  // The tooltip at `point`: the help of the view hit there or of its
  // nearest ancestor that has one.
  std::optional<std::string> help(gfx::Point point) const;
  // The identities of the views the pointer hovers over, outermost first.
  std::vector<std::string> hovered() const;

 private:
  bool refreshHover(double now);
  void relayout(double now);
  gfx::Rect bounds_;
  Environment environment_;
  View view_;
  ViewStates states_;
  LaidOutNode tree_;
  std::optional<gfx::Point> pointer_;
  std::map<std::string, std::function<void(bool, double)>> hovered_;
  std::optional<std::string> pressed_;
};

}  // namespace brisel::ui
