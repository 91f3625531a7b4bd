// `brisel render` (also the default command): one timeline per widget, every
// entry rendered in every selected family, with a manifest per family.
#include <fstream>
#include <iostream>

#include "platform/foundation/clock.hpp"
#include "platform/foundation/files.hpp"
#include "platform/foundation/time.hpp"
#include "platform/ui/render.hpp"
#include "platform/widgetkit/command_line.hpp"
#include "platform/widgetkit/host_options.hpp"

namespace brisel::wk {
namespace {

int render(const HostOptions& options) {
  if (auto now = options.nowDate()) platform::Clock::set(*now);
  const auto folder = options.outputFolder();
  int status = 0;
  for (const WidgetConfiguration* widget : options.selectedWidgets(currentBundle())) {
    auto families = options.selectedFamilies(*widget);
    if (families.empty()) continue;
    TimelineProviderContext context{false, families.front()};
    auto timeline = requestTimeline(*widget, context);
    if (!timeline) {
      std::cerr << "brisel: the " << widget->shortName() << " widget gave no timeline\n";
      status = 1;
      continue;
    }
    for (WidgetFamily family : families) {
      auto dir = folder / widget->shortName() / familyName(family);
      if (!platform::files::createDirectories(dir)) throw std::runtime_error("cannot create " + dir.string());
      // Nothing is drawn for pictures that could not be written.
      if (!platform::files::isWritableFolder(dir)) throw std::runtime_error("cannot write into " + dir.string());
      nlohmann::ordered_json manifest = {{"kind", widget->kind},
                                         {"family", familyName(family)},
                                         {"reloadAfter", platform::iso8601(timeline->reloadAfter)},
                                         {"entries", nlohmann::ordered_json::array()}};
      for (std::size_t i = 0; i < timeline->entries.size(); ++i) {
        const HostEntry& entry = timeline->entries[i];
        auto png = dir / ("entry-" + std::to_string(i) + ".png");
        ui::writeWidget(entry.view(), options.environment(family), png);
        nlohmann::ordered_json record = {{"index", i}, {"date", platform::iso8601(entry.date)}};
        for (const auto& [key, value] : entry.record.items()) record[key] = value;
        record["png"] = png.filename().string();
        record["tree"] = ui::treePath(png).filename().string();
        manifest["entries"].push_back(record);
      }
      if (!platform::files::writeFileAtomically(dir / "timeline.json", manifest.dump(2) + "\n"))
        throw std::runtime_error("cannot write " + (dir / "timeline.json").string());
      std::cout << widget->shortName() << "/" << familyName(family) << ": " << timeline->entries.size()
                << " entries in " << dir.string() << ", next reload after "
                << platform::iso8601(timeline->reloadAfter) << "\n";
    }
  }
  return status;
}

}  // namespace

Command renderCommand() {
  return Command{
      "render",
      "Ask each widget for a timeline and render every entry in every family (the default command)",
      [](CLI::App& command) -> std::function<int()> {
        auto options = std::make_shared<HostOptions>();
        options->add(command, "widgets");
        return [options] { return render(*options); };
      },
      true,
  };
}

}  // namespace brisel::wk
