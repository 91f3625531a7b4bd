// Building forecasts and entries for the view tests, and reading the laid-out tree.
#pragma once

#include <string>
#include <vector>

#include "model/entry.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/render.hpp"

namespace brisel::viewtest {

// 2026-12-16 10:00:00 UTC.
inline constexpr double tenOClock = 1'797'415'200;

// A forecast in UTC: `hours` whole hours from 08:00 on the day of
// `tenOClock`, `days` days from that day's midnight; current conditions at `now`.
inline Forecast forecast(Date now, double temperature = 14, int code = 2, int hours = 30, int days = 10) {
  // `now` moves the current conditions and the fetch time, while the hours and days stay anchored
  // to `tenOClock`. With the defaults the hours cycle through 14, 15 and 16 °C, so the 10:00 hour
  // (i = 2) has 16 °C beside a current reading of 14. Highs cycle through 17, 18, 19 and lows
  // through 8, 7.
  Forecast f;
  f.timeZone = platform::TimeZone::gmt();
  f.fetchedAt = now;
  f.current.time = now;
  f.current.temperature = temperature;
  f.current.code = code;
  f.current.isDay = true;
  for (int i = 0; i < hours; ++i)
    f.hours.push_back({Date::since1970(tenOClock - 2 * 3600 + i * 3600.0), temperature + i % 3, code, 0, true});
  for (int d = 0; d < days; ++d)
    f.days.push_back({Date::since1970(tenOClock - 10 * 3600 + d * 86400.0), code, temperature + 3 + d % 3,
                      temperature - 6 - d % 2, std::nullopt, std::nullopt, 3.0, 0});
  return f;
}

// The id of a place comes from its position, not its name, so places built with the default
// coordinates share one. Pass different `lat` and `lon` when a test tells cities apart by id.
inline Place place(const std::string& name, double lat = 48.2, double lon = 16.37, bool current = false) {
  return Place{name, std::nullopt, std::nullopt, lat, lon, current};
}

inline BriselEntry entry(std::vector<PlaceWeather> cities, Date date = Date::since1970(tenOClock)) {
  return BriselEntry{date, std::move(cities), TempUnit::celsius, false};
}

inline ui::RenderedWidget render(const ui::View& view, ui::WidgetFamily family,
                                 ui::RenderingMode mode = ui::RenderingMode::fullColor) {
  return ui::renderWidget(view, {family, mode, gfx::Appearance::dark});
}

inline std::vector<const ui::LaidOutNode*> ofType(const ui::LaidOutNode& root, const std::string& type) {
  return root.find([&](const ui::LaidOutNode& n) { return n.type == type; });
}

// Gives the first node whose whole text equals `shown`, or null. The type is compared first, so
// the `text` attribute is looked up on text nodes alone.
inline const ui::LaidOutNode* text(const ui::LaidOutNode& root, const std::string& shown) {
  auto found = root.find([&](const ui::LaidOutNode& n) { return n.type == "text" && n.attributes["text"] == shown; });
  return found.empty() ? nullptr : found.front();
}

inline std::vector<std::string> texts(const ui::LaidOutNode& root) {
  std::vector<std::string> out;
  for (auto* n : ofType(root, "text")) out.push_back(n->attributes["text"].get<std::string>());
  return out;
}

inline std::string color(const ui::LaidOutNode* node, const char* key = "color") {
  return node ? node->attributes.value(key, std::string("<none>")) : "<missing>";
}

}  // namespace brisel::viewtest
