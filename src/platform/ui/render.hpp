// Rendering a widget view the way the widget host shows it: laid out inside
// the family's size and content margins, over its container background,
// drawn at scale factor 2 to a PNG, with the laid-out tree as JSON beside it.
//
//   auto widget = ui::renderWidget(view, {family, mode, appearance});
//   ui::writeWidget(widget, "out/now-small.png");  // + out/now-small.tree.json
//
// The view sets the widget-level values with the `containerBackground` and
// `widgetURL` modifiers; the result reports them (`background`, `tapURL`).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/graphics/image.hpp"
#include "platform/ui/contrast.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/view.hpp"

namespace brisel::ui {

inline constexpr double widgetScale = 2;

// Points: small 170×170, medium 364×170, large 364×382, extra large 769×382;
// the accessory families are small plates of their own.
gfx::Size familySize(WidgetFamily family);
// 16 points on every edge of the system families, none on accessories.
double contentMargin(WidgetFamily family);
// The widget's own shape is a continuous rounded rectangle of this radius.
double cornerRadius(WidgetFamily family);

struct RenderedWidget {
  Environment environment;
  gfx::Size size;
  LaidOutNode root;
  std::optional<LaidOutNode> background;  // laid out over the whole widget
  std::optional<std::string> tapURL;
  // Drawn over the background and under the content, where a text or
  // symbol would not stand out from the sky (contrast.hpp): what each one
  // gets, and the darkening layer they make together.
  std::vector<ContrastShade> shades;
  gfx::AlphaMask legibility;

  // {"size","scale","family","mode","appearance","tapURL","background","shades","root"}
  nlohmann::ordered_json tree() const;
  // The picture at `scale` pixels per point: background, plated in the
  // accented and vibrant modes, content over it, clipped to the widget shape.
  gfx::Image image(double scale = widgetScale) const;
  // The same picture drawn through `ctx`, in points from the widget's
  // corner, onto a clear target: within the widget's rectangle, whatever
  // lies outside its shape is cleared.
  void draw(gfx::GraphicsContext& ctx) const;
};

// Lays `view` out for the environment's family: offered the area inside the
// content margins and centred in it; the container background fills the
// widget; the darkening layer goes where the content would not stand out from it.
RenderedWidget renderWidget(const View& view, const Environment& environment);

// Writes the PNG to `png` and the tree to the same name with ".tree.json"
// in place of ".png"; creates the folder. Throws std::runtime_error when a
// file cannot be written.
void writeWidget(const RenderedWidget& widget, const std::filesystem::path& png);
// renderWidget and writeWidget in one: the layer is measured on the
// background as drawn for the PNG instead of on a picture of their own.
// Its opacities may differ from renderWidget's in a rare last step.
RenderedWidget writeWidget(const View& view, const Environment& environment, const std::filesystem::path& png);
std::filesystem::path treePath(const std::filesystem::path& png);
// The widget's darkening layer alone, black with its alpha, at the
// picture's pixel size, to NAME.legibility.png beside NAME.png (a clear
// picture where the sky needs none). Throws std::runtime_error when the
// file cannot be written.
void writeLegibility(const RenderedWidget& widget, const std::filesystem::path& png);
std::filesystem::path legibilityPath(const std::filesystem::path& png);

// One labelled sheet of pictures: a title, then rows of captioned cells.
struct SheetCell {
  std::string caption;
  gfx::Image image;
};
struct SheetRow {
  std::string title;
  std::vector<SheetCell> cells;
};
// Each cell keeps its own size in points; the sheet is drawn at `scale`.
void writeContactSheet(const std::string& title, const std::vector<SheetRow>& rows, const std::filesystem::path& png,
                       double scale = widgetScale);

}  // namespace brisel::ui
