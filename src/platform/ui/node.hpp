// Inside the view toolkit: the behaviour behind every view (Node), the state
// of one layout pass (LayoutContext) and the helpers the node kinds share.
// Views outside the toolkit never see these.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/ui/layout.hpp"
#include "platform/ui/state.hpp"
#include "platform/ui/view.hpp"

namespace brisel::ui {

// A size offered to a child; an absent dimension asks for the child's ideal size.
struct ProposedSize {
  std::optional<double> width, height;
  bool operator==(const ProposedSize&) const = default;

  std::optional<double> along(gfx::Axis axis) const { return axis == gfx::Axis::horizontal ? width : height; }
  std::optional<double> across(gfx::Axis axis) const { return axis == gfx::Axis::horizontal ? height : width; }
  static ProposedSize onAxis(gfx::Axis axis, std::optional<double> along, std::optional<double> across) {
    return axis == gfx::Axis::horizontal ? ProposedSize{along, across} : ProposedSize{across, along};
  }
};

// The state of one layout pass: the environment, the moment and the view
// states it is laid out with, the identity of the view at hand, a size memo,
// and the widget-level values that views set (container background, tap URL).
class LayoutContext {
 public:
  // Without a store of its own the pass keeps states for itself, so views
  // show their initial state.
  explicit LayoutContext(Environment env, ViewStates* states = nullptr, double now = 0);
  const Environment& environment() const { return env_; }
  double now() const { return now_; }
  ViewStates& states() { return *states_; }
  // The identity of the view being measured or placed: the path of child
  // components from the root.
  const std::string& identity() const { return path_; }

  // `component` names the child among its parent's children (its position,
  // or its key in repeated content); a parent of one child leaves it "0".
  gfx::Size sizeThatFits(const Node& node, ProposedSize proposal, const std::string& component = "0");
  // The node at `origin` with the size it chooses under `proposal`.
  LaidOutNode place(const Node& node, ProposedSize proposal, gfx::Point origin, const std::string& component = "0");

  std::optional<View> containerBackground;
  std::optional<std::string> widgetURL;
  // Views that readers built in this pass, kept alive for it.
  std::map<const Node*, View> builtViews;
  // Views that stateful views built in this pass, by identity.
  std::map<std::string, View> builtStates;

 private:
  struct Key {
    const Node* node;
    double w, h;
    bool hasW, hasH;
    bool operator==(const Key&) const = default;
  };
  // A pass looks sizes up far more often than it measures, a few hundred
  // of them: an open-addressed table of plain entries, grown by doubling.
  struct MemoEntry {
    Key key;
    gfx::Size size;
    bool used = false;
  };
  static std::size_t hash(const Key& key);
  gfx::Size* memoFind(const Key& key);
  void memoInsert(const Key& key, gfx::Size size);
  gfx::Size measured(const Node& node, ProposedSize proposal);
  Environment env_;
  std::unique_ptr<ViewStates> ownStates_;
  ViewStates* states_;
  double now_;
  std::string path_;
  std::vector<MemoEntry> memo_;
  std::size_t memoCount_ = 0;
};

// A view's behaviour. Subclasses are immutable; all per-pass state lives in
// the LayoutContext. Each kind lives with its family: stacks.cpp (stacks,
// spacers, repeated content, the empty view), frames.cpp (frames, paddings),
// decorations.cpp (backgrounds, overlays, offsets, opacity, links, names,
// widget values), leaves.cpp (shapes, text, symbol images, canvases) and
// environment.cpp (the environment and geometry readers).
class Node {
 public:
  virtual ~Node() = default;
  virtual gfx::Size measure(ProposedSize proposal, LayoutContext& ctx) const = 0;
  // Fills `out` (whose frame is already set) with its type, attributes,
  // drawing and children; `proposal` is the one the size was chosen under.
  virtual void place(LaidOutNode& out, ProposedSize proposal, LayoutContext& ctx) const = 0;
  // Spacers give up their space last; this is their minimum length.
  virtual std::optional<double> spacerMinimum() const { return std::nullopt; }
  // ForEach splices its items into the enclosing stack.
  virtual const std::vector<std::pair<std::string, std::vector<View>>>* forEachItems() const { return nullptr; }
  virtual bool isEmpty() const { return false; }
};

// A node that stands for a view it builds during the pass (from the
// environment, from its state): it measures and places as that view.
class BuildingNode : public Node {
 public:
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const final { return ctx.sizeThatFits(built(ctx).node(), p); }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const final {
    out = ctx.place(built(ctx).node(), p, out.frame.origin());
  }

 protected:
  // The view built for this pass, kept in `ctx` so that it is built once.
  virtual const View& built(LayoutContext& ctx) const = 0;
};

// Where a child of `child` size goes inside `container` under `alignment`.
double alignOffset(double container, double child, HorizontalAlignment alignment);
double alignOffset(double container, double child, VerticalAlignment alignment);
gfx::Point aligned(gfx::Rect container, gfx::Size child, Alignment alignment);

}  // namespace brisel::ui
