#include "model/place.hpp"

#include <cmath>
#include <functional>

#include "platform/foundation/numbers.hpp"

namespace brisel {

using platform::formatFixed;

std::string Place::id() const {
  if (isCurrentLocation) return "current";
  return formatFixed(latitude, 3) + "," + formatFixed(longitude, 3);
}

std::string Place::subtitle() const {
  std::string out;
  for (const auto& part : {region, country}) {
    if (!part || part->empty() || *part == name) continue;
    if (!out.empty()) out += ", ";
    out += *part;
  }
  return out;
}

std::string Place::coordinateLabel() const {
  // The letter follows the stored sign, the number its absolute value, so
  // -0.0004 reads 0.00°S.
  std::string lat = formatFixed(std::fabs(latitude), 2) + "°" + (latitude >= 0 ? "N" : "S");
  std::string lon = formatFixed(std::fabs(longitude), 2) + "°" + (longitude >= 0 ? "E" : "W");
  return lat + "  " + lon;
}

std::string cappedName(std::string text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Every byte but a continuation byte starts a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (++characters > maxNameLength) {
      text.resize(i);
      break;
    }
  }
  return text;
}

namespace {

std::optional<std::string> capped(std::optional<std::string> text) {
  if (text) text = cappedName(std::move(*text));
  return text;
}

}  // namespace

platform::json::OrderedValue toJSON(const Place& place) {
  if (!std::isfinite(place.latitude) || !std::isfinite(place.longitude))
    throw EncodingError("A place's coordinates must be finite numbers");
  platform::json::OrderedValue v = platform::json::OrderedValue::object();
  v["name"] = cappedName(place.name);
  if (place.region) v["region"] = cappedName(*place.region);
  if (place.country) v["country"] = cappedName(*place.country);
  v["latitude"] = place.latitude;
  v["longitude"] = place.longitude;
  v["isCurrentLocation"] = place.isCurrentLocation;
  return v;
}

Place placeFromJSON(const platform::json::Value& value, const std::string& path) {
  namespace json = platform::json;
  const auto& obj = json::object(value, path);
  return Place{
      cappedName(json::required<std::string>(obj, "name", path)),
      capped(json::optional<std::string>(obj, "region", path)),
      capped(json::optional<std::string>(obj, "country", path)),
      json::required<double>(obj, "latitude", path),
      json::required<double>(obj, "longitude", path),
      json::required<bool>(obj, "isCurrentLocation", path),
  };
}

}  // namespace brisel

std::size_t std::hash<brisel::Place>::operator()(const brisel::Place& p) const noexcept {
  std::size_t h = 0;
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(std::hash<std::string>{}(p.name));
  for (const auto& part : {p.region, p.country}) {
    mix(part.has_value());
    if (part) mix(std::hash<std::string>{}(*part));
  }
  // +0.0 and -0.0 compare equal, so they must hash alike.
  mix(std::hash<double>{}(p.latitude == 0 ? 0.0 : p.latitude));
  mix(std::hash<double>{}(p.longitude == 0 ? 0.0 : p.longitude));
  mix(p.isCurrentLocation);
  return h;
}
