// Stacks along an axis and layered, spacers, repeated content, and the
// empty view.
#include <algorithm>
#include <cmath>

#include "platform/ui/node.hpp"

namespace brisel::ui {
namespace {

// Stands for no view. The splicing below drops it by isEmpty, so in a stack it takes neither room
// nor spacing.
class EmptyNode final : public Node {
 public:
  gfx::Size measure(ProposedSize, LayoutContext&) const override { return {}; }
  void place(LaidOutNode& out, ProposedSize, LayoutContext&) const override { out.type = "empty"; }
  bool isEmpty() const override { return true; }
};

struct Child {
  View view;
  std::optional<std::string> id;
  // The child's identity among its siblings: its place in the list as
  // written, and for repeated content the item's key, so that an item keeps
  // its state when others come and go.
  std::string component;
};

// Flattens the groups of repeated content into `out`. The index g also counts the empty views it
// skips, so a view keeps its component when an empty sibling before it gains content: prefix "2",
// key "mon" and the second view give "2[mon].1".
void spliceItems(const std::vector<std::pair<std::string, std::vector<View>>>& items, const std::string& prefix,
                 std::vector<Child>& out) {
  for (const auto& [key, group] : items)
    for (std::size_t g = 0; g < group.size(); ++g)
      if (!group[g].node().isEmpty()) out.push_back({group[g], key, prefix + "[" + key + "]." + std::to_string(g)});
}

// Replaces repeated content by its items, so that a stack sizes and spaces them as its own
// children. Components use the index in `views`, not in the result: with an empty view at 1, the
// view at 2 is still "2".
std::vector<Child> splice(std::vector<View> views) {
  std::vector<Child> out;
  for (std::size_t i = 0; i < views.size(); ++i) {
    auto& v = views[i];
    if (auto items = v.node().forEachItems())
      spliceItems(*items, std::to_string(i), out);
    else if (!v.node().isEmpty())
      out.push_back({std::move(v), std::nullopt, std::to_string(i)});
  }
  return out;
}

constexpr double defaultSpacing = 8;

class StackNode final : public Node {
 public:
  // Children are aligned across the axis by the matching half of `alignment`.
  StackNode(gfx::Axis axis, Alignment alignment, std::optional<double> spacing, std::vector<View> children)
      : StackNode(axis, alignment, spacing, splice(std::move(children))) {}
  // Takes children already spliced, so ForEachNode can pass its items with their own components.
  StackNode(gfx::Axis axis, Alignment alignment, std::optional<double> spacing, std::vector<Child> children)
      : axis_(axis), alignment_(alignment), spacing_(spacing.value_or(defaultSpacing)), children_(std::move(children)) {
  }

  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override {
    auto d = distribute(p, ctx);
    double main = 0, cross = 0;
    for (const auto& s : d.sizes) {
      main += s.along(axis_);
      cross = std::max(cross, s.across(axis_));
    }
    // The size is unsigned, so without the check an empty stack would wrap size() - 1 round to a
    // huge number. Children 20, 30 and 10 long at spacing 8 give 60 + 16 = 76.
    if (!children_.empty()) main += spacing_ * double(children_.size() - 1);
    return gfx::Size::onAxis(axis_, main, cross);
  }

  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    out.type = axis_ == gfx::Axis::horizontal ? "hstack" : "vstack";
    // Makes the same split as measure does for this proposal; another one would give the children
    // lengths that measure did not add up.
    auto d = distribute(p, ctx);
    double cursor = out.frame.origin().along(axis_);
    double crossSize = out.frame.size().across(axis_);
    for (std::size_t i = 0; i < children_.size(); ++i) {
      const double childCross = d.sizes[i].across(axis_);
      const bool horizontal = axis_ == gfx::Axis::horizontal;
      const double crossOffset = horizontal ? alignOffset(crossSize, childCross, alignment_.vertical)
                                            : alignOffset(crossSize, childCross, alignment_.horizontal);
      const gfx::Point origin =
          horizontal ? gfx::Point{cursor, out.frame.y + crossOffset} : gfx::Point{out.frame.x + crossOffset, cursor};
      // Proposal and component must match those the child was sized with, or it would be placed
      // under another identity than it was measured under.
      auto child = ctx.place(children_[i].view.node(), d.proposals[i], origin, children_[i].component);
      if (children_[i].id) child.attributes["id"] = *children_[i].id;
      out.children.push_back(std::move(child));
      cursor += d.sizes[i].along(axis_) + spacing_;
    }
  }

