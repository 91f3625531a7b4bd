// Feeds arbitrary text to the deep-link parser, and checks that any id a
// link was built from comes back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/foundation/url.hpp"
#include "store/shared_store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  (void)brisel::SharedStore::placeID(text);

  brisel::platform::URLComponents components;
  components.scheme = "brisel";
  components.host = "place";
  components.queryItems = std::vector<brisel::platform::QueryItem>{{"id", text}};
  auto url = components.string();
  if (!url || brisel::SharedStore::placeID(*url) != text) std::abort();
  return 0;
}
