// `brisel watch`: stays running as a desktop widget host. Each widget's
// current entry is rendered to current.png from its date on; a new timeline
// is asked for after the reload date, or at once when a file the widgets
// read changes; SIGINT or SIGTERM stop it cleanly.
#include <filesystem>
#include <iostream>

#include "platform/foundation/clock.hpp"
#include "platform/foundation/files.hpp"
#include "platform/foundation/localization.hpp"
#include "platform/foundation/settings.hpp"
#include "platform/foundation/time.hpp"
#include "platform/ui/render.hpp"
#include "widgets/host/command_line.hpp"
#include "widgets/host/host_options.hpp"
#include "widgets/host/live_host.hpp"

namespace brisel::wk {
namespace {

// Writes beside the target and renames over it, so a viewer never sees half a picture.
void renderCurrent(const HostEntry& entry, const HostOptions& options, WidgetFamily family,
                   const std::filesystem::path& dir) {
  platform::files::createDirectories(dir);
  auto tmp = dir / ".current.next.png";
  ui::writeWidget(entry.view(), options.environment(family), tmp);
  std::filesystem::rename(ui::treePath(tmp), dir / "current.tree.json");
  std::filesystem::rename(tmp, dir / "current.png");
}

int watch(const HostOptions& options) {
  LiveLoop loop(currentBundle().sharedFiles);
  if (auto now = options.nowDate()) platform::Clock::startAt(*now);
  const auto folder = options.outputFolder();
  // A folder that cannot take the pictures is said at once, as render
  // does, rather than on every entry of a host that would run for nothing.
  for (const WidgetConfiguration* widget : options.selectedWidgets(currentBundle()))
    for (WidgetFamily family : options.selectedFamilies(*widget)) {
      const auto dir = folder / widget->shortName() / familyName(family);
      if (!platform::files::createDirectories(dir) || !platform::files::isWritableFolder(dir)) {
        std::cerr << "brisel: " << platform::localizedMessage("cannot write into {folder}", {{"folder", dir.string()}})
                  << "\n";
        return 1;
      }
    }
  std::vector<std::unique_ptr<TimelineFollower<HostEntry>>> followers;
  for (const WidgetConfiguration* widget : options.selectedWidgets(currentBundle())) {
    auto families = options.selectedFamilies(*widget);
    if (families.empty()) continue;
    auto request = [widget, family = families.front()](std::function<void(Timeline<HostEntry>)> done) {
      widget->getTimeline(TimelineProviderContext{false, family}, [done](HostTimeline timeline) {
        done(Timeline<HostEntry>{std::move(timeline.entries), TimelineReloadPolicy{timeline.reloadAfter}});
      });
    };
    auto show = [&options, widget, families, folder](const HostEntry& entry) {
      for (WidgetFamily family : families) {
        try {
          renderCurrent(entry, options, family, folder / widget->shortName() / familyName(family));
        } catch (const std::exception& e) {
          std::cerr << "brisel: " << e.what() << "\n";
        }
      }
    };
    auto& follower = followers.emplace_back(
        std::make_unique<TimelineFollower<HostEntry>>(std::move(request), std::move(show), loop.waker()));
    // Flushed line by line: under systemd standard output goes to the journal.
    follower->onAnswer = [name = widget->shortName()](bool answered, platform::Date next) {
      std::cout << name << ": "
                << platform::localizedMessage(
                       "{answered, select, yes {new timeline} other {no timeline}}, next reload after {date}",
                       {{"answered", answered ? "yes" : "no"}, {"date", platform::iso8601(next)}})
                << std::endl;
    };
  }
  std::cout << "brisel: "
            << platform::localizedMessage("watching {count} widget(s) in {folder}; stop with Ctrl-C",
                                          {{"count", std::to_string(followers.size())}, {"folder", folder.string()}})
            << std::endl;

  std::vector<LiveLoop::Client*> clients;
  for (auto& f : followers) clients.push_back(f.get());
  loop.run(clients);
  std::cout << "brisel: " << platform::localized("stopping") << std::endl;
  hostTasks().waitAll();
  return 0;
}

}  // namespace

Command watchCommand() {
  return Command{
      "watch",
      platform::localized(
          "Keep running as a widget host: render each entry from its date on, reload timelines when due "
          "or when the shared snapshot changes"),
      [](CLI::App& command) -> std::function<int()> {
        auto options = std::make_shared<HostOptions>();
        options->add(command, "widgets");
        return [options] {
          platform::settings::loadAtStart();
          return watch(*options);
        };
      },
  };
}

}  // namespace brisel::wk
