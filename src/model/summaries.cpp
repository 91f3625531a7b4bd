// The hourly strip's items and the one-sentence headline.
#include <algorithm>

#include "model/forecast.hpp"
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

const char* precipitationWord(WeatherKind kind) {
  switch (kind) {
    case WeatherKind::freezingRain:
    case WeatherKind::sleet: return "Sleet";
    case WeatherKind::snow:
    case WeatherKind::blizzard: return "Snow";
    case WeatherKind::thunderstorm:
    case WeatherKind::hail: return "Storms";
    case WeatherKind::drizzle: return "Drizzle";
    default: return "Rain";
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
  auto when = [&](Date d) {
    std::string text = clock->string(d);
    return calendar.isDate(d, now) ? text : "tomorrow " + text;
  };

  WeatherKind currentKind = kind();
  bool wet = currentKind.isWet() || currentKind == WeatherKind::snow || currentKind == WeatherKind::blizzard;
  if (wet) {
    for (const Hour* h : window) {
      if (!h->precipProbability || *h->precipProbability < 25)
        return std::string(precipitationWord(currentKind)) + " easing around " + when(h->date) + ".";
    }
    return std::string(precipitationWord(currentKind)) + " settling in for the day.";
  }
  for (const Hour* h : window) {
    if (h->precipProbability && *h->precipProbability > 49)
      return std::string(precipitationWord(h->kind())) + " likely from " + when(h->date) + ".";
  }
  std::size_t n = std::min<std::size_t>(window.size(), 14);
  if (n == 0) return "Dry for the next 24 hours.";
  const Hour* peak = window[0];
  for (std::size_t i = 1; i < n; ++i)
    if (window[i]->temperature > peak->temperature) peak = window[i];
  if (peak->temperature > current.temperature + 1)
    return "Dry skies, peaking at " + platform::decimalText(unit.temp(peak->temperature)) + "° around " +
           when(peak->date) + ".";
  return "Dry for the next 24 hours.";
}

}  // namespace brisel
