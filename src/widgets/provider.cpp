#include "widgets/provider.hpp"

#include <algorithm>

#include "platform/foundation/clock.hpp"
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
  try {
    fetched = fetch(places);
  } catch (...) {
    // A fetch that throws brings nothing for any place.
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
    // A failed fetch only leaves this place without a fresh forecast.
    std::optional<Forecast> earlier = std::move(got.forecast);
    if (memory)
      if (auto kept = memory->recall(places[i], platform::Clock::now()))
        if (!earlier || kept->fetchedAt > earlier->fetchedAt) earlier = std::move(kept);
    bool stale = earlier.has_value();
    out.cities.push_back(PlaceWeather{places[i], std::move(earlier), stale});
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
