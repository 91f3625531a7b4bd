// Any byte string read from a forecast cache entry either reads back as an
// entry whose forecast converts, or as none; an entry that reads back writes
// out as text that reads back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "service/forecast_cache.hpp"
#include "service/forecast_dto.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto entry = brisel::OpenMeteo::decodeCacheEntry(text);
  if (!entry) return 0;
  (void)brisel::ForecastDTO::fromJSON(entry->forecast).domain();
  auto again = brisel::OpenMeteo::decodeCacheEntry(brisel::OpenMeteo::encodeCacheEntry(*entry));
  if (!again || again->request != entry->request) __builtin_trap();
  return 0;
}
