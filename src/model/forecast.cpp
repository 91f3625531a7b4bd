#include "model/forecast.hpp"

namespace brisel {

WeatherKind Forecast::Hour::kind() const { return WeatherKind::from(code, temperature, std::nullopt); }

WeatherKind Forecast::Day::kind() const { return WeatherKind::from(code, (high + low) * 0.5, std::nullopt); }

WeatherKind Forecast::kind() const { return WeatherKind::from(current.code, current.temperature, current.windSpeed); }

std::optional<Forecast::Day> Forecast::today() const {
  if (days.empty()) return std::nullopt;
  return days.front();
}

Reading Forecast::reading(Date at) const {
  auto fromCurrent = [&] { return Reading{current.temperature, current.code, current.isDay, kind()}; };
  if (at - current.time < 3600) return fromCurrent();
  if (hours.empty()) return fromCurrent();
  const Hour* chosen = &hours.front();
  for (auto it = hours.rbegin(); it != hours.rend(); ++it) {
    if (it->date <= at) {
      chosen = &*it;
      break;
    }
  }
  return Reading{chosen->temperature, chosen->code, chosen->isDay, chosen->kind()};
}

std::optional<Forecast::Day> Forecast::day(Date containing) const {
  if (days.empty()) return std::nullopt;
  platform::Calendar calendar(timeZone);
  for (const auto& d : days)
    if (calendar.isDate(d.date, containing)) return d;
  return days.front();
}

}  // namespace brisel
