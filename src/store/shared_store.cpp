#include "store/shared_store.hpp"

#include <cerrno>

#include "platform/foundation/bundle.hpp"
#include "platform/foundation/files.hpp"
#include "platform/foundation/localization.hpp"
#include "platform/foundation/url.hpp"

namespace brisel::SharedStore {

namespace json = platform::json;

std::optional<std::string> groupID() { return platform::bundle::infoString("BriselAppGroup"); }

std::optional<std::filesystem::path> fileURL() {
  auto group = groupID();
  if (!group) return std::nullopt;
  auto container = platform::files::appGroupContainer(*group);
  if (!container) return std::nullopt;
  return *container / "shared.json";
}

Snapshot decode(const std::string& text) {
  if (text.size() > maxSnapshotBytes)
    throw json::DecodingError("", platform::localizedMessage("The snapshot is larger than {count} bytes",
                                                             {{"count", std::to_string(maxSnapshotBytes)}}));
  json::Value root = json::parse(text);
  const auto& obj = json::object(root, "");
  auto it = obj.find("places");
  if (it == obj.end()) json::valueNotFound("places", "a key");
  if (!it->is_array()) json::typeMismatch("places", "an array", *it);
  if (it->size() > maxPlaces)
    throw json::DecodingError(
        "places", platform::localizedMessage("More than {count} places", {{"count", std::to_string(maxPlaces)}}));
  Snapshot snapshot;
  for (std::size_t i = 0; i < it->size(); ++i)
    snapshot.places.push_back(placeFromJSON((*it)[i], "places[" + std::to_string(i) + "]"));
  snapshot.selectedID = json::optional<std::string>(obj, "selectedID");
  auto unitText = json::required<std::string>(obj, "unit");
  auto unit = TempUnit::fromRaw(unitText);
  if (!unit)
    throw json::DecodingError("unit", platform::localizedMessage("Unknown unit \"{unit}\"", {{"unit", unitText}}));
  snapshot.unit = *unit;
  return snapshot;
}

std::optional<std::string> encode(const Snapshot& snapshot) {
  try {
    json::OrderedValue v = json::OrderedValue::object();
    v["places"] = json::OrderedValue::array();
    for (const auto& place : snapshot.places) v["places"].push_back(toJSON(place));
    if (snapshot.selectedID) v["selectedID"] = *snapshot.selectedID;
    v["unit"] = snapshot.unit.rawValue();
    // Invalid UTF-8 in a name would make dump throw; replace it rather than fail.
    return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<Snapshot> load() {
  auto path = fileURL();
  if (!path) return std::nullopt;
  // One byte past the bound is enough to refuse the file.
  auto data = platform::files::readFile(*path, maxSnapshotBytes + 1);
  if (!data) return std::nullopt;
  try {
    return decode(*data);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void save(const Snapshot& snapshot) { trySave(snapshot); }

bool trySave(const Snapshot& snapshot) {
  auto path = fileURL();
  auto data = path ? encode(snapshot) : std::nullopt;
  if (!data) {
    errno = 0;
    return false;
  }
  platform::files::createDirectories(path->parent_path());
  return platform::files::writeFileAtomically(*path, *data);
}

std::optional<std::string> url(const Place& place) {
  platform::URLComponents components;
  components.scheme = "brisel";
  components.host = "place";
  components.queryItems = std::vector<platform::QueryItem>{{"id", place.id()}};
  return components.string();
}

std::optional<std::string> placeID(const std::string& url) {
  auto components = platform::URLComponents::parse(url);
  if (!components || components->scheme != "brisel") return std::nullopt;
  if (components->host != "place") return std::nullopt;
  if (!components->queryItems) return std::nullopt;
  for (const auto& item : *components->queryItems)
    if (item.name == "id") return item.value;
  return std::nullopt;
}

}  // namespace brisel::SharedStore
