// The widget host: static widget configurations, the bundle runner, and the
// type-erased timelines the host renders. A provider answers with its own
// entry type; the configuration turns each entry into a view and a manifest
// record, so the host itself never needs to know the entry type.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/date.hpp"
#include "platform/ui/view.hpp"
#include "widgets/host/command_line.hpp"
#include "widgets/host/timeline.hpp"

namespace brisel::wk {

using ui::RenderingMode;
using ui::WidgetFamily;

// One entry as the host sees it: when to show it, what to write about it in
// the manifest, and how to build its view.
struct HostEntry {
  platform::Date date;
  nlohmann::ordered_json record;
  std::function<ui::View()> view;
};

struct HostTimeline {
  std::vector<HostEntry> entries;
  platform::Date reloadAfter;
};

// A completion that runs at most once. When every copy is gone without a
// call, `abandoned` runs instead, so a host waiting for an answer is never
// left hanging by a provider task that failed.
template <class Value>
class Completion {
 public:
  Completion(std::function<void(Value)> deliver, std::function<void()> abandoned)
      : state_(std::make_shared<State>(std::move(deliver), std::move(abandoned))) {}
  void operator()(Value value) const {
    std::function<void(Value)> deliver;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->called) return;
      state_->called = true;
      deliver = std::move(state_->deliver);
    }
    deliver(std::move(value));
  }

 private:
  struct State {
    State(std::function<void(Value)> d, std::function<void()> a) : deliver(std::move(d)), abandoned(std::move(a)) {}
    ~State() {
      if (!called && abandoned) abandoned();
    }
    std::mutex mutex;
    bool called = false;
    std::function<void(Value)> deliver;
    std::function<void()> abandoned;
  };
  std::shared_ptr<State> state_;
};

struct WidgetConfiguration {
  std::string kind;
  std::string displayName;
  std::string description;
  std::vector<WidgetFamily> supportedFamilies;

  std::function<HostEntry(const TimelineProviderContext&)> placeholder;
  std::function<void(const TimelineProviderContext&, std::function<void(HostEntry)>)> getSnapshot;
  std::function<void(const TimelineProviderContext&, std::function<void(HostTimeline)>)> getTimeline;

  WidgetConfiguration& configurationDisplayName(std::string name) {
    displayName = std::move(name);
    return *this;
  }
  WidgetConfiguration& setDescription(std::string text) {
    description = std::move(text);
    return *this;
  }
  WidgetConfiguration& setSupportedFamilies(std::vector<WidgetFamily> families) {
    supportedFamilies = std::move(families);
    return *this;
  }
  // The last component of the kind ("now" for "dev.brisel.widget.now").
  std::string shortName() const;
};

// A configuration from a provider and a content function. The entry type
// needs `nlohmann::ordered_json describeEntry(const Entry&)` for the manifest.
template <class Provider, class Content>
WidgetConfiguration StaticConfiguration(std::string kind, Provider provider, Content content) {
  using Entry = decltype(provider.placeholder(std::declval<TimelineProviderContext>()));
  auto host = [content](const Entry& entry) {
    return HostEntry{entry.date, describeEntry(entry), [content, entry] { return content(entry); }};
  };
  WidgetConfiguration c;
  c.kind = std::move(kind);
  c.placeholder = [provider, host](const TimelineProviderContext& ctx) { return host(provider.placeholder(ctx)); };
  c.getSnapshot = [provider, host](const TimelineProviderContext& ctx, std::function<void(HostEntry)> done) {
    provider.getSnapshot(ctx, [host, done](Entry entry) { done(host(entry)); });
  };
  c.getTimeline = [provider, host](const TimelineProviderContext& ctx, std::function<void(HostTimeline)> done) {
    provider.getTimeline(ctx, [host, done](Timeline<Entry> timeline) {
      HostTimeline out{{}, timeline.policy.after};
      for (const auto& e : timeline.entries) out.entries.push_back(host(e));
      done(std::move(out));
    });
  };
  return c;
}

struct WidgetBundle {
  std::vector<WidgetConfiguration> widgets;
  // Files the widgets read that another program writes. A long-lived host
  // asks every widget for a new timeline as soon as one of them changes:
  // what the platform's "reload all timelines" does when that program asks.
  std::vector<std::filesystem::path> sharedFiles = {};
};

// Runs the host's command line over the bundle, with the host's own commands
// (render, watch) and then `commands`, the program's own, and waits for every
// task the providers started; returns the program's exit status.
int runBundle(const WidgetBundle& bundle, const std::vector<Command>& commands, int argc, char** argv);
// The bundle being run (for the commands).
const WidgetBundle& currentBundle();

// Asks the widget for a timeline and waits for the answer; none when the
// provider never answers (its task failed).
std::optional<HostTimeline> requestTimeline(const WidgetConfiguration& widget, const TimelineProviderContext& ctx);
std::optional<HostEntry> requestSnapshot(const WidgetConfiguration& widget, const TimelineProviderContext& ctx);

}  // namespace brisel::wk
