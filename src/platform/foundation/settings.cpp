#include "platform/foundation/settings.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <sstream>

#define TOML_HEADER_ONLY 1
#include <toml++/toml.h>

#include "platform/foundation/files.hpp"

namespace brisel::platform::settings {
namespace {

std::mutex gMutex;
Settings gCurrent;

std::size_t lineOf(const toml::node& node) { return node.source().begin.line; }

std::string requiredString(const toml::node& node, std::string_view key, const std::string& fileName) {
  auto text = node.value<std::string>();
  if (!node.is_string() || !text) throw SettingsError(fileName, lineOf(node), std::string(key) + " must be a string");
  return *text;
}

std::string checkedURL(const toml::node& node, std::string_view key, const std::string& fileName) {
  std::string url = requiredString(node, key, fileName);
  // The client accepts http for a server on the user's own network.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0)
    throw SettingsError(fileName, lineOf(node), std::string(key) + " must be an http or https URL");
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f)
      throw SettingsError(fileName, lineOf(node), std::string(key) + " must not contain spaces or control characters");
  return url;
}

std::string checkedKey(const toml::node& node, const std::string& fileName) {
  std::string key = requiredString(node, "api_key", fileName);
  if (key.empty()) throw SettingsError(fileName, lineOf(node), "api_key is empty");
  for (unsigned char c : key)
    if (c < 0x20 || c == 0x7f)
      throw SettingsError(fileName, lineOf(node), "api_key must not contain control characters");
  return key;
}

// The line of the first character that is not ASCII, if any. toml++ 3.3
// reaches an unreachable branch (undefined behaviour) when it classifies
// some such characters (U+00A1, for one) as whitespace, which it does in
// comments and in the middle of malformed lines alike. None of the keys or
// values needs them (URLs and keys are ASCII), so they are refused first.
std::optional<std::size_t> firstNonASCII(std::string_view text) {
  std::size_t line = 1;
  for (char c : text) {
    if (c == '\n') ++line;
    if (static_cast<unsigned char>(c) >= 0x80) return line;
  }
  return std::nullopt;
}

}  // namespace

SettingsError::SettingsError(std::string file, std::size_t line, const std::string& reason)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + reason), file_(std::move(file)), line_(line) {}

std::optional<std::filesystem::path> configFile() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "brisel" / "config.toml";
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::nullopt;
  return std::filesystem::path(home) / ".config" / "brisel" / "config.toml";
}

Settings parse(std::string_view text, const std::string& fileName) {
  if (auto line = firstNonASCII(text)) throw SettingsError(fileName, *line, "only ASCII characters may be used");
  toml::table table;
  try {
    table = toml::parse(text, fileName);
  } catch (const toml::parse_error& e) {
    throw SettingsError(fileName, e.source().begin.line, std::string(e.description()));
  }
  Settings settings;
  for (const auto& [key, node] : table) {
    if (key == "forecast_url")
      settings.forecastURL = checkedURL(node, key, fileName);
    else if (key == "search_url")
      settings.searchURL = checkedURL(node, key, fileName);
    else if (key == "api_key")
      settings.apiKey = checkedKey(node, fileName);
    else
      // A misspelt key would otherwise be dropped without a word.
      throw SettingsError(fileName, key.source().begin.line, "unknown setting " + std::string(key.str()));
  }
  return settings;
}

Loaded read(const std::filesystem::path& file) {
  const std::string name = file.string();
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    throw SettingsError(name, 0, std::strerror(errno));
  }
  if (S_ISDIR(info.st_mode)) throw SettingsError(name, 0, "is a folder, not a file");
  auto text = files::readFile(file);
  if (!text) throw SettingsError(name, 0, std::string("cannot be read: ") + std::strerror(errno));
  Loaded loaded{parse(*text, name), std::nullopt};
  // Only a key is a secret; addresses of servers are not.
  if (loaded.settings.apiKey && (info.st_mode & (S_IRGRP | S_IROTH)))
    loaded.warning = name + " holds an API key and can be read by other users; make it private with chmod 600";
  return loaded;
}

Settings current() {
  std::lock_guard lock(gMutex);
  return gCurrent;
}

void install(Settings settings) {
  std::lock_guard lock(gMutex);
  gCurrent = std::move(settings);
}

void loadAtStart() {
  auto file = configFile();
  if (!file) return;
  Loaded loaded = read(*file);
  if (loaded.warning) std::cerr << "brisel: warning: " << *loaded.warning << "\n";
  install(std::move(loaded.settings));
}

}  // namespace brisel::platform::settings
