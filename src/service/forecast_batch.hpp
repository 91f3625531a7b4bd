// The answer to one forecast request for several places: a JSON array with
// one object per place in request order, each shaped as the answer for a
// single place. Each element is decoded on its own, so one that fails only
// leaves its own place without a forecast.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/foundation/json.hpp"
#include "service/forecast_dto.hpp"

namespace brisel::OpenMeteo {

struct BatchElement {
  // The element as it arrived (kept for the forecast cache) and decoded;
  // both absent when it failed.
  std::optional<platform::json::Value> json;
  std::optional<ForecastDTO> dto;
  // Why it failed: a platform::json::DecodingError.
  std::exception_ptr error;
};

// The `count` places' elements of `body`, in request order. An element
// carrying "location_id" goes to that place, one without it then to the
// first; an answer without any goes by position. A body for one place may
// be the object itself. Throws DecodingError when the
// body is not JSON, or not an array when it should be.
std::vector<BatchElement> decodeBatch(std::string_view body, std::size_t count);

}  // namespace brisel::OpenMeteo
