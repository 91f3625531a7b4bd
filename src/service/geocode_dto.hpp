// The geocoding service's search response as it arrives on the wire.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/place.hpp"
#include "platform/foundation/json.hpp"

namespace brisel {

struct GeocodeDTO {
  struct Result {
    std::string name;
    double latitude = 0;
    double longitude = 0;
    std::optional<std::string> country;
    std::optional<std::string> admin1;  // state, province or similar
  };

  std::optional<std::vector<Result>> results;  // missing or null: no match

  // Eight results hold some fifty values.
  static constexpr std::size_t maxValues = 10'000;

  // Throws platform::json::DecodingError when the body is not JSON, not an
  // object, holds more than maxValues values, or any one result lacks a
  // required field or has a wrong type.
  static GeocodeDTO decode(std::string_view body);
  static GeocodeDTO fromJSON(const platform::json::Value& value);

  // The results in the service's order, never marked as the current location.
  std::vector<Place> places() const;
};

}  // namespace brisel
