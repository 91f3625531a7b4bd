#include "views/pieces.hpp"

#include <algorithm>
#include <cmath>

#include "design/glyph.hpp"
#include "platform/foundation/localization.hpp"
#include "platform/foundation/numbers.hpp"
#include "platform/foundation/time.hpp"
#include "platform/graphics/text_layout.hpp"

namespace brisel {

using ui::HorizontalAlignment;
using ui::VerticalAlignment;
using W = V3Font::Weight;

ui::View Degrees::body() const {
  auto digits = [](gfx::Font f) {
    f.monospacedDigits = true;
    return f;
  };
  const gfx::Font number = digits(V3Font::condensed(size, W::ultraLight));
  const gfx::Font ring = digits(V3Font::condensed(size * 0.42, W::ultraLight));
  // The stack aligns the tops of the two line boxes, and a box starts above
  // its glyphs by a share of its size; the ring is pushed down by the
  // difference so that its top sits on the digits' cap height whatever the font.
  const double ringDrop = gfx::TextLayout("0123456789", number).inkBounds().y -
                          gfx::TextLayout(platform::localized("°"), ring).inkBounds().y;
  return ui::HStack(VerticalAlignment::top, 1,
                    {ui::Text::key("%lld", {value})
                         .font(number)
                         .color(palette.foreground())
                         .numericContentTransition(double(value)),
                     ui::Text::key("°").font(ring).color(palette.highlight()).view().padding({ringDrop, 0, 0, 0})})
      .named("Degrees");
}

ui::View StaleLabel::body() const {
  return ui::Text::verbatim(text)
      .font(V3Font::mono(size, gfx::FontWeight::medium))
      .color(palette.muted())
      .lineLimit(1)
      .view()
      .named("StaleLabel", {{"asOf", platform::iso8601(fetchedAt)}});
}

ui::View CityHeader::body() const {
  std::vector<ui::View> items;
  if (place.isCurrentLocation)
    items.push_back(ui::Image::systemName("location.fill")
                        .font(size * 0.7, gfx::FontWeight::semibold)
                        .monochrome(palette.highlight()));
  items.push_back(ui::Text::verbatim(place.name)
                      .font(V3Font::condensed(size * 1.2, W::demiBold))
                      .color(palette.foreground())
                      .lineLimit(1));
  items.push_back(ui::Spacer(4));
  items.push_back(ui::Rectangle({.fill = palette.highlight()}).frame(5, 5));
  return ui::HStack(VerticalAlignment::center, 5, items).named("CityHeader");
}

ui::View HourRow::body() const {
  // An hour that began up to 3599 s before `from` still holds it: that
  // hour is "Now".
  Date threshold = from - 3599;
  std::vector<Forecast::Hour> kept;
  for (const auto& h : forecast.hours) {
    if (int(kept.size()) >= count) break;
    if (h.date >= threshold) kept.push_back(h);
  }
  auto label = Fmt::hour(forecast.timeZone);
  auto columns = ui::ForEach(
      kept, [](const Forecast::Hour& h) { return platform::shortestRoundTrip(h.date.timeIntervalSince1970); },
      [&](const Forecast::Hour& h, std::size_t i) -> ui::View {
        return ui::VStack(HorizontalAlignment::center, 5,
                          {ui::Text::verbatim(i == 0 ? platform::localized("Now") : label->string(h.date))
                               .font(V3Font::mono(8.6, gfx::FontWeight::bold))
                               .color(i == 0 ? palette.highlight() : palette.muted()),
                           WeatherGlyph{h.kind(), h.isDay, 13, palette.foreground()}.body().frame(std::nullopt, 16),
                           ui::Text::key("%lld°", {unit.temp(h.temperature)})
                               .font(V3Font::condensed(14.4, W::medium))
                               .color(palette.foreground())})
            .frame(ui::View::FlexibleFrame{.maxWidth = ui::infinity});
      });
  return ui::HStack(VerticalAlignment::center, 0, {columns}).named("HourRow");
}

DayList::Range DayList::sharedRange() const {
  auto n = std::min<std::size_t>(forecast.days.size(), std::size_t(std::max(0, count)));
  if (n == 0) return {0, 1};
  double lo = forecast.days[0].low, hi = forecast.days[0].high;
  for (std::size_t i = 1; i < n; ++i) {
    lo = std::min(lo, forecast.days[i].low);
    hi = std::max(hi, forecast.days[i].high);
  }
  return {lo, std::max(hi, lo + 1)};
}

ui::View DayList::body() const {
  auto n = std::min<std::size_t>(forecast.days.size(), std::size_t(std::max(0, count)));
  std::vector<Forecast::Day> days(forecast.days.begin(), forecast.days.begin() + std::ptrdiff_t(n));
  auto range = sharedRange();
  auto weekday = Fmt::weekday(forecast.timeZone);
  auto rows = ui::ForEach(
      days, [](const Forecast::Day& d) { return platform::shortestRoundTrip(d.date.timeIntervalSince1970); },
      [&](const Forecast::Day& d, std::size_t i) -> ui::View {
        auto label = i == 0
                         ? ui::Text::verbatim(platform::localized("Today")).font(V3Font::condensed(14.4, W::demiBold))
                         : ui::Text::verbatim(weekday->string(d.date)).font(V3Font::condensed(14.4, W::regular));
        return ui::HStack(VerticalAlignment::center, 8,
                          {label.color(palette.foreground()).view().frame(44, std::nullopt, ui::Alignment::leading()),
                           WeatherGlyph{d.kind(), true, 12, palette.foreground()}.body().frame(22, std::nullopt),
                           ui::Text::key("%lld°", {unit.temp(d.low)})
                               .font(V3Font::mono(9.5, gfx::FontWeight::medium))
                               .color(palette.muted())
                               .view()
                               .frame(28, std::nullopt, ui::Alignment::trailing()),
                           TempRangeBar{d.low, d.high, range,
                                        i == 0 ? std::optional<double>(forecast.current.temperature) : std::nullopt,
                                        palette.foreground(), palette.foreground().opacity(0.18)}
                               .body()
                               .frame(std::nullopt, 4),
                           ui::Text::key("%lld°", {unit.temp(d.high)})
                               .font(V3Font::mono(9.5, gfx::FontWeight::semibold))
                               .color(palette.foreground())
                               .view()
                               .frame(28, std::nullopt, ui::Alignment::leading())});
      });
  return ui::VStack(HorizontalAlignment::center, 7, {rows}).named("DayList");
}

ui::View TempRangeBar::body() const {
  auto self = *this;
  return ui::GeometryReader([self](gfx::Size size) -> ui::View {
           // A range without width (which DayList never passes) would put every
           // value at infinity; it stands for one degree instead, like DayList's minimum.
           double span = self.range.upperBound - self.range.lowerBound;
           if (!(span > 0) || !std::isfinite(span)) span = 1;
           auto x = [&](double v) {
             double r = (v - self.range.lowerBound) / span * size.width;
             return std::isfinite(r) ? r : 0.0;
           };
           std::vector<ui::View> layers{
               ui::Rectangle({.fill = self.track}).frame(size.width, size.height),
               ui::Rectangle({.fill = self.ink})
                   .frame(std::max(x(self.high) - x(self.low), 4.0), size.height)
                   .offset(x(self.low), 0)
                   .named("span"),
           };
           if (self.now) {
             // Outside the day's span the marker sits at its nearer end.
             double p = std::min(std::max(*self.now, self.low), self.high);
             layers.push_back(ui::Rectangle({.fill = V3::signal(), .stroke = gfx::Color::black(), .lineWidth = 1})
                                  .frame(7, size.height + 5)
                                  .offset(x(p) - 3.5, 0)
                                  .named("marker"));
           }
           return ui::ZStack(ui::Alignment::leading(), layers).frame(size.width, size.height, ui::Alignment::leading());
         })
      .named("TempRangeBar");
}

ui::View Unavailable::body() const {
  return ui::VStack(
             HorizontalAlignment::leading, 6,
             {ui::Image::systemName("cloud.fill").font(13).monochrome(palette.highlight()),
              ui::Text::verbatim(name.value_or("Brisel"))
                  .font(V3Font::condensed(15.6, W::demiBold))
                  .color(palette.foreground()),
              ui::Text::key("Waiting for the sky…").font(V3Font::condensed(13, W::regular)).color(palette.muted()),
              ui::Spacer()})
      .frame(ui::View::FlexibleFrame{.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()})
      .named("Unavailable");
}

}  // namespace brisel
