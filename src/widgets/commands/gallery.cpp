// `brisel gallery`: the widget gallery. Like the platform's gallery it asks
// each widget's provider for its preview snapshot and renders what comes
// back, in every family the widget offers, every rendering mode and both
// appearances, plus one labelled contact sheet. Previews use built-in data,
// so it needs no network.
#include <iostream>

#include "platform/foundation/clock.hpp"
#include "platform/foundation/localization.hpp"
#include "platform/foundation/time.hpp"
#include "platform/ui/render.hpp"
#include "widgets/commands/commands.hpp"
#include "widgets/host/host_options.hpp"

namespace brisel {
namespace {

using wk::familyName;
using wk::RenderingMode;
using wk::WidgetFamily;

// Draws six pictures for each family of each selected widget, three modes by two appearances, and
// gathers them into one sheet row per family. A widget offered in two families thus gives 12
// pictures and two rows.
int runGallery(const wk::HostOptions& options, bool legibility) {
  // Set before a provider is asked, so that what reads this clock, the sheet's title included,
  // sees the chosen time.
  if (auto now = options.nowDate()) platform::Clock::set(*now);
  const auto folder = options.outputFolder();
  const RenderingMode modes[] = {RenderingMode::fullColor, RenderingMode::accented, RenderingMode::vibrant};
  const gfx::Appearance appearances[] = {gfx::Appearance::light, gfx::Appearance::dark};

  std::vector<ui::SheetRow> rows;
  int written = 0;
  for (const wk::WidgetConfiguration* widget : options.selectedWidgets(wk::currentBundle())) {
    for (WidgetFamily family : options.selectedFamilies(*widget)) {
      // Asked once per family with the preview flag set; the one entry then serves all six
      // pictures.
      auto entry = wk::requestSnapshot(*widget, wk::TimelineProviderContext{true, family});
      if (!entry) {
        std::cerr << "brisel: "
                  << platform::localizedMessage("the {widget} widget gave no preview",
                                                {{"widget", widget->shortName()}})
                  << "\n";
        // Ends the whole run: pictures already written stay, but no contact sheet is made.
        return 1;
      }
      ui::SheetRow row{widget->displayName + " — " + familyName(family), {}};
      for (auto mode : modes) {
        for (auto appearance : appearances) {
          auto rendered = ui::renderWidget(entry->view(), ui::Environment{family, mode, appearance});
          std::string name = ui::rawValue(mode) + "-" + ui::rawValue(appearance);
          const auto png = folder / widget->shortName() / familyName(family) / (name + ".png");
          ui::writeWidget(rendered, png);
          if (legibility) ui::writeLegibility(rendered, png);
          // The sheet reuses the picture just drawn, so the images stay in memory until the sheet
          // is written.
          row.cells.push_back({name, rendered.image()});
          ++written;
        }
      }
      rows.push_back(std::move(row));
    }
  }
  auto sheet = folder / "gallery.png";
  ui::writeContactSheet(
      platform::localized("Brisel widget gallery") + " · " + platform::iso8601(platform::Clock::now()), rows, sheet);
  std::cout
      << platform::localizedMessage(
             "Wrote {count, plural, one {# widget picture} other {# widget pictures}} with their trees to {folder}",
             {{"count", written}, {"folder", folder.string()}})
      << "\n"
      << platform::localizedMessage("Contact sheet: {file}", {{"file", sheet.string()}}) << "\n";
  return 0;
}

}  // namespace

wk::Command galleryCommand() {
  return wk::Command{
      "gallery",
      platform::localized(
          "Render each widget's preview in every family, mode and appearance, and a contact sheet (no network)"),
      [](CLI::App& command) -> std::function<int()> {
        // Parsing fills these values after this function has returned, so they live on the heap
        // and the returned closure shares their ownership. Locals held by reference would be gone
        // by then.
        auto options = std::make_shared<wk::HostOptions>();
        // The mode and appearance options are left out because the gallery draws every
        // combination.
        options->add(command, "gallery", /*withModeAndAppearance=*/false);
        auto legibility = std::make_shared<bool>(false);
        command.add_flag(
            "--legibility", *legibility,
            platform::localized("Also write NAME.legibility.png beside every picture: its darkening layer alone"));
        // The pointers are dereferenced only when the command runs, by which time the flags have
        // been parsed.
        return [options, legibility] { return runGallery(*options, *legibility); };
      },
  };
}

}  // namespace brisel
