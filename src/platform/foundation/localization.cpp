#include "platform/foundation/localization.hpp"

#include <libintl.h>

#include <mutex>

namespace brisel::platform {

std::string localized(const std::string& key) {
  static std::once_flag once;
  std::call_once(once, [] {
    bindtextdomain("brisel", BRISEL_LOCALE_DIR);
    bind_textdomain_codeset("brisel", "UTF-8");
  });
  return dgettext("brisel", key.c_str());
}

}  // namespace brisel::platform
