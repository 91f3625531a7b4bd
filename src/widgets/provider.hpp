// The one timeline provider behind both widgets: reads the snapshot, fetches
// a forecast per shown place (all at once) and builds seven hourly entries.
#pragma once

#include <functional>

#include "platform/widgetkit/timeline.hpp"
#include "widgets/entry.hpp"

namespace brisel {

struct BriselProvider {
  bool allCities = false;

  static constexpr double reloadWithForecast = 1800;
  static constexpr double reloadWithoutForecast = 900;
  static constexpr std::size_t citiesCap = 6;

  BriselEntry placeholder(const wk::TimelineProviderContext& context) const;
  // Preview: the sample entry at once, on the calling thread. Otherwise the
  // entry dated now, from live data, later and from another thread.
  void getSnapshot(const wk::TimelineProviderContext& context, std::function<void(BriselEntry)> completion) const;
  void getTimeline(const wk::TimelineProviderContext& context,
                   std::function<void(wk::Timeline<BriselEntry>)> completion) const;

  // The places a widget shows: the selected one first, then the others in
  // stored order, capped to 1 or 6.
  std::vector<Place> choosePlaces(const std::vector<Place>& places, const std::optional<std::string>& selectedID) const;
  // The reload date for a loaded timeline, from the time read now.
  static platform::Date reloadDate(const std::vector<BriselEntry>& entries);

 private:
  std::vector<BriselEntry> load() const;
};

}  // namespace brisel
