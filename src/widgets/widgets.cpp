/*
 * Builds the two widget configurations around one provider type and gathers them into the bundle
 * for the host. The provider's first field decides between a single place and the capped list, and
 * the entries it produces go to the view lambda passed beside it. The bundle also names the
 * snapshot file that both widgets depend on. A separate function reduces an entry to a small JSON
 * summary.
 */
#include "widgets/widgets.hpp"

#include "brisel/config.hpp"
#include "platform/foundation/localization.hpp"
#include "store/shared_store.hpp"
#include "views/cities_widget_view.hpp"
#include "views/now_widget_view.hpp"
#include "widgets/provider.hpp"

namespace brisel {

using wk::WidgetFamily;

// Each widget keeps its own last good forecasts, for as long as the host
// keeps the widget. A one-shot render asks each widget once, so it never has
// an older forecast to fall back on; a long-lived host does.
wk::WidgetConfiguration NowWidget() {
  // The braces fill the provider's fields in declaration order, allCities and then memory. The
  // preferred place keeps its nullopt, so the selected place leads.
  auto c = wk::StaticConfiguration(std::string(config::widgetKindPrefix) + ".now",
                                   BriselProvider{false, std::make_shared<ForecastMemory>()},
                                   [](const BriselEntry& entry) { return NowWidgetView::make(entry); });
  c.configurationDisplayName(platform::localized("Brisel"))
      .setDescription(platform::localized("The sky over the city selected in Brisel."))
      .setSupportedFamilies({WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge});
  return c;
}

wk::WidgetConfiguration CitiesWidget() {
  auto c = wk::StaticConfiguration(
      std::string(config::widgetKindPrefix) + ".cities", BriselProvider{true, std::make_shared<ForecastMemory>()},
      [](const BriselEntry& entry) { return CitiesWidgetView::make(entry, std::nullopt, true); });
  c.configurationDisplayName(platform::localized("Brisel Cities"))
      .setDescription(platform::localized("All your saved cities at a glance."))
      .setSupportedFamilies({WidgetFamily::systemMedium, WidgetFamily::systemLarge});
  return c;
}

wk::WidgetBundle BriselWidgets() {
  wk::WidgetBundle bundle{{NowWidget(), CitiesWidget()}};
  // The path is optional. Without one the bundle still carries both widgets and just has no file
  // added here.
  if (auto snapshot = SharedStore::fileURL()) bundle.sharedFiles.push_back(*snapshot);
  return bundle;
}

nlohmann::ordered_json describeEntry(const BriselEntry& entry) {
  // Made an array explicitly, so an entry without cities is written as [] and not as null.
  nlohmann::ordered_json cities = nlohmann::ordered_json::array();
  for (const auto& city : entry.cities)
    cities.push_back({{"id", city.id()},
                      {"name", city.place.name},
                      {"forecast", city.forecast.has_value()},
                      {"stale", city.isStale}});
  return {{"isSample", entry.isSample}, {"unit", entry.unit.rawValue()}, {"cities", cities}};
}

}  // namespace brisel
