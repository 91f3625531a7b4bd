// A saved location: a named point on the globe, or the marker for wherever
// the device currently is.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/foundation/json.hpp"

namespace brisel {

struct Place {
  std::string name;
  std::optional<std::string> region;
  std::optional<std::string> country;
  double latitude = 0;
  double longitude = 0;
  bool isCurrentLocation = false;

  // "current" for the current location, else "%.3f,%.3f" of the coordinates.
  std::string id() const;
  // Region and country, without empty ones or ones equal to the name.
  std::string subtitle() const;
  // "47.27°N  11.40°E".
  std::string coordinateLabel() const;

  // All six fields; `id` is not compared.
  bool operator==(const Place&) const = default;
};

class EncodingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Names (and regions and countries) are kept to this many characters
// wherever they are saved or read: a real place name is far shorter, and
// laying out a text costs more than its length.
inline constexpr std::size_t maxNameLength = 200;
// The first maxNameLength characters (code points) of a UTF-8 text.
std::string cappedName(std::string text);

// The stored JSON form, names capped; throws EncodingError for a non-finite
// coordinate.
platform::json::OrderedValue toJSON(const Place& place);
// Names capped; throws platform::json::DecodingError on a missing required
// key or a wrong type.
Place placeFromJSON(const platform::json::Value& value, const std::string& path = "");

}  // namespace brisel

template <>
struct std::hash<brisel::Place> {
  std::size_t operator()(const brisel::Place& p) const noexcept;
};
