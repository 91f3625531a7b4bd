// Layout: a view is asked for its size under a proposal, then placed; the
// result is a tree of laid-out nodes with frames in widget coordinates that
// can be drawn and dumped as JSON.
#pragma once

#include <functional>
#include <map>
#include <optional>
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

// Draws a laid-out tree in points.
void draw(const LaidOutNode& node, gfx::GraphicsContext& ctx);

// The state of one layout pass: the environment, a size memo, and the
// widget-level values that views set (container background, tap URL).
class LayoutContext {
 public:
  explicit LayoutContext(Environment env) : env_(env) {}
  const Environment& environment() const { return env_; }

  gfx::Size sizeThatFits(const Node& node, ProposedSize proposal);
  LaidOutNode place(const Node& node, ProposedSize proposal, gfx::Point origin);

  std::optional<View> containerBackground;
  std::optional<std::string> widgetURL;
  // Views that environment readers built in this pass, kept alive for it.
  std::map<const Node*, View> builtViews;

 private:
  struct Key {
    const Node* node;
    double w, h;
    bool hasW, hasH;
    bool operator<(const Key& o) const {
      return std::tie(node, w, h, hasW, hasH) < std::tie(o.node, o.w, o.h, o.hasW, o.hasH);
    }
  };
  Environment env_;
  std::map<Key, gfx::Size> memo_;
};

enum class Axis { horizontal, vertical };

// A view's behaviour. Subclasses are immutable; all per-pass state lives in
// the LayoutContext.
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

// Lays out `view` in `bounds` (the proposal is the bounds' size).
LaidOutNode layout(const View& view, gfx::Rect bounds, LayoutContext& ctx);

}  // namespace brisel::ui
