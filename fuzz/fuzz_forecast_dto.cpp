// Any byte string given to the forecast decoder either decodes and converts,
// or fails with DecodingError; nothing else may escape or crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/foundation/json.hpp"
#include "service/forecast_dto.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    auto forecast = brisel::ForecastDTO::decode(text).domain();
    (void)forecast;
  } catch (const brisel::platform::json::DecodingError&) {
  }
  return 0;
}
