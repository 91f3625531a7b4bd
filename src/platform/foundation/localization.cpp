#include "platform/foundation/localization.hpp"

#include <libintl.h>
#include <unicode/msgfmt.h>
#include <unicode/unistr.h>

#include <clocale>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/foundation/files.hpp"
#include "platform/foundation/time.hpp"

namespace brisel::platform {
namespace {

constexpr const char* kDomain = "brisel";

void bindCatalogues() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Only the messages category follows the user: numbers, case mapping and
    // everything else stay in the "C" locale the program starts in.
    std::setlocale(LC_MESSAGES, "");
    bindtextdomain(kDomain, catalogueFolder().c_str());
    bind_textdomain_codeset(kDomain, "UTF-8");
  });
}

std::optional<std::string> format(const std::string& pattern, const MessageArguments& arguments) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale(Locale::messages().identifier.c_str());
  icu::MessageFormat message(icu::UnicodeString::fromUTF8(pattern), locale, status);
  if (U_FAILURE(status)) return std::nullopt;
  std::vector<icu::UnicodeString> names;
  std::vector<icu::Formattable> values;
  for (const auto& [name, value] : arguments) {
    names.push_back(icu::UnicodeString::fromUTF8(name));
    if (const auto* text = std::get_if<std::string>(&value))
      values.emplace_back(icu::UnicodeString::fromUTF8(*text));
    else
      values.emplace_back(static_cast<int64_t>(std::get<std::int64_t>(value)));
  }
  icu::UnicodeString out;
  message.format(names.data(), values.data(), static_cast<int32_t>(values.size()), out, status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string text;
  out.toUTF8String(text);
  return text;
}

}  // namespace

std::string catalogueFolder() {
  if (auto exe = files::runningExecutable()) {
    std::error_code ec;
    auto beside = exe->parent_path().parent_path() / "share" / "locale";
    if (std::filesystem::is_directory(beside, ec)) return beside.string();
  }
  return BRISEL_LOCALE_DIR;
}

std::string localized(const std::string& key) {
  // The empty key is the catalogue's header, never a text of ours.
  if (key.empty()) return key;
  bindCatalogues();
  return dgettext(kDomain, key.c_str());
}

std::string localizedMessage(const std::string& pattern, const MessageArguments& arguments) {
  if (auto text = format(localized(pattern), arguments)) return *text;
  if (auto text = format(pattern, arguments)) return *text;
  return pattern;
}

}  // namespace brisel::platform
