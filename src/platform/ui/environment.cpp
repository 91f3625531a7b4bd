// The environment's values (families, modes, system colours and fonts) and
// the views built from the environment or from the size they are offered.
#include "platform/ui/node.hpp"

namespace brisel::ui {

// Each name is spelled like its enumerator. The return after the switch serves only a value
// outside the enumeration, such as one cast from an integer.
std::string rawValue(WidgetFamily family) {
  switch (family) {
    case WidgetFamily::systemSmall: return "systemSmall";
    case WidgetFamily::systemMedium: return "systemMedium";
    case WidgetFamily::systemLarge: return "systemLarge";
    case WidgetFamily::systemExtraLarge: return "systemExtraLarge";
    case WidgetFamily::accessoryCircular: return "accessoryCircular";
    case WidgetFamily::accessoryRectangular: return "accessoryRectangular";
    case WidgetFamily::accessoryInline: return "accessoryInline";
  }
  return "systemSmall";
}

std::string rawValue(RenderingMode mode) {
  switch (mode) {
    case RenderingMode::fullColor: return "fullColor";
    case RenderingMode::accented: return "accented";
    case RenderingMode::vibrant: return "vibrant";
  }
  return "fullColor";
}

// An unspecified appearance has a name of its own and is not reported as light.
std::string rawValue(gfx::Appearance appearance) {
  switch (appearance) {
    case gfx::Appearance::light: return "light";
    case gfx::Appearance::dark: return "dark";
    case gfx::Appearance::unspecified: return "unspecified";
  }
  return "light";
}

// Outside full colour the same white serves both appearances; in full colour black and white are
// paired at one opacity, 0.85.
gfx::Color systemPrimary(RenderingMode mode) {
  if (mode != RenderingMode::fullColor) return gfx::Color::white();
  return gfx::Color(gfx::RGBA{0, 0, 0, 0.85}, gfx::RGBA{1, 1, 1, 0.85});
}

// The pair is uneven here, black at 0.5 and white at 0.55; the white matches the one used in the
// other modes.
gfx::Color systemSecondary(RenderingMode mode) {
  if (mode != RenderingMode::fullColor) return gfx::Color::white(0.55);
  return gfx::Color(gfx::RGBA{0, 0, 0, 0.5}, gfx::RGBA{1, 1, 1, 0.55});
}

gfx::Font systemFont(double size, gfx::FontWeight weight) {
  gfx::Font f;
  f.family = "Noto Sans";
  f.weight = weight;
  f.size = size;
  f.name = "System";
  return f;
}

namespace {

class EnvironmentReaderNode final : public BuildingNode {
 public:
  explicit EnvironmentReaderNode(std::function<View(const Environment&)> build) : build_(std::move(build)) {}

 private:
  // Runs the builder the first time this node is asked in a context and keeps the view under the
  // node's address. Measuring and placing thus work on one and the same view, and a later change
  // of the environment in that context does not rebuild it.
  const View& built(LayoutContext& ctx) const override {
    auto it = ctx.builtViews.find(this);
    if (it == ctx.builtViews.end()) it = ctx.builtViews.emplace(this, build_(ctx.environment())).first;
    return it->second;
  }
  std::function<View(const Environment&)> build_;
};

// Fills whatever it is offered and never asks its content for a size, as the content does not
// exist until the node is placed.
class GeometryReaderNode final : public Node {
 public:
  explicit GeometryReaderNode(std::function<View(gfx::Size)> build) : build_(std::move(build)) {}
  gfx::Size measure(ProposedSize p, LayoutContext&) const override {
    // A side without a proposal becomes 10: an offer of 120 by nothing gives 120 by 10.
    return {p.width.value_or(10), p.height.value_or(10)};
  }
  void place(LaidOutNode& out, ProposedSize, LayoutContext& ctx) const override {
    out.type = "geometryReader";
    // Built from the frame actually given, not from the proposal, so out.frame must be set before
    // this call. The builder runs again on each placement. The view is a local, which is why the
    // context is handed a copy below.
    View content = build_(out.frame.size());
    ProposedSize cp{out.frame.width, out.frame.height};
    out.children.push_back(ctx.place(content.node(), cp, out.frame.origin()));
    // The built view lives as long as the pass that laid it out.
    ctx.builtViews.emplace(content.pointer().get(), content);
  }

 private:
  std::function<View(gfx::Size)> build_;
};

}  // namespace

// The builder is only stored here; it runs during layout, so what it captures must live until
// then.
View EnvironmentReader(std::function<View(const Environment&)> build) {
  return View(std::make_shared<EnvironmentReaderNode>(std::move(build)));
}

View GeometryReader(std::function<View(gfx::Size)> build) {
  return View(std::make_shared<GeometryReaderNode>(std::move(build)));
}

}  // namespace brisel::ui
