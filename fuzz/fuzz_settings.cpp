// Any byte string read as config.toml either gives settings or is refused
// with SettingsError naming the file; nothing else may escape or crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/foundation/settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    auto settings = brisel::platform::settings::parse(text, "config.toml");
    if (settings.apiKey && settings.apiKey->empty()) __builtin_trap();
  } catch (const brisel::platform::settings::SettingsError& e) {
    if (e.file() != "config.toml") __builtin_trap();
  }
  return 0;
}
