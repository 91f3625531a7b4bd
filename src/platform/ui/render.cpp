#include "platform/ui/render.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "platform/graphics/render.hpp"
#include "platform/graphics/text_layout.hpp"
#include "platform/ui/node.hpp"
#include "platform/ui/tree_json.hpp"

namespace brisel::ui {

gfx::Size familySize(WidgetFamily family) {
  switch (family) {
    case WidgetFamily::systemSmall: return {170, 170};
    case WidgetFamily::systemMedium: return {364, 170};
    case WidgetFamily::systemLarge: return {364, 382};
    case WidgetFamily::systemExtraLarge: return {769, 382};
    case WidgetFamily::accessoryCircular: return {76, 76};
    case WidgetFamily::accessoryRectangular: return {172, 76};
    case WidgetFamily::accessoryInline: return {257, 26};
  }
  return {170, 170};
}

double contentMargin(WidgetFamily family) {
  switch (family) {
    case WidgetFamily::systemSmall:
    case WidgetFamily::systemMedium:
    case WidgetFamily::systemLarge:
    case WidgetFamily::systemExtraLarge: return 16;
    default: return 0;
  }
}

double cornerRadius(WidgetFamily family) {
  switch (family) {
    case WidgetFamily::accessoryCircular: return 38;
    case WidgetFamily::accessoryRectangular:
    case WidgetFamily::accessoryInline: return 8;
    default: return 22;
  }
}

namespace {

// The widget laid out, without its darkening layer.
RenderedWidget laidOut(const View& view, const Environment& environment) {
  RenderedWidget out;
  out.environment = environment;
  out.size = familySize(environment.family);
  double m = contentMargin(environment.family);
  LayoutContext ctx(environment);
  // The content is centred in the area inside the margins, so a view that
  // needs more room than it is offered overflows evenly on both sides.
  gfx::Size area{out.size.width - 2 * m, out.size.height - 2 * m};
  ProposedSize proposal{area.width, area.height};
  gfx::Size size = ctx.sizeThatFits(view.node(), proposal);
  out.root = ctx.place(view.node(), proposal, {m + (area.width - size.width) / 2, m + (area.height - size.height) / 2});
  out.tapURL = ctx.widgetURL;
  if (ctx.containerBackground) {
    // The background fills the widget, margins and all, content centred.
    out.background = layout(*ctx.containerBackground, {0, 0, out.size.width, out.size.height}, environment);
  }
  return out;
}

// Draws the widget through `target`, calling `afterBackground` once the
// background (and its plate) is drawn and before the darkening layer is:
// the layer it sets on `widget` is the one drawn.
void drawWidget(const RenderedWidget& widget, gfx::GraphicsContext& target,
                const std::function<void()>& afterBackground) {
  gfx::GraphicsContext ctx = target;
  const gfx::Rect whole{0, 0, widget.size.width, widget.size.height};
  const double corner = cornerRadius(widget.environment.family);
  const gfx::Path shape = gfx::Path::roundedRect(whole, {corner, corner});
  ctx.clip(gfx::Path::rect(whole));
  if (widget.background) {
    // The canvas is clear below the background, so it needs no layer of
    // its own for the plate's blend modes to act on it alone.
    gfx::GraphicsContext layer = ctx;
    ui::draw(*widget.background, layer);
    if (widget.environment.mode != RenderingMode::fullColor) {
      // The accented and vibrant modes show the background as a plate:
      // without colour, and dimmed so white content stays legible.
      gfx::GraphicsContext plate = ctx;
      plate.setBlendMode(gfx::BlendMode::saturation);
      plate.fill(gfx::Path::rect(whole), gfx::RGBA{0.5, 0.5, 0.5, 1});
      plate.setBlendMode(gfx::BlendMode::sourceAtop);
      plate.fill(gfx::Path::rect(whole), gfx::RGBA{0, 0, 0, 0.45});
    }
    // The corners are cut from the finished background once. Drawn through
    // the rounded clip, each of its layers would be cut on its own and the
    // edge pixels would depend on how many layers there were: a sky painted
    // directly and the same sky composited from a kept picture would differ.
    gfx::GraphicsContext cut = ctx;
    cut.setBlendMode(gfx::BlendMode::destinationIn);
    cut.fill(shape, gfx::RGBA{0, 0, 0, 1});
  }
  if (afterBackground) afterBackground();
  ctx.clip(shape);
  widget.legibility.draw(ctx);
  ui::draw(widget.root, ctx);
}

}  // namespace

RenderedWidget renderWidget(const View& view, const Environment& environment) {
  RenderedWidget out = laidOut(view, environment);
  Legibility legibility = contrast::legibilityFor(out);
  out.shades = std::move(legibility.shades);
  out.legibility = std::move(legibility.layer);
  return out;
}

nlohmann::ordered_json RenderedWidget::tree() const {
  nlohmann::ordered_json j;
  j["size"] = {size.width, size.height};
  j["scale"] = widgetScale;
  j["family"] = rawValue(environment.family);
  j["mode"] = rawValue(environment.mode);
  j["appearance"] = rawValue(environment.appearance);
  j["tapURL"] = tapURL ? nlohmann::ordered_json(*tapURL) : nlohmann::ordered_json(nullptr);
  j["background"] = background ? treeJson(*background) : nlohmann::ordered_json(nullptr);
  j["shades"] = nlohmann::ordered_json::array();
  for (const auto& s : shades) j["shades"].push_back(s.json());
  j["root"] = treeJson(root);
  return j;
}

gfx::Image RenderedWidget::image(double scale) const {
  return gfx::renderImage(size, scale, [this](gfx::GraphicsContext& ctx, gfx::Size) { draw(ctx); });
}

void RenderedWidget::draw(gfx::GraphicsContext& target) const { drawWidget(*this, target, {}); }

std::filesystem::path treePath(const std::filesystem::path& png) {
  auto p = png;
  p.replace_extension(".tree.json");
  return p;
}

namespace {

void createParent(const std::filesystem::path& path) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
}

void writeTree(const RenderedWidget& widget, const std::filesystem::path& png) {
  std::ofstream out(treePath(png), std::ios::binary | std::ios::trunc);
  out << widget.tree().dump(2) << "\n";
  if (!out) throw std::runtime_error("cannot write " + treePath(png).string());
}

}  // namespace

