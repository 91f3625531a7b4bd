#include "widgets/provider.hpp"

#include <algorithm>
#include <iostream>
#include <sstream>

#include "platform/foundation/clock.hpp"
#include "platform/foundation/localization.hpp"
#include "platform/foundation/text.hpp"
#include "service/failure_reason.hpp"
#include "service/forecast_cache.hpp"
#include "service/open_meteo.hpp"
#include "store/shared_store.hpp"

namespace brisel {

BriselEntry BriselProvider::placeholder(const wk::TimelineProviderContext&) const {
  return BriselEntry::sample(allCities);
}

void BriselProvider::getSnapshot(const wk::TimelineProviderContext& context,
                                 std::function<void(BriselEntry)> completion) const {
  if (context.isPreview) {
    completion(BriselEntry::sample(allCities));
    return;
  }
  wk::hostTasks().spawn([provider = *this, completion = std::move(completion)] {
    auto entries = provider.load();
    completion(entries.front());
  });
}

void BriselProvider::getTimeline(const wk::TimelineProviderContext&,
                                 std::function<void(wk::Timeline<BriselEntry>)> completion) const {
  wk::hostTasks().spawn([provider = *this, completion = std::move(completion)] {
    auto entries = provider.load();
    auto after = reloadDate(entries);
    completion(wk::Timeline<BriselEntry>{std::move(entries), wk::TimelineReloadPolicy{after}});
  });
}

std::vector<Place> BriselProvider::choosePlaces(const std::vector<Place>& stored,
                                                const std::optional<std::string>& selectedID) const {
  std::vector<Place> places = stored;
  if (selectedID) {
    auto it = std::find_if(places.begin(), places.end(), [&](const Place& p) { return p.id() == *selectedID; });
    if (it != places.end()) std::rotate(places.begin(), it, it + 1);
  }
  places.resize(std::min(places.size(), allCities ? citiesCap : std::size_t{1}));
  return places;
}

platform::Date BriselProvider::reloadDate(const std::vector<BriselEntry>& entries) {
  // The service named when to come back: then, and not before.
  if (!entries.empty() && entries.front().retryAt) return *entries.front().retryAt;
  // A stale forecast is a failed fetch: the retry still comes soon.
  bool anyForecast = false;
  if (!entries.empty())
    for (const auto& city : entries.front().cities) anyForecast |= city.forecast.has_value() && !city.isStale;
  return platform::Clock::now() + (anyForecast ? reloadWithForecast : reloadWithoutForecast);
}

BriselProvider::Fetched BriselProvider::fetchAll(const std::vector<Place>& places, const FetchAll& fetch) const {
  OpenMeteo::Forecasts fetched;
  std::exception_ptr whole = nullptr;
  try {
    fetched = fetch(places);
  } catch (...) {
    // A fetch that throws brings nothing for any place.
    whole = std::current_exception();
  }
  fetched.places.resize(places.size());
  Fetched out{{}, fetched.retryAt};
  for (std::size_t i = 0; i < places.size(); ++i) {
    auto& got = fetched.places[i];
    if (got.forecast && !got.isEarlier) {
      if (memory) memory->remember(places[i], *got.forecast);
      out.cities.push_back(PlaceWeather{places[i], std::move(got.forecast)});
      continue;
    }
    // A failed fetch only leaves this place without a fresh forecast, but it
    // is said once, so that a timeline without forecasts does not pass for a
    // good one.
    std::optional<Forecast> earlier = std::move(got.forecast);
    if (memory)
      if (auto kept = memory->recall(places[i], platform::Clock::now()))
        if (!earlier || kept->fetchedAt > earlier->fetchedAt) earlier = std::move(kept);
    const std::exception_ptr error = got.error ? got.error : whole;
    std::string reason = error ? OpenMeteo::failureReason(error) : platform::localized("no answer for this place");
    PlaceWeather weather{places[i], std::move(earlier), false, reason};
    weather.isStale = weather.forecast.has_value();
    const std::string name = platform::text::printable(places[i].name);
    std::ostringstream line;
    line << "brisel: "
         << (weather.isStale ? platform::localizedMessage(
                                   "no forecast for {place}: {reason}; the one kept from earlier stands in ({age})",
                                   {{"place", name}, {"reason", reason}, {"age", *weather.staleLabel()}})
                             : platform::localizedMessage("no forecast for {place}: {reason}; nothing stands in",
                                                          {{"place", name}, {"reason", reason}}))
         << "\n";
    std::cerr << line.str() << std::flush;
    out.cities.push_back(std::move(weather));
  }
  return out;
}

OpenMeteo::Forecasts BriselProvider::fetchLive(const std::vector<Place>& places) {
  OpenMeteo::FetchOptions options;
  options.cacheFolder = OpenMeteo::ForecastCache::defaultFolder();
  return OpenMeteo::forecasts(places, options);
}

std::vector<BriselEntry> BriselProvider::load() const {
  // No snapshot (missing, unreadable, malformed): the fallback place in Celsius.
  std::vector<Place> places{WidgetDefaults::fallbackPlace()};
  std::optional<std::string> selectedID;
  TempUnit unit = TempUnit::celsius;
  if (auto snapshot = SharedStore::load()) {
    places = snapshot->places;
    selectedID = snapshot->selectedID;
    unit = snapshot->unit;
  }
  if (preferredID && std::any_of(places.begin(), places.end(), [&](const Place& p) { return p.id() == *preferredID; }))
    selectedID = preferredID;
  places = choosePlaces(places, selectedID);
  auto [cities, retryAt] = fetchAll(places, fetchLive);

  Date now = platform::Clock::now();
  Date start = platform::Calendar::current().startOfHour(now);
  std::vector<BriselEntry> entries{BriselEntry{now, cities, unit, false, retryAt}};
  for (int i = 1; i <= 6; ++i) entries.push_back(BriselEntry{start + i * 3600.0, cities, unit, false, retryAt});
  return entries;
}

}  // namespace brisel
