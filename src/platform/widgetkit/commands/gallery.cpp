// `brisel gallery`: the widget gallery. Renders the sample entries of both
// widgets in every family they offer, every rendering mode and both
// appearances, as PNG plus tree dump each, and one labelled contact sheet.
// Needs no network: the sample entries carry their own forecasts.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "platform/foundation/clock.hpp"
#include "platform/foundation/time.hpp"
#include "platform/ui/render.hpp"
#include "platform/widgetkit/command_line.hpp"
#include "views/cities_widget_view.hpp"
#include "views/now_widget_view.hpp"
#include "widgets/entry.hpp"

namespace brisel::wk {
namespace {

namespace fs = std::filesystem;

fs::path defaultFolder() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache) return fs::path(cache) / "brisel" / "gallery";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / ".cache" / "brisel" / "gallery";
}

std::string familyName(ui::WidgetFamily family) {
  switch (family) {
    case ui::WidgetFamily::systemSmall: return "small";
    case ui::WidgetFamily::systemMedium: return "medium";
    case ui::WidgetFamily::systemLarge: return "large";
    default: return ui::rawValue(family);
  }
}

struct GalleryOptions {
  std::string out;
  std::string now;
};

int runGallery(const GalleryOptions& options) {
  if (!options.now.empty()) {
    auto date = platform::parseISO8601(options.now);
    if (!date) {
      std::cerr << "brisel gallery: --now is not an ISO 8601 date: " << options.now << "\n";
      return 2;
    }
    platform::Clock::set(*date);
  }
  fs::path folder = options.out.empty() ? defaultFolder() : fs::path(options.out);

  struct Widget {
    std::string name, title;
    std::vector<ui::WidgetFamily> families;
    std::function<ui::View()> view;
  };
  const std::vector<Widget> widgets{
      {"now", "Now", {ui::WidgetFamily::systemSmall, ui::WidgetFamily::systemMedium, ui::WidgetFamily::systemLarge},
       [] { return NowWidgetView::make(BriselEntry::sample(false)); }},
      {"cities", "Cities", {ui::WidgetFamily::systemMedium, ui::WidgetFamily::systemLarge},
       [] { return CitiesWidgetView::make(BriselEntry::sample(true), std::nullopt, true); }},
  };
  const ui::RenderingMode modes[] = {ui::RenderingMode::fullColor, ui::RenderingMode::accented,
                                     ui::RenderingMode::vibrant};
  const gfx::Appearance appearances[] = {gfx::Appearance::light, gfx::Appearance::dark};

  std::vector<ui::SheetRow> rows;
  int written = 0;
  for (const auto& widget : widgets) {
    for (auto family : widget.families) {
      ui::SheetRow row{widget.title + " — " + familyName(family), {}};
      for (auto mode : modes) {
        for (auto appearance : appearances) {
          auto rendered = ui::renderWidget(widget.view(), {family, mode, appearance});
          std::string name = ui::rawValue(mode) + "-" + ui::rawValue(appearance);
          ui::writeWidget(rendered, folder / widget.name / familyName(family) / (name + ".png"));
          row.cells.push_back({name, rendered.image()});
          ++written;
        }
      }
      rows.push_back(std::move(row));
    }
  }
  auto sheet = folder / "gallery.png";
  ui::writeContactSheet("Brisel widget gallery · " + platform::iso8601(platform::Clock::now()), rows, sheet);
  std::cout << "Wrote " << written << " widget pictures with their trees to " << folder.string() << "\n"
            << "Contact sheet: " << sheet.string() << "\n";
  return 0;
}

const CommandRegistration registration{Command{
    "gallery",
    "Render the sample entries of both widgets in every family, mode and appearance",
    [](CLI::App& app) -> std::function<int()> {
      auto options = std::make_shared<GalleryOptions>();
      app.add_option("--out", options->out, "Output folder (default: $XDG_CACHE_HOME/brisel/gallery)");
      app.add_option("--now", options->now, "The moment the clock reads, ISO 8601 (default: the system clock)");
      return [options] { return runGallery(*options); };
    },
}};

}  // namespace
}  // namespace brisel::wk
