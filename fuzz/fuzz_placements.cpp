// The desktop widgets' record as found on disk: any bytes either decode to a
// list that encodes and decodes back to itself, or are refused with a
// DecodingError; nothing else escapes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/foundation/json.hpp"
#include "widgets/host/placements.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    auto list = brisel::wk::decodePlacements(text);
    if (!(brisel::wk::decodePlacements(brisel::wk::encodePlacements(list)) == list)) std::abort();
  } catch (const brisel::platform::json::DecodingError&) {
  }
  return 0;
}
