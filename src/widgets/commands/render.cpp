// `brisel render` (also the default command): one timeline per widget, every
// entry rendered in every selected family, with a manifest per family.
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "platform/foundation/clock.hpp"
#include "platform/foundation/files.hpp"
#include "platform/foundation/localization.hpp"
#include "platform/foundation/settings.hpp"
#include "platform/foundation/time.hpp"
#include "platform/ui/render.hpp"
#include "widgets/host/command_line.hpp"
#include "widgets/host/host_options.hpp"

namespace brisel::wk {
namespace {

// What one widget's render printed and how it ended, held until the widgets
// before it have printed theirs, so the output reads the same whichever
// widget finishes first.
struct WidgetRun {
  std::ostringstream out, err;
  int status = 0;
  std::exception_ptr failure;
};

void renderWidget(const WidgetConfiguration& widget, const HostOptions& options, bool legibility,
                  const std::filesystem::path& folder, WidgetRun& run) {
  auto families = options.selectedFamilies(widget);
  if (families.empty()) return;
  TimelineProviderContext context{false, families.front()};
  auto timeline = requestTimeline(widget, context);
  if (!timeline) {
    run.err << "brisel: "
            << platform::localizedMessage("the {widget} widget gave no timeline", {{"widget", widget.shortName()}})
            << "\n";
    run.status = 1;
    return;
  }
  for (WidgetFamily family : families) {
    auto dir = folder / widget.shortName() / familyName(family);
    if (!platform::files::createDirectories(dir))
      throw std::runtime_error(platform::localizedMessage("cannot create {folder}", {{"folder", dir.string()}}));
    // Nothing is drawn for pictures that could not be written.
    if (!platform::files::isWritableFolder(dir))
      throw std::runtime_error(platform::localizedMessage("cannot write into {folder}", {{"folder", dir.string()}}));
    nlohmann::ordered_json manifest = {{"kind", widget.kind},
                                       {"family", familyName(family)},
                                       {"reloadAfter", platform::iso8601(timeline->reloadAfter)},
                                       {"entries", nlohmann::ordered_json::array()}};
    for (std::size_t i = 0; i < timeline->entries.size(); ++i) {
      const HostEntry& entry = timeline->entries[i];
      auto png = dir / ("entry-" + std::to_string(i) + ".png");
      const auto rendered = ui::writeWidget(entry.view(), options.environment(family), png);
      if (legibility) ui::writeLegibility(rendered, png);
      nlohmann::ordered_json record = {{"index", i}, {"date", platform::iso8601(entry.date)}};
      for (const auto& [key, value] : entry.record.items()) record[key] = value;
      record["png"] = png.filename().string();
      record["tree"] = ui::treePath(png).filename().string();
      manifest["entries"].push_back(record);
    }
    if (!platform::files::writeFileAtomically(dir / "timeline.json", manifest.dump(2) + "\n"))
      throw std::runtime_error(
          platform::localizedMessage("cannot write {file}", {{"file", (dir / "timeline.json").string()}}));
    run.out << widget.shortName() << "/" << familyName(family) << ": "
            << platform::localizedMessage(
                   "{count, plural, one {# entry} other {# entries}} in {folder}, next reload after {date}",
                   {{"count", static_cast<std::int64_t>(timeline->entries.size())},
                    {"folder", dir.string()},
                    {"date", platform::iso8601(timeline->reloadAfter)}})
            << "\n";
  }
}

int render(const HostOptions& options, bool legibility) {
  if (auto now = options.nowDate()) platform::Clock::set(*now);
  const auto folder = options.outputFolder();
  const auto widgets = options.selectedWidgets(currentBundle());
  // The widgets share nothing but the process-wide caches, which are built
  // for several threads: each widget after the first gets a thread of its
  // own, and a render of both takes the time of the slower one.
  std::vector<WidgetRun> runs(widgets.size());
  auto one = [&](std::size_t i) {
    try {
      renderWidget(*widgets[i], options, legibility, folder, runs[i]);
    } catch (...) {
      runs[i].failure = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> others;
    for (std::size_t i = 1; i < widgets.size(); ++i) others.emplace_back(one, i);
    if (!widgets.empty()) one(0);
  }
  int status = 0;
  for (auto& run : runs) {
    std::cout << run.out.str() << std::flush;
    std::cerr << run.err.str();
    if (run.failure) std::rethrow_exception(run.failure);
    status |= run.status;
  }
  return status;
}

}  // namespace

Command renderCommand() {
  return Command{
      "render",
      platform::localized(
          "Ask each widget for a timeline and render every entry in every family (the default command)"),
      [](CLI::App& command) -> std::function<int()> {
        auto options = std::make_shared<HostOptions>();
        options->add(command, "widgets");
        auto legibility = std::make_shared<bool>(false);
        command.add_flag(
            "--legibility", *legibility,
            platform::localized("Also write NAME.legibility.png beside every picture: its darkening layer alone"));
        return [options, legibility] {
          platform::settings::loadAtStart();
          return render(*options, *legibility);
        };
      },
      true,
  };
}

}  // namespace brisel::wk
