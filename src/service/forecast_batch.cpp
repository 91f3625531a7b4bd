#include "service/forecast_batch.hpp"

#include <string>

namespace brisel::OpenMeteo {

namespace json = platform::json;

namespace {

std::optional<std::int64_t> locationID(const json::Value& element) {
  if (!element.is_object()) return std::nullopt;
  auto id = element.find("location_id");
  if (id == element.end() || !id->is_number_integer()) return std::nullopt;
  return id->get<std::int64_t>();
}

// Where an element belongs. The service marks every element after the first
// with its "location_id", so where any element carries one, an element
// without it is the first place's; where none does, they go by position.
std::optional<std::size_t> slotOf(const json::Value& element, std::size_t position, std::size_t count, bool numbered) {
  std::int64_t slot = numbered ? locationID(element).value_or(0) : static_cast<std::int64_t>(position);
  if (slot < 0 || static_cast<std::uint64_t>(slot) >= count) return std::nullopt;
  return static_cast<std::size_t>(slot);
}

void decodeInto(BatchElement& slot, const json::Value& element, const std::string& path) {
  try {
    if (!element.is_object()) json::typeMismatch(path, "an object", element);
    slot.dto = ForecastDTO::fromJSON(element);
    slot.json = element;
  } catch (const json::DecodingError&) {
    slot.dto.reset();
    slot.json.reset();
    slot.error = std::current_exception();
  }
}

}  // namespace

std::vector<BatchElement> decodeBatch(std::string_view body, std::size_t count) {
  json::Value root = json::parse(body);
  std::vector<BatchElement> out(count);
  if (count == 0) return out;
  if (root.is_object() && count == 1) {
    decodeInto(out[0], root, "$");
    return out;
  }
  if (!root.is_array()) json::typeMismatch("$", "an array of forecasts", root);
  std::vector<bool> filled(count, false);
  bool numbered = false;
  for (const auto& element : root) numbered = numbered || locationID(element).has_value();
  for (std::size_t i = 0; i < root.size(); ++i) {
    auto slot = slotOf(root[i], i, count, numbered);
    // An element for no place asked for, or a second one for a place, is
    // not ours to guess about.
    if (!slot || filled[*slot]) continue;
    filled[*slot] = true;
    decodeInto(out[*slot], root[i], "[" + std::to_string(i) + "]");
  }
  for (std::size_t i = 0; i < count; ++i)
    if (!filled[i])
      out[i].error =
          std::make_exception_ptr(json::DecodingError("[" + std::to_string(i) + "]", "no forecast for this place"));
  return out;
}

}  // namespace brisel::OpenMeteo
