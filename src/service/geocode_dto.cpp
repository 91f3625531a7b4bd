#include "service/geocode_dto.hpp"

namespace brisel {

namespace json = platform::json;

GeocodeDTO GeocodeDTO::fromJSON(const json::Value& value) {
  const json::Value& root = json::object(value, "");
  GeocodeDTO dto;
  auto it = root.find("results");
  if (it == root.end() || it->is_null()) return dto;
  if (!it->is_array()) json::typeMismatch("results", "an array", *it);
  std::vector<Result> results;
  results.reserve(it->size());
  for (std::size_t i = 0; i < it->size(); ++i) {
    const std::string path = "results[" + std::to_string(i) + "]";
    const json::Value& r = json::object((*it)[i], path);
    Result result{json::required<std::string>(r, "name", path), json::required<double>(r, "latitude", path),
                  json::required<double>(r, "longitude", path), json::optional<std::string>(r, "country", path),
                  json::optional<std::string>(r, "admin1", path)};
    // A place off the globe could be saved but never fetched; it is left out.
    if (!(result.latitude >= -90 && result.latitude <= 90 && result.longitude >= -180 && result.longitude <= 180))
      continue;
    results.push_back(std::move(result));
  }
  dto.results = std::move(results);
  return dto;
}

GeocodeDTO GeocodeDTO::decode(std::string_view body) { return fromJSON(json::parse(body, maxValues)); }

std::vector<Place> GeocodeDTO::places() const {
  std::vector<Place> out;
  if (!results) return out;
  out.reserve(results->size());
  for (const auto& r : *results)
    out.push_back(Place{cappedName(r.name), r.admin1 ? std::optional(cappedName(*r.admin1)) : std::nullopt,
                        r.country ? std::optional(cappedName(*r.country)) : std::nullopt, r.latitude, r.longitude,
                        false});
  return out;
}

}  // namespace brisel
