#include "app/controls_sheet.hpp"

#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/controls.hpp"
#include "platform/graphics/render.hpp"
#include "platform/ui/interaction.hpp"
#include "platform/ui/render.hpp"
#include "platform/ui/tree_json.hpp"

namespace brisel::app {
namespace {

using ui::View;

// One cell: a control shown by its own host on the appearance's desk colour,
// taken through a few moments (and pointer moves) before it is drawn.
struct Cell {
  std::string caption;
  gfx::Size size;
  // Shows the control on the host and brings it to the moment it is drawn at.
  std::function<void(ui::ViewHost&, const std::function<View(View)>& stage)> play;
};

struct Row {
  std::string title;
  std::vector<Cell> cells;
};

constexpr double squareCell = 58;

// The control centred on a cell of the given size.
std::function<View(View)> stageFor(gfx::Size size) {
  return [size](View control) {
    return ui::ZStack(ui::Alignment::center(), {ui::Rectangle({.fill = V3::desk()}), control})
        .frame(size.width, size.height);
  };
}

Cell still(std::string caption, gfx::Size size, std::function<View()> control, bool hover = false) {
  return {std::move(caption), size, [control, hover, size](ui::ViewHost& host, const std::function<View(View)>& stage) {
            host.show(stage(control()), 0);
            if (hover) host.pointerMoved({size.width / 2, size.height / 2}, 0);
            // Past every hover animation.
            host.update(1);
          }};
}

Row squareButtons() {
  const gfx::Size size{squareCell, squareCell};
  auto button = [](const char* symbol, bool filled) {
    return [=] { return View(SquareButton{symbol, "Add a place", 30, filled}); };
  };
  return {"SquareButton",
          {still("plain", size, button("plus", false)), still("hover", size, button("plus", false), true),
           still("filled", size, button("magnifyingglass", true)),
           still("filled, hover", size, button("magnifyingglass", true), true), still("size 40", {70, 70}, [] {
             return View(SquareButton{"xmark", "Close", 40});
           })}};
}

Row spinningButtons() {
  const gfx::Size size{squareCell, squareCell};
  auto button = [](bool spinning) { return View(SquareButton{"arrow.clockwise", "Refresh", 30, false, spinning}); };
  std::vector<Cell> cells;
  // The button appears still at 0 and starts to spin at 1.
  for (double after : {0.0, 0.225, 0.45, 0.9}) {
    char caption[48];
    std::snprintf(caption, sizeof caption, "on +%.3g s", after);
    cells.push_back({caption, size, [button, after](ui::ViewHost& host, const std::function<View(View)>& stage) {
                       host.show(stage(button(false)), 0);
                       host.show(stage(button(true)), 1);
                       host.update(1 + after);
                     }});
  }
  // Turned off half a turn in (at 180°), then 0.15 s on.
  cells.push_back({"off +0.15 s", size, [button](ui::ViewHost& host, const std::function<View(View)>& stage) {
                     host.show(stage(button(false)), 0);
                     host.show(stage(button(true)), 1);
                     host.show(stage(button(false)), 1.45);
                     host.update(1.6);
                   }});
  cells.push_back({"appears spinning", size, [button](ui::ViewHost& host, const std::function<View(View)>& stage) {
                     host.show(stage(button(true)), 0);
                     host.update(0.45);
                   }});
  return {"SquareButton spinning", std::move(cells)};
}

Row barButtons() {
  const gfx::Size size{176, 62};
  std::vector<Cell> cells;
  for (auto kind : {BarButton::Kind::plain, BarButton::Kind::ink, BarButton::Kind::signal})
    for (bool hover : {false, true}) {
      auto control = [kind] { return View(BarButton{"Add place", kind}.body().frame(152, std::nullopt)); };
      cells.push_back(still(rawValue(kind) + (hover ? ", hover" : ""), size, control, hover));
    }
  return {"BarButton", std::move(cells)};
}

Row chips() {
  const gfx::Size size{96, 50};
  auto chip = [](bool on, std::optional<double> width = std::nullopt) {
    return [=] { return View(Chip{on ? "°C" : "°F", on, width}); };
  };
  return {"Chip",
          {still("off", size, chip(false)), still("hover", size, chip(false), true), still("on", size, chip(true)),
           still("on, hover", size, chip(true), true), still("width 64", size, chip(false, 64)),
           still("width 64, on", size, chip(true, 64))}};
}

Row labels() {
  return {"SignalTag, eyebrow, hairline",
          {still("tag", {96, 50}, [] { return View(SignalTag{"New"}); }),
           still("tag, size 9", {96, 50},
                 [] {
                   return View(SignalTag{"Stale", 9});
                 }),
           still("eyebrow", {120, 50}, [] { return View(eyebrow(ui::Text::verbatim("Next hours"))); }),
           still("hairline top + bottom", {140, 50}, [] {
             return hairline(ui::View().frame(100, 24), {Edge::top, Edge::bottom});
           })}};
}

Row shimmers() {
  const gfx::Size size{120, 40};
  std::vector<Cell> cells;
  for (double t : {0.0, 0.25, 0.5, 1.0, 1.5}) {
    char caption[32];
    std::snprintf(caption, sizeof caption, "%.3g s", t);
    cells.push_back({caption, size, [t](ui::ViewHost& host, const std::function<View(View)>& stage) {
                       host.show(stage(ShimmerBar{}.body().frame(96, 10)), 0);
                       host.update(t);
                     }});
  }
  return {"ShimmerBar", std::move(cells)};
}

View cardContent() {
  return ui::VStack(ui::HorizontalAlignment::leading, 10,
                    {ui::Text::verbatim("Innsbruck · 14°")
                         .font(V3Font::condensed(15, V3Font::Weight::medium))
                         .color(V3::ink()),
                     ShimmerBar{}.body().frame(180, 8), ShimmerBar{}.body().frame(120, 8)})
      .padding({16, 17, 16, 17})
      .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::topLeading()});
}

