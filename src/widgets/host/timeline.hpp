// What the widget host and a timeline provider exchange: the request
// context, timelines with their reload policy, and the host's task scope.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/date.hpp"
#include "platform/foundation/tasks.hpp"
#include "platform/ui/view.hpp"

namespace brisel::wk {

using ui::WidgetFamily;

struct TimelineProviderContext {
  bool isPreview = false;
  WidgetFamily family = WidgetFamily::systemMedium;
};

// Ask for a new timeline after `date`.
struct TimelineReloadPolicy {
  platform::Date after;
};

template <class Entry>
struct Timeline {
  std::vector<Entry> entries;
  TimelineReloadPolicy policy;
};

// Every asynchronous task a provider starts belongs to the host, which waits
// for all of them before the program exits.
platform::TaskScope& hostTasks();

}  // namespace brisel::wk
