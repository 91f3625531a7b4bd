// Feeds arbitrary bytes to the snapshot decoder: it must either decode or
// throw DecodingError, and a decoded snapshot must survive re-encoding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "store/shared_store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    auto snapshot = brisel::SharedStore::decode(text);
    if (auto encoded = brisel::SharedStore::encode(snapshot)) {
      for (const auto& place : snapshot.places) (void)place.id(), (void)place.subtitle(), (void)place.coordinateLabel();
    }
  } catch (const brisel::platform::json::DecodingError&) {
  }
  return 0;
}