Row cards() {
  const gfx::Size size{364, 262};
  auto card = [](std::string status, bool accessory) {
    return [=] {
      View content = cardContent();
      View body = accessory ? View(WidgetCard("Saved places", "Innsbruck", status, V3::mute(),
                                              SquareButton{"plus", "Add a place"}, content))
                            : View(WidgetCard("Now", "Innsbruck", status, V3::done(), content));
      return body.frame(300, 170);
    };
  };
  return {"WidgetCard",
          {still("no status, accessory", size, card("", true)), still("status, accessory", size, card("Live", true)),
           still("status, no accessory", size, card("Updated 10:20", false))}};
}

}  // namespace

void writeControlsSheet(const std::filesystem::path& png) {
  std::vector<ui::SheetRow> sheet;
  nlohmann::ordered_json cells = nlohmann::ordered_json::array();
  for (gfx::Appearance appearance : {gfx::Appearance::light, gfx::Appearance::dark}) {
    const std::string name = ui::rawValue(appearance);
    for (const Row& row : {squareButtons(), spinningButtons(), barButtons(), chips(), labels(), shimmers(), cards()}) {
      ui::SheetRow out{row.title + " · " + name, {}};
      for (const Cell& cell : row.cells) {
        ui::ViewHost host({0, 0, cell.size.width, cell.size.height},
                          {ui::WidgetFamily::systemSmall, ui::RenderingMode::fullColor, appearance});
        cell.play(host, stageFor(cell.size));
        const ui::LaidOutNode& tree = host.tree();
        out.cells.push_back(
            {cell.caption, gfx::renderImage(cell.size, ui::widgetScale, [&](gfx::GraphicsContext& g, gfx::Size) {
               g.setAppearance(appearance);
               ui::draw(tree, g);
             })});
        cells.push_back(
            {{"row", row.title}, {"caption", cell.caption}, {"appearance", name}, {"tree", ui::treeJson(tree)}});
      }
      sheet.push_back(std::move(out));
    }
  }
  ui::writeContactSheet("Brisel controls", sheet, png);
  std::ofstream out(ui::treePath(png), std::ios::binary | std::ios::trunc);
  out << nlohmann::ordered_json{{"cells", cells}}.dump(2) << "\n";
  if (!out) throw std::runtime_error("cannot write " + ui::treePath(png).string());
}

}  // namespace brisel::app
