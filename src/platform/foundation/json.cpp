#include "platform/foundation/json.hpp"

namespace brisel::platform::json {

DecodingError::DecodingError(const std::string& path, const std::string& what)
    : std::runtime_error(path.empty() ? what : what + " (at " + path + ")"), path_(path) {}

Value parse(std::string_view text) {
  Value v = Value::parse(text, nullptr, /*allow_exceptions=*/false);
  if (v.is_discarded()) throw DecodingError("", "The data isn't valid JSON");
  return v;
}

Value parse(std::string_view text, std::size_t maxValues) {
  std::size_t values = 0;
  auto count = [&](int, nlohmann::json::parse_event_t event, Value&) {
    if (event == nlohmann::json::parse_event_t::value && ++values > maxValues)
      throw DecodingError("", "More than " + std::to_string(maxValues) + " values");
    return true;
  };
  Value v = Value::parse(text, count, /*allow_exceptions=*/false);
  if (v.is_discarded()) throw DecodingError("", "The data isn't valid JSON");
  return v;
}

void typeMismatch(const std::string& path, const char* expected, const Value& found) {
  throw DecodingError(path, std::string("Expected ") + expected + " but found " + found.type_name());
}

void valueNotFound(const std::string& path, const char* expected) {
  throw DecodingError(path, std::string("Missing ") + expected);
}

const Value& object(const Value& v, const std::string& path) {
  if (!v.is_object()) typeMismatch(path, "an object", v);
  return v;
}

}  // namespace brisel::platform::json
