/*
 * Lays a view tree out into nodes with frames, and draws such a tree. A layout starts at the root
 * with the size of the bounds; for each node the context extends the identity path, gets the size,
 * sets the frame and lets the node place its children through the same context. Sizes are
 * remembered per node and proposal for the length of the pass, so placing can ask again for what
 * measuring found. Drawing walks the finished tree, applying opacity and rotation outside the
 * shadow, and the clip inside it.
 */
#include "platform/ui/layout.hpp"

#include <bit>
#include <cstdint>
#include <numbers>

#include "platform/graphics/shadow.hpp"
#include "platform/ui/node.hpp"

namespace brisel::ui {

// The pointers lead into this tree, so they last only as long as it stays unchanged.
std::vector<const LaidOutNode*> LaidOutNode::find(const std::function<bool(const LaidOutNode&)>& match) const {
  std::vector<const LaidOutNode*> out;
  std::function<void(const LaidOutNode&)> walk = [&](const LaidOutNode& n) {
    if (match(n)) out.push_back(&n);
    for (const auto& c : n.children) walk(c);
  };
  walk(*this);
  return out;
}

namespace {

// The node and its children, clipped when the node clips.
void drawBody(const LaidOutNode& node, gfx::GraphicsContext& ctx) {
  if (node.clip) {
    // The clip is set on a copy, so siblings drawn later with `ctx` are not cut by it.
    gfx::GraphicsContext clipped = ctx;
    clipped.clip(*node.clip);
    if (node.draw) node.draw(clipped);
    for (const auto& c : node.children) draw(c, clipped);
    return;
  }
  if (node.draw) node.draw(ctx);
  for (const auto& c : node.children) draw(c, ctx);
}

// The same over the shadow it casts.
void drawContent(const LaidOutNode& node, gfx::GraphicsContext& ctx) {
  if (node.shadow) {
    const auto& s = *node.shadow;
    // The shadow is made from the body alone, already clipped, so it follows the clipped outline
    // and is not itself cut by the node's clip. The body is then drawn over it.
    gfx::drawShadow(ctx, node.frame, {s.color, s.radius, s.x, s.y},
                    [&node](gfx::GraphicsContext& g) { drawBody(node, g); });
  }
  drawBody(node, ctx);
}

}  // namespace

void draw(const LaidOutNode& node, gfx::GraphicsContext& ctx) {
  // Written as a negation so that NaN counts as invisible too.
  if (!(node.opacity > 0)) return;
  if (node.rotation == 0 && node.opacity >= 1) {
    drawContent(node, ctx);
    return;
  }
  gfx::GraphicsContext g = ctx;
  if (node.rotation != 0) {
    // Moves the origin to the frame's centre, turns, and moves it back, which leaves the centre
    // where it was. The order of the three calls matters.
    g.translateBy(node.frame.midX(), node.frame.midY());
    g.rotate(node.rotation * std::numbers::pi / 180);
    g.translateBy(-node.frame.midX(), -node.frame.midY());
  }
  if (node.opacity >= 1) {
    drawContent(node, g);
    return;
  }
  // One layer, so that overlapping children fade together.
  g.setOpacity(ctx.opacity() * node.opacity);
  g.drawLayer([&node](gfx::GraphicsContext& layer) { drawContent(node, layer); });
}

// `ownStates_` is declared before `states_`, so it is already built when `states_` takes its
// address.
LayoutContext::LayoutContext(Environment env, ViewStates* states, double now)
    : env_(env), ownStates_(states ? nullptr : std::make_unique<ViewStates>()),
      states_(states ? states : ownStates_.get()), now_(now) {}

namespace {

// Extends the identity path by one component for as long as it lives.
class PathScope {
 public:
  // Remembers the old length: adding "2" to "/0" gives "/0/2", and the destructor cuts it back to
  // "/0". Scopes must therefore end in the reverse order of their start.
  PathScope(std::string& path, const std::string& component) : path_(path), length_(path.size()) {
    path_ += '/';
    path_ += component;
  }
  ~PathScope() { path_.resize(length_); }
  PathScope(const PathScope&) = delete;
  PathScope& operator=(const PathScope&) = delete;

