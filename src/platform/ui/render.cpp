#include "platform/ui/render.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "platform/ui/shapes.hpp"
#include "platform/ui/text.hpp"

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

RenderedWidget renderWidget(const View& view, const Environment& environment) {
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
    LayoutContext bctx(environment);
    out.background = layout(*ctx.containerBackground, {0, 0, out.size.width, out.size.height}, bctx);
  }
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
  j["background"] = background ? background->json() : nlohmann::ordered_json(nullptr);
  j["root"] = root.json();
  return j;
}

std::shared_ptr<cairo_surface_t> RenderedWidget::image(double scale) const {
  int w = static_cast<int>(std::ceil(size.width * scale)), h = static_cast<int>(std::ceil(size.height * scale));
  std::shared_ptr<cairo_surface_t> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h),
                                           cairo_surface_destroy);
  cairo_t* cr = cairo_create(surface.get());
  cairo_scale(cr, scale, scale);
  shapes::continuousRoundedRect(cr, {0, 0, size.width, size.height}, cornerRadius(environment.family));
  cairo_clip(cr);
  if (background) {
    cairo_push_group(cr);
    draw(*background, cr);
    if (environment.mode != RenderingMode::fullColor) {
      // The accented and vibrant modes show the background as a plate:
      // without colour, and dimmed so white content stays legible.
      cairo_set_operator(cr, CAIRO_OPERATOR_HSL_SATURATION);
      cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
      cairo_paint(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
      cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
      cairo_paint(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
  }
  draw(root, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface.get());
  return surface;
}

std::filesystem::path treePath(const std::filesystem::path& png) {
  auto p = png;
  p.replace_extension(".tree.json");
  return p;
}

namespace {

void writePNGFile(cairo_surface_t* surface, const std::filesystem::path& path) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

void writeWidget(const RenderedWidget& widget, const std::filesystem::path& png) {
  auto surface = widget.image();
  writePNGFile(surface.get(), png);
  std::ofstream out(treePath(png), std::ios::binary | std::ios::trunc);
  out << widget.tree().dump(2) << "\n";
  if (!out) throw std::runtime_error("cannot write " + treePath(png).string());
}

void writeContactSheet(const std::string& title, const std::vector<SheetRow>& rows,
                       const std::filesystem::path& png, double scale) {
  constexpr double pad = 24, gapX = 20, gapY = 16, captionHeight = 20, rowTitleHeight = 26, titleHeight = 44;
  auto cellSize = [&](const SheetCell& c) {
    return gfx::Size{cairo_image_surface_get_width(c.image.get()) / scale,
                     cairo_image_surface_get_height(c.image.get()) / scale};
  };
  double width = 0, height = pad + titleHeight;
  for (const auto& row : rows) {
    double w = 0, h = 0;
    for (const auto& c : row.cells) {
      auto s = cellSize(c);
      w += s.width + gapX;
      h = std::max(h, s.height);
    }
    width = std::max(width, w - gapX);
    height += rowTitleHeight + h + captionHeight + gapY;
  }
  width += 2 * pad;
  height += pad - gapY;
  std::shared_ptr<cairo_surface_t> sheet(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::ceil(width * scale)), int(std::ceil(height * scale))),
      cairo_surface_destroy);
  cairo_t* cr = cairo_create(sheet.get());
  cairo_scale(cr, scale, scale);
  cairo_set_source_rgb(cr, 0.93, 0.93, 0.91);
  cairo_paint(cr);
  auto label = [&](const std::string& s, double x, double y, double size, gfx::FontWeight weight, gfx::RGBA color) {
    Text::Style style;
    style.text = s;
    style.font = systemFont(size, weight);
    auto m = text::measure(style, s, {});
    text::drawLayout(cr, m.layout.get(), {x, y}, color);
  };
  label(title, pad, pad, 20, gfx::FontWeight::semibold, {0.04, 0.04, 0.045, 1});
  double y = pad + titleHeight;
  for (const auto& row : rows) {
    label(row.title, pad, y, 13, gfx::FontWeight::semibold, {0.04, 0.04, 0.045, 1});
    y += rowTitleHeight;
    double x = pad, h = 0;
    for (const auto& c : row.cells) {
      auto s = cellSize(c);
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, 1 / scale, 1 / scale);
      cairo_set_source_surface(cr, c.image.get(), 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
      label(c.caption, x, y + s.height + 3, 10.5, gfx::FontWeight::regular, {0.04, 0.04, 0.045, 0.62});
      x += s.width + gapX;
      h = std::max(h, s.height);
    }
    y += h + captionHeight + gapY;
  }
  cairo_destroy(cr);
  writePNGFile(sheet.get(), png);
}

}  // namespace brisel::ui
