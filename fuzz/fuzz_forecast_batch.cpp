// Any byte string given as the answer for one to six places either decodes
// place by place (each element a forecast or a DecodingError of its own) or
// fails as a whole with DecodingError; nothing else may escape or crash.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "platform/foundation/json.hpp"
#include "service/forecast_batch.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte says how many places were asked for.
  const std::size_t count = 1 + data[0] % 6;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    auto elements = brisel::OpenMeteo::decodeBatch(text, count);
    if (elements.size() != count) __builtin_trap();
    for (const auto& element : elements) {
      if (element.dto.has_value() == (element.error != nullptr)) __builtin_trap();
      if (element.dto) (void)element.dto->domain();
    }
  } catch (const brisel::platform::json::DecodingError&) {
  }
  return 0;
}
