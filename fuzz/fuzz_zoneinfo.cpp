// Feeds arbitrary bytes to the zone-file reader, as a corrupt or hostile
// /etc/localtime or $TZ file would: it must either give rules or none, and
// rules it gives must make an ICU zone that answers for any moment.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/foundation/zone_rules.hpp"
#include "platform/foundation/zoneinfo.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  namespace tz = brisel::platform::tz;
  (void)tz::parsePosixRule(bytes);
  auto rules = tz::parseTzif(bytes);
  if (!rules) return 0;
  auto zone = brisel::platform::zoneinfo::icuZone("Fuzz/Zone", *rules);
  if (!zone) return 0;
  // Before, across and long after the listed transitions.
  for (double seconds : {-4e9, 0.0, 1.7e9, 4e9, 3e10}) {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(seconds * 1000.0, false, raw, dst, status);
  }
  return 0;
}
