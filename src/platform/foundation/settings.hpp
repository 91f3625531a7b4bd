// The user's run-time settings, $XDG_CONFIG_HOME/brisel/config.toml: another
// forecast or search server and an API key for the commercial service. Every
// setting is optional; what is not set keeps the build's value.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brisel::platform::settings {

struct Settings {
  std::optional<std::string> forecastURL;  // key forecast_url
  std::optional<std::string> searchURL;    // key search_url
  // Key api_key. Sent as a request header only: it never goes into a URL, a
  // message, a log or a file name.
  std::optional<std::string> apiKey;
};

// A file that cannot be used: what() reads "<file>:<line>: <reason>" (the
// line is 0 when the file cannot be read at all). The reason never quotes a
// value from the file, so a key is not printed.
class SettingsError : public std::runtime_error {
 public:
  SettingsError(std::string file, std::size_t line, const std::string& reason);
  const std::string& file() const { return file_; }
  std::size_t line() const { return line_; }

 private:
  std::string file_;
  std::size_t line_;
};

// $XDG_CONFIG_HOME/brisel/config.toml (an absolute XDG_CONFIG_HOME only),
// else ~/.config/brisel/config.toml; none without a home folder.
std::optional<std::filesystem::path> configFile();

// The settings in `text`; `fileName` names it in errors. Throws SettingsError
// for a character that is not ASCII, TOML that does not parse, an unknown key, a value that is not a string,
// a URL that is not http(s), or a key that is empty or holds control
// characters (it would break the request header).
Settings parse(std::string_view text, const std::string& fileName);

struct Loaded {
  Settings settings;
  // One line for the user, when the file holds a key and can be read by
  // others than its owner.
  std::optional<std::string> warning;
};

// The settings in `file`; a missing file gives the defaults. Never writes to
// the file. Throws SettingsError as parse does, or when the file exists but
// cannot be read.
Loaded read(const std::filesystem::path& file);

// The settings the process runs with, defaults until install() is called at
// program start. Safe to read from any thread.
Settings current();
void install(Settings settings);

// Reads configFile(), prints its warning (if any) on standard error and
// installs the result: what a program does at start. Throws SettingsError.
void loadAtStart();

}  // namespace brisel::platform::settings