 private:
  struct Distribution {
    std::vector<ProposedSize> proposals;
    std::vector<gfx::Size> sizes;
  };

  // Offers the children the main length in order of flexibility, least
  // flexible first, each an equal share of what is left; spacers keep their
  // minimum and share whatever remains at the end, so they only ever take
  // space the other children leave.
  Distribution distribute(ProposedSize p, LayoutContext& ctx) const {
    std::size_t n = children_.size();
    Distribution d{std::vector<ProposedSize>(n), std::vector<gfx::Size>(n)};
    auto cross = p.across(axis_);
    auto main = p.along(axis_);
    if (!main) {
      for (std::size_t i = 0; i < n; ++i) {
        auto minimum = children_[i].view.node().spacerMinimum();
        d.proposals[i] =
            minimum ? ProposedSize::onAxis(axis_, *minimum, 0.0) : ProposedSize::onAxis(axis_, std::nullopt, cross);
        d.sizes[i] = ctx.sizeThatFits(children_[i].view.node(), d.proposals[i], children_[i].component);
      }
      return d;
    }
    // Falls below zero when the gaps alone exceed the length, which is why the shares below are
    // clamped.
    double remaining = *main - (n > 0 ? spacing_ * double(n - 1) : 0);
    std::vector<std::size_t> others, spacers;
    std::vector<double> flexibility(n, 0);
    double reserved = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const Node& c = children_[i].view.node();
      const std::string& component = children_[i].component;
      // Spacers are not probed; their minimum is held back so that the other children are not
      // offered it.
      if (auto minimum = c.spacerMinimum()) {
        spacers.push_back(i);
        reserved += *minimum;
        continue;
      }
      others.push_back(i);
      // The range between an offer of nothing and an unlimited one: a child of fixed length scores
      // 0 and is served first.
      double lo = ctx.sizeThatFits(c, ProposedSize::onAxis(axis_, 0.0, cross), component).along(axis_);
      double hi = ctx.sizeThatFits(c, ProposedSize::onAxis(axis_, infinity, cross), component).along(axis_);
      flexibility[i] = hi - lo;
    }
    std::stable_sort(others.begin(), others.end(),
                     [&](std::size_t a, std::size_t b) { return flexibility[a] < flexibility[b]; });
    remaining -= reserved;
    std::size_t left = others.size();
    for (std::size_t i : others) {
      // Dividing by the children still waiting, this one included, passes on what earlier ones
      // left unused. At length 200 and spacing 8, with children that take 50 and 30 and a spacer
      // of minimum 8, 200 - 16 - 8 = 176 is shared: the first is offered 88 and takes 50, the
      // second is offered 126 and takes 30, leaving 96.
      double share = std::max(0.0, remaining / double(left--));
      d.proposals[i] = ProposedSize::onAxis(axis_, share, cross);
      d.sizes[i] = ctx.sizeThatFits(children_[i].view.node(), d.proposals[i], children_[i].component);
      remaining -= d.sizes[i].along(axis_);
    }
    // The reserve returns before the spacers divide the rest: in the example above 96 + 8 = 104
    // goes to the one spacer, and 50 + 30 + 104 + 16 fills the 200.
    remaining += reserved;
    left = spacers.size();
    for (std::size_t i : spacers) {
      double minimum = *children_[i].view.node().spacerMinimum();
      // The minimum holds even when nothing is left, so a crowded stack grows past its proposal.
      // With 30 left and minimums 20 and 5, the first spacer takes 20 and the second 10.
      double share = std::max(minimum, remaining / double(left--));
      d.proposals[i] = ProposedSize::onAxis(axis_, share, 0.0);
      d.sizes[i] = ctx.sizeThatFits(children_[i].view.node(), d.proposals[i], children_[i].component);
      remaining -= d.sizes[i].along(axis_);
    }
    return d;
  }