 private:
  std::string& path_;
  std::size_t length_;
};

}  // namespace

// Equal keys must hash alike, and 0 == -0 for doubles, hence the special case for zero.
std::size_t LayoutContext::hash(const Key& k) {
  auto mix = [](std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdULL;
  };
  // 0 and -0 are one proposal.
  auto bits = [](double v) { return v == 0 ? std::uint64_t(0) : std::bit_cast<std::uint64_t>(v); };
  std::uint64_t h = mix(reinterpret_cast<std::uintptr_t>(k.node), bits(k.w));
  h = mix(h, bits(k.h));
  // An absent dimension is stored as 0, so these flags tell it from an offered 0: width only gives
  // 2, height only 1.
  h = mix(h, std::uint64_t(k.hasW) << 1 | std::uint64_t(k.hasH));
  // The table index uses the low bits, so the high ones are folded into them.
  return std::size_t(h ^ (h >> 29));
}

gfx::Size* LayoutContext::memoFind(const Key& key) {
  if (memo_.empty()) return nullptr;
  // The table size is a power of two, so the mask replaces a modulo: 256 entries give 255. The
  // pointer returned holds until the next insertion.
  const std::size_t mask = memo_.size() - 1;
  for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
    if (!memo_[i].used) return nullptr;
    if (memo_[i].key == key) return &memo_[i].size;
  }
}

// Does not look for the key first; the caller has done so.
void LayoutContext::memoInsert(const Key& key, gfx::Size size) {
  // At most half full, so probes stay short and always end on a free entry.
  if (2 * (memoCount_ + 1) > memo_.size()) {
    // The first insertion makes 256 entries; the 129th doubles them to 512, as 2 * 129 exceeds
    // 256. Every entry is inserted anew because its index depends on the table size.
    std::vector<MemoEntry> old(std::max<std::size_t>(256, 2 * memo_.size()));
    old.swap(memo_);
    memoCount_ = 0;
    for (const auto& e : old)
      if (e.used) memoInsert(e.key, e.size);
  }
  const std::size_t mask = memo_.size() - 1;
  std::size_t i = hash(key) & mask;
  while (memo_[i].used) i = (i + 1) & mask;
  memo_[i] = {key, size, true};
  ++memoCount_;
}

// The node's address is part of the key, so a node must live until the pass ends; otherwise a new
// one at the same address could get its size.
gfx::Size LayoutContext::measured(const Node& node, ProposedSize proposal) {
  Key key{&node, proposal.width.value_or(0), proposal.height.value_or(0), proposal.width.has_value(),
          proposal.height.has_value()};
  if (const gfx::Size* known = memoFind(key)) return *known;
  // Measuring may insert the sizes of children and move the table, so the entry is added only
  // afterwards.
  gfx::Size size = node.measure(proposal, *this);
  memoInsert(key, size);
  return size;
}

gfx::Size LayoutContext::sizeThatFits(const Node& node, ProposedSize proposal, const std::string& component) {
  PathScope scope(path_, component);
  return measured(node, proposal);
}

LaidOutNode LayoutContext::place(const Node& node, ProposedSize proposal, gfx::Point origin,
                                 const std::string& component) {
  PathScope scope(path_, component);
  LaidOutNode out;
  // Size and frame come before node.place(), which reads the frame's origin for its children. The
  // proposal is passed on unchanged, so the node can repeat what it did when measured.
  gfx::Size size = measured(node, proposal);
  out.frame = {origin.x, origin.y, size.width, size.height};
  node.place(out, proposal, *this);
  // A node that hands its place to a child keeps its own identity.
  out.identity = path_;
  return out;
}

LaidOutNode layout(const View& view, gfx::Rect bounds, const Environment& environment) {
  LayoutContext ctx(environment);
  // The root is placed as component "0", so its identity is "/0".
  return ctx.place(view.node(), ProposedSize{bounds.width, bounds.height}, bounds.origin());
}

LaidOutNode layout(const View& view, gfx::Rect bounds, const Environment& environment, ViewStates& states, double now) {
  LayoutContext ctx(environment, &states, now);
  return ctx.place(view.node(), ProposedSize{bounds.width, bounds.height}, bounds.origin());
}

// With a container of 100 and a child of 40, center gives 30 and trailing 60. A child of 120 gives
// -10 and -20: it overhangs instead of being shrunk.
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

// Adds the container's own origin: a child 40 wide, centred in a container at x = 20 that is 100
// wide, starts at 50.
gfx::Point aligned(gfx::Rect container, gfx::Size child, Alignment alignment) {
  return {container.x + alignOffset(container.width, child.width, alignment.horizontal),
          container.y + alignOffset(container.height, child.height, alignment.vertical)};
}

}  // namespace brisel::ui
