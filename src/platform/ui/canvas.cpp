// Views that draw or build from the size they are given: the canvas and the
// geometry reader.
#include "platform/graphics/graphics_context.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/view.hpp"

namespace brisel::ui {
namespace {

class CanvasNode final : public Node {
 public:
  CanvasNode(std::string name, nlohmann::ordered_json attributes,
             std::function<void(gfx::GraphicsContext&, gfx::Size)> draw)
      : name_(std::move(name)), attributes_(std::move(attributes)), draw_(std::move(draw)) {}
  gfx::Size measure(ProposedSize p, LayoutContext&) const override {
    return {p.width.value_or(10), p.height.value_or(10)};
  }
  void place(LaidOutNode& out, ProposedSize, LayoutContext& ctx) const override {
    out.type = "canvas";
    out.attributes["name"] = name_;
    if (attributes_.is_object())
      for (const auto& [k, v] : attributes_.items()) out.attributes[k] = v;
    gfx::Rect frame = out.frame;
    auto draw = draw_;
    auto appearance = ctx.environment().appearance;
    out.draw = [frame, draw, appearance](gfx::GraphicsContext& ctx) {
      if (!draw || frame.width <= 0 || frame.height <= 0) return;
      gfx::GraphicsContext g = ctx;
      g.clip(gfx::Path::rect(frame));
      g.translateBy(frame.x, frame.y);
      g.setAppearance(appearance);
      draw(g, frame.size());
    };
  }

 private:
  std::string name_;
  nlohmann::ordered_json attributes_;
  std::function<void(gfx::GraphicsContext&, gfx::Size)> draw_;
};

class GeometryReaderNode final : public Node {
 public:
  explicit GeometryReaderNode(std::function<View(gfx::Size)> build) : build_(std::move(build)) {}
  gfx::Size measure(ProposedSize p, LayoutContext&) const override {
    return {p.width.value_or(10), p.height.value_or(10)};
  }
  void place(LaidOutNode& out, ProposedSize, LayoutContext& ctx) const override {
    out.type = "geometryReader";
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

View Canvas(std::string name, nlohmann::ordered_json attributes,
            std::function<void(gfx::GraphicsContext&, gfx::Size)> draw) {
  return View(std::make_shared<CanvasNode>(std::move(name), std::move(attributes), std::move(draw)));
}

View GeometryReader(std::function<View(gfx::Size)> build) {
  return View(std::make_shared<GeometryReaderNode>(std::move(build)));
}

}  // namespace brisel::ui
