// Any byte string given to the geocoding decoder either gives places or
// fails with DecodingError; nothing else may escape or crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/foundation/json.hpp"
#include "service/geocode_dto.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    auto places = brisel::GeocodeDTO::decode(text).places();
    (void)places;
  } catch (const brisel::platform::json::DecodingError&) {
  }
  return 0;
}
