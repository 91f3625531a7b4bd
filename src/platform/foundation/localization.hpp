// Localisable keys: looked up in the program's string table (gettext domain
// "brisel"); a key without an entry shows as written.
#pragma once

#include <string>

namespace brisel::platform {

std::string localized(const std::string& key);

}  // namespace brisel::platform
