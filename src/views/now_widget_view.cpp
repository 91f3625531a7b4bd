#include "views/now_widget_view.hpp"

#include "design/glyph.hpp"
#include "design/tokens.hpp"
#include "store/shared_store.hpp"
#include "views/pieces.hpp"
#include "views/sky_view.hpp"

namespace brisel {

using ui::HorizontalAlignment;
using ui::VerticalAlignment;
using W = V3Font::Weight;

ui::View NowWidgetView::make(BriselEntry entry, std::optional<ui::WidgetFamily> familyOverride) {
  return ui::EnvironmentReader([entry = std::move(entry), familyOverride](const ui::Environment& env) {
    return NowWidgetView{entry, familyOverride, env.family, env.mode}.body();
  });
}

ui::View NowWidgetView::body() const {
  Palette palette{mode};
  auto primary = entry.primary();
  if (!primary || !primary->forecast) {
    std::optional<std::string> name;
    if (primary) name = primary->place.name;
    return Unavailable{name, palette}.body().containerBackground(skyView(WidgetSky{WeatherKind::overcast, false}));
  }
  const Place& place = primary->place;
  const Forecast& forecast = *primary->forecast;
  Reading reading = forecast.reading(entry.date);
  ui::View layout;
  switch (familyOverride.value_or(envFamily)) {
    case ui::WidgetFamily::systemMedium: layout = medium(place, forecast, reading, palette); break;
    case ui::WidgetFamily::systemLarge:
    case ui::WidgetFamily::systemExtraLarge: layout = large(place, forecast, reading, palette); break;
    default: layout = small(place, forecast, reading, palette); break;
  }
  return layout.containerBackground(skyView(WidgetSky{reading.kind, reading.isDay})).widgetURL(SharedStore::url(place));
}

ui::View NowWidgetView::summary(const Place& place, const Forecast& forecast, const Reading& reading,
                                const Palette& palette, double tempSize) const {
  std::vector<ui::View> lines{
      CityHeader{place, palette, 13}.body(),
      Degrees{entry.unit.temp(reading.temperature), tempSize, palette}.body().padding({-2, 0, 0, 0}),
      ui::Spacer(0),
      ui::HStack(VerticalAlignment::center, 5,
                 {WeatherGlyph{reading.kind, reading.isDay, 12, palette.foreground()},
                  ui::Text::verbatim(WeatherKind::describe(reading.code))
                      .font(V3Font::condensed(13.8, W::medium))
                      .color(palette.foreground())
                      .lineLimit(1)}),
  };
  if (auto day = forecast.day(entry.date)) {
    lines.push_back(ui::Text::key("H %lld°  L %lld°", {entry.unit.temp(day->high), entry.unit.temp(day->low)})
                        .font(V3Font::mono(9, gfx::FontWeight::medium))
                        .color(palette.muted())
                        .view()
                        .padding({3, 0, 0, 0}));
  }
  if (auto stale = staleLabel(palette)) lines.push_back(stale->padding({2, 0, 0, 0}));
  return ui::VStack(HorizontalAlignment::leading, 0, lines).named("summary");
}

std::optional<ui::View> NowWidgetView::staleLabel(const Palette& palette) const {
  auto primary = entry.primary();
  if (!primary) return std::nullopt;
  auto text = primary->staleLabel();
  if (!text) return std::nullopt;
  return StaleLabel{*text, primary->forecast->fetchedAt, palette, 9}.body();
}

ui::View NowWidgetView::small(const Place& place, const Forecast& forecast, const Reading& reading,
                              const Palette& palette) const {
  return summary(place, forecast, reading, palette, 50).named("small");
}

ui::View NowWidgetView::medium(const Place& place, const Forecast& forecast, const Reading& reading,
                               const Palette& palette) const {
  return ui::HStack(VerticalAlignment::center, 14,
                    {summary(place, forecast, reading, palette, 52).frame(128, std::nullopt),
                     ui::VStack(HorizontalAlignment::leading, 8,
                                {ui::Text::verbatim(forecast.headline(entry.unit, entry.date))
                                     .font(V3Font::condensed(13, W::regular))
                                     .color(palette.foreground().opacity(0.85))
                                     .lineLimit(2),
                                 ui::Spacer(0), HourRow{forecast, entry.date, 5, entry.unit, palette}.body()})})
      .named("medium");
}

ui::View NowWidgetView::large(const Place& place, const Forecast& forecast, const Reading& reading,
                              const Palette& palette) const {
  std::vector<ui::View> condition{WeatherGlyph{reading.kind, reading.isDay, 13, palette.foreground()},
                                  ui::Text::verbatim(WeatherKind::describe(reading.code))
                                      .font(V3Font::condensed(15, W::medium))
                                      .color(palette.foreground())};
  // The large layout fills its height, so the label takes the end of the
  // condition line rather than a line of its own.
  if (auto stale = staleLabel(palette)) {
    condition.push_back(ui::Spacer(8));
    condition.push_back(*stale);
  }
  auto top = ui::HStack(VerticalAlignment::top, std::nullopt,
                        {ui::VStack(HorizontalAlignment::leading, 0,
                                    {CityHeader{place, palette, 14}.body(),
                                     Degrees{entry.unit.temp(reading.temperature), 60, palette}.body(),
                                     ui::HStack(VerticalAlignment::center, 5, condition),
                                     ui::Text::verbatim(forecast.headline(entry.unit, entry.date))
                                         .font(V3Font::condensed(13, W::regular))
                                         .color(palette.foreground().opacity(0.85))
                                         .lineLimit(1)
                                         .view()
                                         .padding({4, 0, 0, 0})})});
  auto strip = HourRow{forecast, entry.date, 6, entry.unit, palette}
                   .body()
                   .padding({8, 0, 8, 0})
                   .padding({0, 6, 0, 6})
                   .background(ui::Rectangle({.fill = gfx::Color::black(palette.isFullColor() ? 0.28 : 0.1)}));
  return ui::VStack(HorizontalAlignment::leading, 12, {top, strip, DayList{forecast, 5, entry.unit, palette}.body()})
      .named("large");
}

}  // namespace brisel
