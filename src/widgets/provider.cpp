#include "widgets/provider.hpp"

#include <algorithm>
#include <iostream>
#include <sstream>

#include "platform/foundation/clock.hpp"
#include "platform/foundation/text.hpp"
#include "service/failure_reason.hpp"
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
  // A stale forecast is a failed fetch: the retry still comes soon.
  bool anyForecast = false;
  if (!entries.empty())
    for (const auto& city : entries.front().cities) anyForecast |= city.forecast.has_value() && !city.isStale;
  return platform::Clock::now() + (anyForecast ? reloadWithForecast : reloadWithoutForecast);
}

std::vector<PlaceWeather> BriselProvider::fetchAll(const std::vector<Place>& places,
                                                   const std::function<Forecast(const Place&)>& fetch) const {
  using Positioned = std::pair<std::size_t, PlaceWeather>;
  std::vector<Positioned> results;
  {
    platform::TaskGroup<Positioned> group;
    for (std::size_t i = 0; i < places.size(); ++i) {
      group.add([i, place = places[i], &fetch, memory = memory] {
        try {
          Forecast forecast = fetch(place);
          if (memory) memory->remember(place, forecast);
          return Positioned{i, PlaceWeather{place, std::move(forecast)}};
        } catch (...) {
          // A failed fetch only leaves this place without a fresh forecast,
          // but it is said once, so that a timeline without forecasts does
          // not pass for a good one.
          std::string reason = OpenMeteo::failureReason(std::current_exception());
          std::optional<Forecast> kept;
          if (memory) kept = memory->recall(place, platform::Clock::now());
          PlaceWeather weather{place, std::move(kept), false, reason};
          weather.isStale = weather.forecast.has_value();
          std::ostringstream line;
          line << "brisel: no forecast for " << platform::text::printable(place.name) << ": " << reason << "; "
               << (weather.isStale ? "the one kept from earlier stands in (" + *weather.staleLabel() + ")"
                                   : std::string("nothing stands in"))
               << "\n";
          std::cerr << line.str() << std::flush;
          return Positioned{i, std::move(weather)};
        }
      });
    }
    while (auto r = group.next()) results.push_back(std::move(*r));
  }
  std::stable_sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<PlaceWeather> cities;
  for (auto& r : results) cities.push_back(std::move(r.second));
  return cities;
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
  auto cities = fetchAll(places, [](const Place& place) { return OpenMeteo::forecast(place); });

  Date now = platform::Clock::now();
  Date start = platform::Calendar::current().startOfHour(now);
  std::vector<BriselEntry> entries{BriselEntry{now, cities, unit, false}};
  for (int i = 1; i <= 6; ++i) entries.push_back(BriselEntry{start + i * 3600.0, cities, unit, false});
  return entries;
}

}  // namespace brisel
