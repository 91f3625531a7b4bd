#include "views/cities_widget_view.hpp"

#include <algorithm>

#include "design/glyph.hpp"
#include "design/tokens.hpp"
#include "store/shared_store.hpp"
#include "views/pieces.hpp"
#include "views/sky_view.hpp"

namespace brisel {

using ui::HorizontalAlignment;
using ui::VerticalAlignment;
using W = V3Font::Weight;

ui::View CityRow::condition(const Reading& reading) const {
  ui::View text = ui::Text::verbatim(WeatherKind::describe(reading.code))
                      .font(V3Font::condensed(12.6, W::regular))
                      .color(palette.muted())
                      .lineLimit(1);
  auto stale = city.staleLabel();
  if (!stale) return text;
  // A kept forecast says when it is from, after the condition it shows.
  return ui::HStack(VerticalAlignment::center, 6,
                    {text, StaleLabel{*stale, city.forecast->fetchedAt, palette, 8.6}.body()});
}

ui::View CityRow::body() const {
  std::vector<ui::View> items;
  if (!city.forecast) {
    items = {ui::Image::systemName("wifi.slash").font(13).monochrome(palette.muted()).view().frame(24, std::nullopt),
             ui::Text::verbatim(city.place.name).font(V3Font::condensed(15.6, W::demiBold)).color(palette.foreground()),
             ui::Spacer(), ui::Text::key("—").color(palette.muted())};
  } else {
    Reading reading = city.forecast->reading(date);
    items = {WeatherGlyph{reading.kind, reading.isDay, 15, palette.foreground()}.body().frame(24, std::nullopt),
             ui::VStack(HorizontalAlignment::leading, 1,
                        {ui::Text::verbatim(city.place.name)
                             .font(V3Font::condensed(15.6, W::demiBold))
                             .color(palette.foreground())
                             .lineLimit(1),
                         condition(reading)}),
             ui::Spacer(4)};
    if (auto day = city.forecast->day(date))
      items.push_back(ui::Text::key("%lld° / %lld°", {unit.temp(day->high), unit.temp(day->low)})
                          .font(V3Font::mono(8.6, gfx::FontWeight::medium))
                          .color(palette.muted()));
    items.push_back(ui::Text::key("%lld°", {unit.temp(reading.temperature)})
                        .font(V3Font::condensed(24, W::ultraLight))
                        .color(palette.foreground())
                        .view()
                        .frame(ui::View::FlexibleFrame{.minWidth = 40, .alignment = ui::Alignment::trailing()}));
  }
  return ui::HStack(VerticalAlignment::center, 10, items).named("CityRow");
}

std::string CitiesWidgetView::linkDestination(const std::optional<std::string>& placeURL) {
  return placeURL.value_or("brisel://");
}

ui::View CitiesWidgetView::make(BriselEntry entry, std::optional<ui::WidgetFamily> familyOverride, bool links) {
  return ui::EnvironmentReader([entry = std::move(entry), familyOverride, links](const ui::Environment& env) {
    return CitiesWidgetView{entry, familyOverride, env.family, links, env.mode}.body();
  });
}

ui::View CitiesWidgetView::body() const {
  Palette palette{mode};
  auto family = familyOverride.value_or(envFamily);
  std::size_t limit = family == ui::WidgetFamily::systemLarge ? 6 : 3;
  std::vector<PlaceWeather> rows(entry.cities.begin(),
                                 entry.cities.begin() + std::ptrdiff_t(std::min(limit, entry.cities.size())));

  std::optional<Reading> skyReading;
  if (auto primary = entry.primary(); primary && primary->forecast) skyReading = primary->forecast->reading(entry.date);

  auto header =
      ui::HStack(
          VerticalAlignment::center, std::nullopt,
          {ui::Text::key("BRISEL").font(V3Font::condensed(12, W::demiBold)).tracking(3).color(palette.foreground()),
           ui::Rectangle({.fill = palette.highlight()}).frame(4, 4), ui::Spacer(),
           ui::Text::key("CITIES")
               .font(V3Font::mono(8.1, gfx::FontWeight::medium))
               .tracking(1.4)
               .color(palette.muted())})
          .padding({0, 0, 6, 0});

  auto groups = ui::ForEach(
      rows, [](const PlaceWeather& c) { return c.id(); },
      [&](const PlaceWeather& city, std::size_t i) {
        std::vector<ui::View> group;
        if (i >= 1) group.push_back(ui::Rectangle({.fill = palette.foreground().opacity(0.1)}).frame(std::nullopt, 1));
        ui::View row = CityRow{city, entry.date, entry.unit, palette}.body();
        if (links) row = row.link(linkDestination(SharedStore::url(city.place)));
        group.push_back(row.frame(ui::View::FlexibleFrame{.maxHeight = ui::infinity}));
        return group;
      });

  auto sky = skyReading ? WidgetSky{skyReading->kind, skyReading->isDay} : WidgetSky{WeatherKind::partlyCloudy, true};
  return ui::VStack(HorizontalAlignment::leading, 0, {header, groups}).containerBackground(skyView(sky));
}

}  // namespace brisel
