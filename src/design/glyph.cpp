#include "design/glyph.hpp"

namespace brisel {

WeatherGlyph::Colors WeatherGlyph::colors() const {
  switch (kind) {
    case WeatherKind::clear:
    case WeatherKind::mostlyClear: return {isDay ? accent : ink, std::nullopt};
    case WeatherKind::partlyCloudy: return {ink, isDay ? accent : ink.opacity(0.55)};
    case WeatherKind::thunderstorm: return {ink, accent};
    default: return {ink, ink.opacity(0.45)};
  }
}

ui::View WeatherGlyph::body() const {
  auto image = ui::Image::systemName(kind.symbol(isDay)).font(size);
  auto c = colors();
  image = c.secondary ? image.palette(c.primary, *c.secondary) : image.monochrome(c.primary);
  return image;
}

}  // namespace brisel
