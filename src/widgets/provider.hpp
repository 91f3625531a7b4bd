// The one timeline provider behind both widgets: reads the snapshot, fetches
// a forecast per shown place (all at once) and builds seven hourly entries.
#pragma once

#include <functional>
#include <memory>

#include "model/entry.hpp"
#include "service/forecast_fetch.hpp"
#include "widgets/forecast_memory.hpp"
#include "widgets/host/timeline.hpp"

namespace brisel {

struct BriselProvider {
  bool allCities = false;
  // Given by long-lived hosts: each place's last good forecast, shown (as
  // stale) when its fetch fails. Without it a failed fetch leaves the place
  // without a forecast.
  std::shared_ptr<ForecastMemory> memory = nullptr;
  // Shown first instead of the selected place, while it is saved (the bar
  // steps through the places without touching the snapshot).
  std::optional<std::string> preferredID = std::nullopt;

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
  // The reload date for a loaded timeline, from the time read now: the
  // longer interval only when some forecast was fetched by this load.
  static platform::Date reloadDate(const std::vector<BriselEntry>& entries);
  // Fetches the forecasts of a timeline's places together.
  using FetchAll = std::function<OpenMeteo::Forecasts(const std::vector<Place>&)>;
  struct Fetched {
    std::vector<PlaceWeather> cities;
    std::optional<Date> retryAt;  // as the fetch gave it
  };
  // One PlaceWeather per place, in list order, from one call of `fetch`; a
  // place the fetch brought no forecast for shows the earlier one it kept,
  // or the remembered one, marked stale, or none.
  Fetched fetchAll(const std::vector<Place>& places, const FetchAll& fetch) const;
  // The process's fetch: the shared cache, the time limit, the gate.
  static OpenMeteo::Forecasts fetchLive(const std::vector<Place>& places);

 private:
  std::vector<BriselEntry> load() const;
};

}  // namespace brisel
