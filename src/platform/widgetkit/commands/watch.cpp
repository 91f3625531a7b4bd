// `brisel watch`: stays running as a desktop widget host. Each widget's
// current entry is rendered to current.png from its date on; a new timeline
// is asked for after the reload date; SIGINT or SIGTERM stop it cleanly.
#include <signal.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <future>
#include <iostream>

#include "platform/foundation/clock.hpp"
#include "platform/foundation/files.hpp"
#include "platform/foundation/time.hpp"
#include "platform/ui/render.hpp"
#include "platform/widgetkit/command_line.hpp"
#include "platform/widgetkit/host_options.hpp"

namespace brisel::wk {
namespace {

// A failed timeline is asked for again after this long.
constexpr double kRetryAfterFailure = 900;

struct WidgetState {
  const WidgetConfiguration* widget;
  std::vector<WidgetFamily> families;
  std::optional<HostTimeline> timeline;
  std::size_t shown = 0;  // entries of the timeline already rendered
  platform::Date reloadAt;
  std::future<std::optional<HostTimeline>> pending;
};

// Writes beside the target and renames over it, so a viewer never sees half a picture.
void renderCurrent(const HostEntry& entry, const HostOptions& options, WidgetFamily family,
                   const std::filesystem::path& dir) {
  platform::files::createDirectories(dir);
  auto tmp = dir / ".current.next.png";
  ui::writeWidget(ui::renderWidget(entry.view(), options.environment(family)), tmp);
  std::filesystem::rename(ui::treePath(tmp), dir / "current.tree.json");
  std::filesystem::rename(tmp, dir / "current.png");
}

int watch(const HostOptions& options) {
  // Signals are taken synchronously by the loop below; every thread started
  // from here on inherits the mask, so none of them is interrupted.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  if (auto now = options.nowDate()) platform::Clock::startAt(*now);
  const auto folder = options.outputFolder();
  std::vector<WidgetState> states;
  for (const WidgetConfiguration* widget : options.selectedWidgets(currentBundle())) {
    auto families = options.selectedFamilies(*widget);
    if (!families.empty()) states.push_back(WidgetState{widget, families, std::nullopt, 0, platform::Clock::now(), {}});
  }
  std::cout << "brisel: watching " << states.size() << " widget(s) in " << folder.string()
            << "; stop with Ctrl-C\n";

  while (true) {
    platform::Date now = platform::Clock::now();
    double wait = 60;
    for (auto& s : states) {
      if (s.pending.valid()) {
        if (s.pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
          s.timeline = s.pending.get();
          s.shown = 0;
          s.reloadAt = s.timeline ? s.timeline->reloadAfter : now + kRetryAfterFailure;
          std::cout << s.widget->shortName() << ": " << (s.timeline ? "new timeline" : "no timeline")
                    << ", next reload after " << platform::iso8601(s.reloadAt) << "\n";
        } else {
          wait = std::min(wait, 0.2);
          continue;
        }
      }
      if (now >= s.reloadAt && !s.pending.valid()) {
        s.pending = std::async(std::launch::async, [widget = s.widget, family = s.families.front()] {
          return requestTimeline(*widget, TimelineProviderContext{false, family});
        });
        wait = std::min(wait, 0.2);
        continue;
      }
      if (s.timeline) {
        // Show the latest entry whose date has come.
        std::size_t due = s.shown;
        while (due < s.timeline->entries.size() && s.timeline->entries[due].date <= now) ++due;
        if (due > s.shown) {
          for (WidgetFamily family : s.families) {
            try {
              renderCurrent(s.timeline->entries[due - 1], options, family,
                            folder / s.widget->shortName() / familyName(family));
            } catch (const std::exception& e) {
              std::cerr << "brisel: " << e.what() << "\n";
            }
          }
          s.shown = due;
        }
        if (s.shown < s.timeline->entries.size())
          wait = std::min(wait, s.timeline->entries[s.shown].date - now);
      }
      wait = std::min(wait, s.reloadAt - now);
    }
    wait = std::clamp(wait, 0.05, 60.0);
    timespec timeout{static_cast<time_t>(wait), static_cast<long>((wait - std::floor(wait)) * 1e9)};
    int signal = sigtimedwait(&stopSignals, nullptr, &timeout);
    if (signal == SIGINT || signal == SIGTERM) break;
  }
  std::cout << "brisel: stopping\n";
  for (auto& s : states)
    if (s.pending.valid()) s.pending.wait();
  hostTasks().waitAll();
  return 0;
}

}  // namespace

Command watchCommand() {
  return Command{
      "watch",
      "Keep running as a widget host: render each entry from its date on, reload timelines when due",
      [](CLI::App& command) -> std::function<int()> {
        auto options = std::make_shared<HostOptions>();
        options->add(command, "widgets");
        return [options] { return watch(*options); };
      },
  };
}

}  // namespace brisel::wk
