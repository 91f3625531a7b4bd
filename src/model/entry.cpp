#include "model/entry.hpp"

#include <cmath>

#include "platform/foundation/localization.hpp"

namespace brisel {

std::optional<std::string> PlaceWeather::staleLabel() const {
  if (!isStale || !forecast) return std::nullopt;
  std::string text = platform::localized("as of %@");
  auto at = text.find("%@");
  if (at != std::string::npos)
    text.replace(at, 2, Fmt::time(platform::TimeZone::current())->string(forecast->fetchedAt));
  return text;
}

std::optional<std::string> BriselEntry::serviceNote() const {
  if (!retryAt) return std::nullopt;
  std::string text = platform::localized("The forecast service is busy; trying again at %@");
  auto at = text.find("%@");
  if (at != std::string::npos) text.replace(at, 2, Fmt::time(platform::TimeZone::current())->string(*retryAt));
  return text;
}

std::optional<PlaceWeather> BriselEntry::primary() const {
  if (cities.empty()) return std::nullopt;
  return cities.front();
}

const Place& WidgetDefaults::fallbackPlace() {
  static const Place place{"Innsbruck", "Tyrol", "Austria", 47.2692, 11.4041, false};
  return place;
}

namespace {

struct SamplePlace {
  Place place;
  int code;
  double base, highBase, lowBase;
};

Forecast sampleForecast(const SamplePlace& s, Date now, const platform::TimeZone& tz) {
  Forecast f;
  f.timeZone = tz;
  f.fetchedAt = now;
  f.current =
      Forecast::Current{now, s.base, s.base - 1, 60, 6.0, true, 0, s.code, 40.0, 1016.0, 9, 220, 18.0, 24000.0, 2.0};
  const int hourCodes[6] = {s.code, s.code, 2, 3, 61, 1};
  const int hourProbabilities[6] = {0, 10, 30, 60, 20, 0};
  for (int i = 0; i < 30; ++i) {
    f.hours.push_back(Forecast::Hour{now + i * 3600.0, s.base + 3 * std::sin(i * 0.25), hourCodes[i % 6],
                                     hourProbabilities[i % 6], true});
  }
  const int dayCodes[10] = {s.code, 3, 61, 2, 0, 71, 95, 1, 2, 3};
  const int dayProbabilities[10] = {0, 20, 70, 10, 0, 40, 80, 0, 10, 20};
  for (int d = 0; d < 10; ++d) {
    f.days.push_back(Forecast::Day{now + d * 86400.0, dayCodes[d], s.highBase + (d % 3), s.lowBase - (d % 2),
                                   std::nullopt, std::nullopt, 3.0, dayProbabilities[d]});
  }
  return f;
}

}  // namespace

BriselEntry BriselEntry::sample(bool allCities) {
  Date now = platform::Clock::now();
  auto tz = platform::TimeZone::current();
  std::vector<SamplePlace> places{{WidgetDefaults::fallbackPlace(), 2, 14, 17, 8}};
  if (allCities) {
    places.push_back({Place{"Vienna", std::nullopt, std::nullopt, 48.2, 16.37, false}, 0, 16, 19, 10});
    places.push_back({Place{"London", std::nullopt, std::nullopt, 51.5, -0.12, false}, 61, 12, 14, 9});
    places.push_back({Place{"Tokyo", std::nullopt, std::nullopt, 35.7, 139.7, false}, 3, 21, 23, 17});
  }
  BriselEntry entry{now, {}, TempUnit::celsius, true};
  for (const auto& s : places) entry.cities.push_back(PlaceWeather{s.place, sampleForecast(s, now, tz)});
  return entry;
}

}  // namespace brisel