  gfx::Axis axis_;
  Alignment alignment_;
  double spacing_;
  std::vector<Child> children_;
};

class ZStackNode final : public Node {
 public:
  ZStackNode(Alignment alignment, std::vector<View> children)
      : alignment_(alignment), children_(splice(std::move(children))) {}
  // Offers each child the whole proposal; the greatest width and the greatest height may come from
  // different children.
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override {
    gfx::Size size;
    for (const auto& c : children_) {
      auto s = ctx.sizeThatFits(c.view.node(), p, c.component);
      size.width = std::max(size.width, s.width);
      size.height = std::max(size.height, s.height);
    }
    return size;
  }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    out.type = "zstack";
    for (const auto& c : children_) {
      auto s = ctx.sizeThatFits(c.view.node(), p, c.component);
      auto child = ctx.place(c.view.node(), p, aligned(out.frame, s, alignment_), c.component);
      if (c.id) child.attributes["id"] = *c.id;
      out.children.push_back(std::move(child));
    }
  }

 private:
  Alignment alignment_;
  std::vector<Child> children_;
};

// Reaches the layout in two ways: an enclosing stack reads forEachItems and lays the items out
// itself, while stack_ serves when the node is measured or placed directly.
class ForEachNode final : public Node {
 public:
  explicit ForEachNode(std::vector<std::pair<std::string, std::vector<View>>> items)
      : items_(std::move(items)), stack_(gfx::Axis::vertical, Alignment::center(), std::nullopt, children()) {}
  // Outside a stack it lays its items out as a vertical stack.
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override { return stack_.measure(p, ctx); }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override { stack_.place(out, p, ctx); }
  const std::vector<std::pair<std::string, std::vector<View>>>* forEachItems() const override { return &items_; }

 private:
  std::vector<Child> children() const {
    std::vector<Child> all;
    spliceItems(items_, "", all);
    return all;
  }
  // Must stay declared before stack_: members are built in declaration order, and stack_ is
  // initialised from children(), which reads items_.
  std::vector<std::pair<std::string, std::vector<View>>> items_;
  StackNode stack_;
};

class SpacerNode final : public Node {
 public:
  explicit SpacerNode(double minimum) : minimum_(minimum) {}
  // Takes what it is offered; a stack offers its length along the axis
  // (never below the minimum) and nothing across it, as a gap has no thickness.
  gfx::Size measure(ProposedSize p, LayoutContext&) const override {
    // A missing or infinite offer yields the minimum, so unlimited length does not make the spacer
    // infinite; a negative one yields 0. A finite offer below the minimum is taken as it is, so
    // keeping that floor is up to the stack.
    auto take = [&](std::optional<double> v) { return v && std::isfinite(*v) ? std::max(0.0, *v) : minimum_; };
    return {take(p.width), take(p.height)};
  }
  void place(LaidOutNode& out, ProposedSize, LayoutContext&) const override {
    out.type = "spacer";
    out.attributes["minLength"] = minimum_;
  }
  std::optional<double> spacerMinimum() const override { return minimum_; }

 private:
  double minimum_;
};

}  // namespace

View::View() : node_(std::make_shared<EmptyNode>()) {}

View VStack(HorizontalAlignment alignment, std::optional<double> spacing, std::vector<View> children) {
  return View(std::make_shared<StackNode>(gfx::Axis::vertical, Alignment{alignment, VerticalAlignment::center}, spacing,
                                          std::move(children)));
}
View HStack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<View> children) {
  return View(std::make_shared<StackNode>(gfx::Axis::horizontal, Alignment{HorizontalAlignment::center, alignment},
                                          spacing, std::move(children)));
}
View ZStack(Alignment alignment, std::vector<View> children) {
  return View(std::make_shared<ZStackNode>(alignment, std::move(children)));
}
// This 8 is separate from defaultSpacing: changing one leaves the other as it is.
View Spacer(std::optional<double> minLength) { return View(std::make_shared<SpacerNode>(minLength.value_or(8))); }
View ForEachViews(std::vector<std::pair<std::string, std::vector<View>>> items) {
  return View(std::make_shared<ForEachNode>(std::move(items)));
}

}  // namespace brisel::ui
