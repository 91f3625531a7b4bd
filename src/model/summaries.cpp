// The hourly strip's items and the one-sentence headline.
#include <algorithm>

#include "model/forecast.hpp"
#include "platform/foundation/localization.hpp"
#include "platform/foundation/numbers.hpp"

namespace brisel {

Date Forecast::HourItem::date() const {
  if (const auto* h = std::get_if<HourCase>(&value)) return h->hour.date;
  return std::get<SunCase>(value).date;
}

std::string Forecast::HourItem::id() const {
  if (const auto* h = std::get_if<HourCase>(&value))
    return "h" + platform::shortestRoundTrip(h->hour.date.timeIntervalSince1970, true);
  const auto& s = std::get<SunCase>(value);
  return std::string("s") + (s.rising ? "true" : "false") +
         platform::shortestRoundTrip(s.date.timeIntervalSince1970, true);
}

std::vector<Forecast::HourItem> Forecast::upcoming(Date now, int count) const {
  if (hours.empty()) return {};
  if (count < 0) count = 0;
  std::size_t anchor = 0;
  for (std::size_t i = hours.size(); i-- > 0;) {
    if (hours[i].date <= now) {
      anchor = i;
      break;
    }
  }
  std::size_t end = std::min(hours.size(), anchor + static_cast<std::size_t>(count) + 1);
  const Hour& first = hours[anchor];
  const Hour& last = hours[end - 1];

  std::vector<HourItem> items;
  for (std::size_t i = anchor; i < end; ++i) items.push_back(HourItem::hour(hours[i], i == anchor));
  for (const auto& d : days) {
    for (auto [moment, rising] : {std::pair{d.sunrise, true}, std::pair{d.sunset, false}}) {
      if (moment && *moment > first.date && *moment <= last.date) items.push_back(HourItem::sun(*moment, rising));
    }
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const HourItem& a, const HourItem& b) { return a.date() < b.date(); });
  return items;
}

namespace {

// The precipitation word of a kind, as the key a sentence selects its wording by.
const char* precipitation(WeatherKind kind) {
  switch (kind) {
    case WeatherKind::freezingRain:
    case WeatherKind::sleet: return "sleet";
    case WeatherKind::snow:
    case WeatherKind::blizzard: return "snow";
    case WeatherKind::thunderstorm:
    case WeatherKind::hail: return "storms";
    case WeatherKind::drizzle: return "drizzle";
    default: return "rain";
  }
}

}  // namespace

std::string Forecast::headline(TempUnit unit, Date now) const {
  std::vector<const Hour*> window;
  for (const auto& h : hours) {
    if (h.date > now) window.push_back(&h);
    if (window.size() == 24) break;
  }
  auto clock = Fmt::time(timeZone);
  platform::Calendar calendar(timeZone);
  // Each headline is one whole sentence per language, so that a language can
  // place the time, the day and the kind where its grammar wants them.
  auto at = [&](Date d, platform::MessageArguments arguments) {
    arguments.emplace_back("day", calendar.isDate(d, now) ? "today" : "tomorrow");
    arguments.emplace_back("time", clock->string(d));
    return arguments;
  };

  WeatherKind currentKind = kind();
  bool wet = currentKind.isWet() || currentKind == WeatherKind::snow || currentKind == WeatherKind::blizzard;
  if (wet) {
    for (const Hour* h : window) {
      if (!h->precipProbability || *h->precipProbability < 25)
        return platform::localizedMessage(
            // TRANSLATORS: the rain, snow or storms stop around a time, today or tomorrow.
            "{kind, select, sleet {Sleet} snow {Snow} storms {Storms} drizzle {Drizzle} other {Rain}} easing around "
            "{day, select, tomorrow {tomorrow {time}} other {{time}}}.",
            at(h->date, {{"kind", precipitation(currentKind)}}));
    }
    return platform::localizedMessage(
        // TRANSLATORS: the rain, snow or storms go on for the rest of the day.
        "{kind, select, sleet {Sleet} snow {Snow} storms {Storms} drizzle {Drizzle} other {Rain}} settling in for the "
        "day.",
        {{"kind", precipitation(currentKind)}});
  }
  for (const Hour* h : window) {
    if (h->precipProbability && *h->precipProbability > 49)
      return platform::localizedMessage(
          // TRANSLATORS: rain, snow or storms are likely to begin at a time, today or tomorrow.
          "{kind, select, sleet {Sleet} snow {Snow} storms {Storms} drizzle {Drizzle} other {Rain}} likely from "
          "{day, select, tomorrow {tomorrow {time}} other {{time}}}.",
          at(h->date, {{"kind", precipitation(h->kind())}}));
  }
  std::size_t n = std::min<std::size_t>(window.size(), 14);
  if (n == 0) return platform::localized("Dry for the next 24 hours.");
  const Hour* peak = window[0];
  for (std::size_t i = 1; i < n; ++i)
    if (window[i]->temperature > peak->temperature) peak = window[i];
  if (peak->temperature > current.temperature + 1)
    return platform::localizedMessage(
        // TRANSLATORS: no rain ahead; the warmest hour's whole degrees and its time, today or tomorrow.
        "Dry skies, peaking at {temperature}° around {day, select, tomorrow {tomorrow {time}} other {{time}}}.",
        at(peak->date, {{"temperature", platform::decimalText(unit.temp(peak->temperature))}}));
  return platform::localized("Dry for the next 24 hours.");
}

}  // namespace brisel
