// `brisel sky`: one frame of the sky scene as PNG, or a labelled contact
// sheet of every weather kind by day and by night.
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "model/weather_kind.hpp"
#include "platform/foundation/files.hpp"
#include "platform/foundation/localization.hpp"
#include "platform/graphics/render.hpp"
#include "platform/graphics/text_layout.hpp"
#include "scene/widget_sky.hpp"
#include "widgets/commands/commands.hpp"

namespace brisel {
namespace {

struct SkyOptions {
  std::string kind;
  bool night = false;
  std::string size = "364x382";
  double time = WidgetSky::frameTime;
  std::optional<double> scale;  // default 2, or 1 for the sheet
  bool bare = false;
  std::string out;
  std::string sheet;
};

std::optional<gfx::Size> parseSize(const std::string& text) {
  const auto x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  try {
    std::size_t usedW = 0, usedH = 0;
    const std::string ws = text.substr(0, x), hs = text.substr(x + 1);
    const double w = std::stod(ws, &usedW), h = std::stod(hs, &usedH);
    if (usedW != ws.size() || usedH != hs.size()) return std::nullopt;
    if (!(w > 0 && h > 0 && w <= 8192 && h <= 8192)) return std::nullopt;
    return gfx::Size{w, h};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string kindList() {
  std::string list;
  for (auto kind : WeatherKind::allCases()) list += (list.empty() ? "" : ", ") + kind.rawValue();
  return list;
}

// Says why on stderr when `size` at `scale` is more than a canvas may hold.
// A number as the stream writes it.
std::string streamed(auto value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

bool fitsACanvas(gfx::Size size, double scale) {
  const double pw = std::ceil(size.width * scale), ph = std::ceil(size.height * scale);
  if (pw <= gfx::maxCanvasSide && ph <= gfx::maxCanvasSide && pw * ph <= gfx::maxCanvasPixels) return true;
  std::cerr << "brisel sky: "
            << platform::localizedMessage(
                   "{width} by {height} pixels is too large; a picture may have at most {side} pixels a side and "
                   "{all} in all",
                   {{"width", streamed(pw)},
                    {"height", streamed(ph)},
                    {"side", streamed(gfx::maxCanvasSide)},
                    {"all", streamed(static_cast<long>(gfx::maxCanvasPixels))}})
            << "\n";
  return false;
}

// Says why on stderr when the folder of `path` cannot take a new file, so
// that nothing is drawn for a file that cannot be written.
bool canWriteInto(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  if (platform::files::isWritableFolder(folder)) return true;
  std::cerr << "brisel sky: "
            << platform::localizedMessage("cannot write {file}: {folder} is not a writable folder",
                                          {{"file", std::string(path)}, {"folder", folder.string()}})
            << "\n";
  return false;
}

int renderSheet(const std::string& path, double scale) {
  // Day and night of one kind side by side, three kinds to a row.
  const gfx::Size cell{364, 382};
  const double gap = 16, label = 26;
  const int columns = 6, rows = 5;
  const gfx::Size sheet{gap + columns * (cell.width + gap), gap + rows * (cell.height + label + gap)};
  if (!fitsACanvas(sheet, scale)) return 2;
  if (!canWriteInto(path)) return 1;
  gfx::Canvas canvas(sheet, scale);
  gfx::GraphicsContext base = canvas.context();
  base.fill(gfx::Path::rect({0, 0, sheet.width, sheet.height}), gfx::RGBA{0.09, 0.1, 0.12, 1});
  // 13-point type as a 96 dpi screen shows it.
  gfx::Font labelFont;
  labelFont.family = "JetBrains Mono";
  labelFont.size = 13 * 96.0 / 72;
  int index = 0;
  for (auto kind : WeatherKind::allCases()) {
    for (bool isDay : {true, false}) {
      const int column = index % columns, row = index / columns;
      const double x = gap + column * (cell.width + gap), y = gap + row * (cell.height + label + gap);
      gfx::GraphicsContext ctx = canvas.context();
      ctx.translateBy(x, y);
      WidgetSky{kind, isDay}.draw(ctx, cell);
      base.draw(gfx::TextLayout(kind.rawValue() + (isDay ? " · day" : " · night"), labelFont),
                {x + 2, y + cell.height + 4}, gfx::RGBA{0.86, 0.87, 0.9, 1});
      ++index;
    }
  }
  canvas.writePNG(path);
  std::cout << path << "\n";
  return 0;
}

int run(const SkyOptions& o) {
  const double scale = o.scale.value_or(o.sheet.empty() ? 2 : 1);
  if (!(std::isfinite(scale) && scale > 0 && scale <= 8)) {
    std::cerr << "brisel sky: " << platform::localized("--scale must be a number above 0 and at most 8") << "\n";
    return 2;
  }
  if (!o.sheet.empty()) {
    if (!o.kind.empty() || !o.out.empty()) {
      std::cerr << "brisel sky: " << platform::localized("--sheet draws every kind; leave out --kind and --out")
                << "\n";
      return 2;
    }
    return renderSheet(o.sheet, scale);
  }
  if (o.kind.empty() || o.out.empty()) {
    std::cerr << "brisel sky: " << platform::localized("give --kind KIND and --out FILE.png, or --sheet FILE.png")
              << "\n";
    return 2;
  }
  const auto kind = WeatherKind::fromRaw(o.kind);
  if (!kind) {
    std::cerr << "brisel sky: "
              << platform::localizedMessage("unknown kind \"{kind}\"; one of: {kinds}",
                                            {{"kind", o.kind}, {"kinds", kindList()}})
              << "\n";
    return 2;
  }
  const auto size = parseSize(o.size);
  if (!size) {
    std::cerr << "brisel sky: "
              << platform::localizedMessage(
                     "bad size \"{size}\"; give WIDTHxHEIGHT in points, each above 0 and at most 8192",
                     {{"size", o.size}})
              << "\n";
    return 2;
  }
  if (!std::isfinite(o.time) || std::abs(o.time) > 1e9) {
    std::cerr << "brisel sky: " << platform::localized("--time must be a finite number of seconds within ±1e9") << "\n";
    return 2;
  }
  if (!fitsACanvas(*size, scale)) return 2;
  if (!canWriteInto(o.out)) return 1;
  const SceneConfig config = SceneConfig::make(*kind, !o.night);
  const double t = o.time;
  const bool bare = o.bare;
  gfx::renderPNG(
      *size, scale, [&](gfx::GraphicsContext& ctx, gfx::Size s) { WidgetSky::drawScene(ctx, s, config, t, !bare); },
      o.out);
  std::cout << o.out << "\n";
  return 0;
}

}  // namespace

wk::Command skyCommand() {
  return wk::Command{
      "sky",
      platform::localized("Render one frame of the sky scene, or a contact sheet of every kind"),
      [](CLI::App& app) -> std::function<int()> {
        auto options = std::make_shared<SkyOptions>();
        app.add_option("--kind", options->kind, platform::localized("Weather kind: ") + kindList());
        app.add_flag("--night", options->night, platform::localized("Night scene (default: day)"));
        app.add_option("--size", options->size,
                       platform::localized(
                           "Canvas size in points, WIDTHxHEIGHT, laid out as a widget of that size (default 364x382); "
                           "each side at most 8192 points"));
        app.add_option("--time", options->time,
                       platform::localized("Scene time in seconds (default 14.2, the widget's frame)"));
        app.add_option(
            "--scale", options->scale,
            platform::localized(
                "Pixels per point, above 0 and at most 8 (default 2; 1 for --sheet); the picture may have at "
                "most 32767 pixels a side and 33554432 in all"));
        app.add_flag("--bare", options->bare, platform::localized("Leave out the widget's diagonal veil"));
        app.add_option("--out", options->out, platform::localized("Output PNG file"));
        app.add_option("--sheet", options->sheet,
                       platform::localized("Write a labelled contact sheet of all kinds to this PNG file"));
        return [options] { return run(*options); };
      },
  };
}

}  // namespace brisel