void writeWidget(const RenderedWidget& widget, const std::filesystem::path& png) {
  createParent(png);
  {
    // Straight from the canvas to the file, without an image in between,
    // in the thread's scratch memory: a canvas of its own would fault in
    // every page afresh for every entry.
    gfx::Canvas canvas(widget.size, widgetScale, gfx::Canvas::Memory::scratch);
    gfx::GraphicsContext ctx = canvas.context();
    widget.draw(ctx);
    std::move(canvas).intoPNG(png.string());
  }
  writeTree(widget, png);
}

RenderedWidget writeWidget(const View& view, const Environment& environment, const std::filesystem::path& png) {
  RenderedWidget widget = laidOut(view, environment);
  createParent(png);
  {
    // As above; the sky is drawn once, at the PNG's scale, and the layer is
    // measured on it before it and the content go over it.
    gfx::Canvas canvas(widget.size, widgetScale, gfx::Canvas::Memory::scratch);
    gfx::GraphicsContext ctx = canvas.context();
    drawWidget(widget, ctx, [&] {
      Legibility legibility = contrast::legibilityFor(widget, canvas.pixels(), widgetScale);
      widget.shades = std::move(legibility.shades);
      widget.legibility = std::move(legibility.layer);
    });
    std::move(canvas).intoPNG(png.string());
  }
  writeTree(widget, png);
  return widget;
}

std::filesystem::path legibilityPath(const std::filesystem::path& png) {
  auto p = png;
  p.replace_extension(".legibility.png");
  return p;
}

void writeLegibility(const RenderedWidget& widget, const std::filesystem::path& png) {
  createParent(png);
  gfx::Canvas canvas(widget.size, widgetScale, gfx::Canvas::Memory::scratch);
  gfx::GraphicsContext ctx = canvas.context();
  widget.legibility.draw(ctx);
  std::move(canvas).intoPNG(legibilityPath(png).string());
}

void writeContactSheet(const std::string& title, const std::vector<SheetRow>& rows, const std::filesystem::path& png,
                       double scale) {
  constexpr double pad = 24, gapX = 20, gapY = 16, captionHeight = 20, rowTitleHeight = 26, titleHeight = 44;
  double width = 0, height = pad + titleHeight;
  for (const auto& row : rows) {
    double w = 0, h = 0;
    for (const auto& c : row.cells) {
      w += c.image.size().width + gapX;
      h = std::max(h, c.image.size().height);
    }
    width = std::max(width, w - gapX);
    height += rowTitleHeight + h + captionHeight + gapY;
  }
  width += 2 * pad;
  height += pad - gapY;
  gfx::Canvas sheet({width, height}, scale);
  gfx::GraphicsContext ctx = sheet.context();
  ctx.fill(gfx::Path::rect({0, 0, width, height}), gfx::RGBA{0.93, 0.93, 0.91, 1});
  const gfx::RGBA ink{0.04, 0.04, 0.045, 1};
  auto label = [&](const std::string& s, double x, double y, double size, gfx::FontWeight weight, gfx::RGBA color) {
    ctx.draw(gfx::TextLayout(s, systemFont(size, weight)), {x, y}, color);
  };
  label(title, pad, pad, 20, gfx::FontWeight::semibold, ink);
  double y = pad + titleHeight;
  for (const auto& row : rows) {
    label(row.title, pad, y, 13, gfx::FontWeight::semibold, ink);
    y += rowTitleHeight;
    double x = pad, h = 0;
    for (const auto& c : row.cells) {
      const gfx::Size s = c.image.size();
      ctx.draw(c.image, {x, y, s.width, s.height});
      label(c.caption, x, y + s.height + 3, 10.5, gfx::FontWeight::regular, ink.withAlpha(0.62));
      x += s.width + gapX;
      h = std::max(h, s.height);
    }
    y += h + captionHeight + gapY;
  }
  createParent(png);
  std::move(sheet).intoPNG(png.string());
}

}  // namespace brisel::ui
