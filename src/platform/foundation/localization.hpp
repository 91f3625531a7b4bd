// Localisable keys: looked up in the program's string table (gettext domain
// "brisel"); a key without an entry shows as written.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace brisel::platform {

std::string localized(const std::string& key);

// Marks a text for the string table where it is written (a table of texts)
// and looked up later with `localized`.
#define N_(text) text

// A whole sentence in ICU MessageFormat syntax with named arguments
// ("{kind, select, snow {Snow} other {Rain}} likely from {time}."), looked
// up in the string table and then filled in, so that each language can order
// the words and pick its grammar by `select` and `plural`. Texts are put in
// as they stand (a number that must keep "." comes formatted); whole numbers
// count for `plural`. A translation that does not parse falls back to the
// English sentence.
using MessageArgument = std::variant<std::string, std::int64_t>;
using MessageArguments = std::vector<std::pair<std::string, MessageArgument>>;
std::string localizedMessage(const std::string& pattern, const MessageArguments& arguments);

// The folder the catalogues are read from: share/locale beside the running
// program's bin folder when it holds them (the build tree, any install
// prefix), otherwise the configured install folder.
std::string catalogueFolder();

}  // namespace brisel::platform
