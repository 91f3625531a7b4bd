// Frames, fixed and flexible, and paddings.
#include <algorithm>
#include <cmath>

#include "platform/ui/node.hpp"

namespace brisel::ui {
namespace {

// A fixed side is both what the child is offered and what the frame reports, whatever size the
// child takes. A side left open passes the proposal through and follows the child: width 100 and
// no height around a child of 40 by 20 gives 100 by 20.
class FixedFrameNode final : public Node {
 public:
  FixedFrameNode(View child, std::optional<double> w, std::optional<double> h, Alignment a)
      : child_(std::move(child)), width_(w), height_(h), alignment_(a) {}
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override {
    auto s = ctx.sizeThatFits(child_.node(), childProposal(p));
    return {width_.value_or(s.width), height_.value_or(s.height)};
  }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    out.type = "frame";
    if (width_) out.attributes["width"] = *width_;
    if (height_) out.attributes["height"] = *height_;
    auto cp = childProposal(p);
    // The child's size is needed again to align it in the frame. It has to come from the same
    // proposal as in measure, or the child could be placed at a size the frame was not measured
    // for.
    auto s = ctx.sizeThatFits(child_.node(), cp);
    out.children.push_back(ctx.place(child_.node(), cp, aligned(out.frame, s, alignment_)));
  }

 private:
  ProposedSize childProposal(ProposedSize p) const { return {width_ ? width_ : p.width, height_ ? height_ : p.height}; }
  View child_;
  std::optional<double> width_, height_;
  Alignment alignment_;
};

// Bounds work twice: they clamp what the child is offered, and then decide how far the frame
// follows the offer rather than the child.
class FlexibleFrameNode final : public Node {
 public:
  FlexibleFrameNode(View child, View::FlexibleFrame f) : child_(std::move(child)), f_(f) {}
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override {
    auto s = ctx.sizeThatFits(child_.node(), childProposal(p));
    return {resolve(s.width, p.width, f_.minWidth, f_.maxWidth),
            resolve(s.height, p.height, f_.minHeight, f_.maxHeight)};
  }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    out.type = "frame";
    auto put = [&](const char* key, const std::optional<double>& v) {
      // An infinite bound is allowed and is written as a text, since JSON has no number for it.
      if (v) out.attributes[key] = std::isfinite(*v) ? FieldValue(*v) : FieldValue("infinity");
    };
    put("minWidth", f_.minWidth);
    put("maxWidth", f_.maxWidth);
    put("minHeight", f_.minHeight);
    put("maxHeight", f_.maxHeight);
    auto cp = childProposal(p);
    auto s = ctx.sizeThatFits(child_.node(), cp);
    out.children.push_back(ctx.place(child_.node(), cp, aligned(out.frame, s, f_.alignment)));
  }

 private:
  static std::optional<double> clampProposal(std::optional<double> v, std::optional<double> lo,
                                             std::optional<double> hi) {
    // No proposal stays none even when there are bounds, so the child is still asked for its ideal
    // size.
    if (!v) return v;
    double r = *v;
    if (lo) r = std::max(*lo, r);
    // The maximum is applied last and wins if it is below the minimum.
    if (hi) r = std::min(*hi, r);
    return r;
  }
  // The frame takes the proposal within its bounds where it has them, and
  // otherwise follows the child.
  static double resolve(double child, std::optional<double> proposed, std::optional<double> lo,
                        std::optional<double> hi) {
    // A minimum lets the frame shrink below the child towards the offer, a maximum lets it grow
    // beyond the child towards the offer. With a child of 50 and an offer of 200, a minimum of 80
    // alone gives 80, a maximum of 150 alone gives 150, and an infinite maximum gives the full
    // 200. Without a proposal the offer counts as the child's size, so an infinite maximum then
    // gives 50.
    double r = child;
    double offered = proposed.value_or(child);
    if (lo) r = std::max(*lo, std::min(r, offered));
    if (hi) r = std::min(*hi, std::max(r, offered));
    return r;
  }
  ProposedSize childProposal(ProposedSize p) const {
    return {clampProposal(p.width, f_.minWidth, f_.maxWidth), clampProposal(p.height, f_.minHeight, f_.maxHeight)};
  }
  View child_;
  View::FlexibleFrame f_;
};

class PaddingNode final : public Node {
 public:
  PaddingNode(View child, EdgeInsets insets) : child_(std::move(child)), insets_(insets) {}
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override {
    auto s = ctx.sizeThatFits(child_.node(), childProposal(p));
    // Insets may be negative, so the sum is kept from falling below zero. With 8 on every side a
    // child of 100 by 20 gives 116 by 36.
    return {std::max(0.0, s.width + insets_.leading + insets_.trailing),
            std::max(0.0, s.height + insets_.top + insets_.bottom)};
  }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    out.type = "padding";
    // The order in the list is top, leading, bottom, trailing.
    out.attributes["insets"] = std::vector<double>{insets_.top, insets_.leading, insets_.bottom, insets_.trailing};
    out.children.push_back(
        ctx.place(child_.node(), childProposal(p), {out.frame.x + insets_.leading, out.frame.y + insets_.top}));
  }

 private:
  ProposedSize childProposal(ProposedSize p) const {
    // Takes the insets off the offer but never goes below zero: 200 less 16 offers 184, and 10
    // less 16 offers 0. An open side stays open.
    auto shrink = [](std::optional<double> v, double by) -> std::optional<double> {
      if (!v) return v;
      return std::max(0.0, *v - by);
    };
    return {shrink(p.width, insets_.leading + insets_.trailing), shrink(p.height, insets_.top + insets_.bottom)};
  }
  View child_;
  EdgeInsets insets_;
};

// The child at its ideal size along the fixed axes, whatever it is offered.
class FixedSizeNode final : public Node {
 public:
  FixedSizeNode(View child, bool horizontal, bool vertical)
      : child_(std::move(child)), horizontal_(horizontal), vertical_(vertical) {}
  gfx::Size measure(ProposedSize p, LayoutContext& ctx) const override {
    return ctx.sizeThatFits(child_.node(), childProposal(p));
  }
  void place(LaidOutNode& out, ProposedSize p, LayoutContext& ctx) const override {
    out.type = "fixedSize";
    out.attributes["horizontal"] = horizontal_;
    out.attributes["vertical"] = vertical_;
    out.children.push_back(ctx.place(child_.node(), childProposal(p), out.frame.origin()));
  }

 private:
  // Dropping the proposal along an axis is what asks for the ideal size there. With only the
  // vertical axis fixed, an offer of 100 by 30 reaches the child as 100 by nothing, and the height
  // it answers with may exceed 30.
  ProposedSize childProposal(ProposedSize p) const {
    return {horizontal_ ? std::nullopt : p.width, vertical_ ? std::nullopt : p.height};
  }
  View child_;
  bool horizontal_, vertical_;
};

}  // namespace

View View::fixedSize(bool horizontal, bool vertical) const {
  return View(std::make_shared<FixedSizeNode>(*this, horizontal, vertical));
}
View View::frame(std::optional<double> width, std::optional<double> height, Alignment alignment) const {
  return View(std::make_shared<FixedFrameNode>(*this, width, height, alignment));
}
View View::frame(const FlexibleFrame& frame) const { return View(std::make_shared<FlexibleFrameNode>(*this, frame)); }
// Order counts when combined with a frame: with insets of 8, padding outside a frame 100 wide
// measures 116, while padding inside it leaves 100.
View View::padding(EdgeInsets insets) const { return View(std::make_shared<PaddingNode>(*this, insets)); }

}  // namespace brisel::ui
