// The run-time settings file: what it may hold, how a bad one is refused,
// and the warning for a key others can read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/foundation/settings.hpp"
#include "support/support.hpp"

namespace brisel::platform {
namespace {

using settings::Settings;
using settings::SettingsError;

TEST(Settings, ReadsTheThreeKeysAndLeavesTheRestToTheBuild) {
  // A key the text does not set must stay an empty optional, so that the caller can tell it from a
  // value. The rows cover both TOML quoting styles, and a plain http address with a port is
  // accepted as well as https.
  struct Case {
    const char* text;
    Settings expected;
  } cases[] = {
      {"", {}},
      {"# nothing set\n", {}},
      {"forecast_url = \"https://meteo.example.org/v1/forecast\"\n",
       {"https://meteo.example.org/v1/forecast", std::nullopt, std::nullopt}},
      {"search_url = 'http://127.0.0.1:8080/v1/search'\napi_key = \"abc123\"\n",
       {std::nullopt, "http://127.0.0.1:8080/v1/search", "abc123"}},
  };
  for (const auto& c : cases) {
    // The second argument is just the name to report in errors; the settings come from the text.
    Settings got = settings::parse(c.text, "config.toml");
    EXPECT_EQ(got.forecastURL, c.expected.forecastURL) << c.text;
    EXPECT_EQ(got.searchURL, c.expected.searchURL) << c.text;
    EXPECT_EQ(got.apiKey, c.expected.apiKey) << c.text;
  }
}

TEST(Settings, ABadFileIsRefusedWithItsLineAndReason) {
  struct Case {
    const char* text;
    std::size_t line;
    const char* reason;  // a part of it
  } cases[] = {
      {"forecast_url = \"https://a/v1/forecast\"\napi_key = \n", 2, ""},
      {"[server\n", 1, ""},
      {"\n\napikey = \"secret-value\"\n", 3, "unknown setting apikey"},
      {"forecast_url = 42\n", 1, "forecast_url must be a string"},
      {"api_key = [\"secret-value\"]\n", 1, "api_key must be a string"},
      {"search_url = \"ftp://files.example.org/\"\n", 1, "search_url must be an http or https URL"},
      {"forecast_url = \"https://a b/\"\n", 1, "must not contain spaces"},
      {"api_key = \"\"\n", 1, "api_key is empty"},
      {"api_key = \"secret-value\\r\\nX-Evil: 1\"\n", 1, "api_key must not contain control characters"},
      {"[brisel]\napi_key = \"secret-value\"\n", 1, "unknown setting brisel"},
      // The parser misreads some characters beyond ASCII, in comments too.
      {"api_key = \"secret-value\"\n# Schl\u00fcssel\n", 2, "only ASCII characters may be used"},
      {"[As\uFEEF", 1, "only ASCII characters may be used"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      // Nothing is read from this path. It is passed so that the checks below can look for it in
      // the error.
      settings::parse(c.text, "/home/u/.config/brisel/config.toml");
      // Reached only when parse returns normally, which means a bad text was taken as good.
      ADD_FAILURE() << "accepted";
    } catch (const SettingsError& e) {
      EXPECT_EQ(e.file(), "/home/u/.config/brisel/config.toml");
      EXPECT_EQ(e.line(), c.line);
      const std::string what = e.what();
      // Searching backwards from position 0 can match only at the start, so this tests a prefix,
      // such as the path followed by ":2: ".
      EXPECT_EQ(what.rfind("/home/u/.config/brisel/config.toml:" + std::to_string(c.line) + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
      // The message never repeats a value, so a key is never printed.
      EXPECT_EQ(what.find("secret-value"), std::string::npos) << what;
    }
  }
}

TEST(Settings, AMissingFileIsTheDefaultsAndAKeyOthersCanReadDrawsAWarning) {
  testing::TempDir dir;
  const auto file = dir.path() / "config.toml";
  // No file has been written yet. That is an ordinary state, giving empty settings and no warning,
  // not an error.
  auto missing = settings::read(file);
  EXPECT_FALSE(missing.settings.forecastURL || missing.settings.searchURL || missing.settings.apiKey);
  EXPECT_FALSE(missing.warning);

  struct Case {
    const char* text;
    // Read permission for either the group (0640) or others (0604) is enough to warn, but only if
    // the file holds a key.
    mode_t mode;
    bool warned;
  } cases[] = {
      {"api_key = \"k\"\n", 0600, false},
      {"api_key = \"k\"\n", 0640, true},
      {"api_key = \"k\"\n", 0604, true},
      {"forecast_url = \"https://a/v1/forecast\"\n", 0644, false},  // no secret in it
  };
  for (const auto& c : cases) {
    testing::writeText(file, c.text);
    // The mode is set explicitly for each case, so the outcome does not hang on the umask or on
    // the mode left by the case before.
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    const std::string before = testing::readText(file);
    auto loaded = settings::read(file);
    // A failure prints the mode in decimal, so 0640 appears as 416.
    ASSERT_EQ(loaded.warning.has_value(), c.warned) << c.mode;
    if (loaded.warning) {
      // The warning has to fit on one line and name the file concerned.
      EXPECT_EQ(loaded.warning->find('\n'), std::string::npos);
      EXPECT_NE(loaded.warning->find(file.string()), std::string::npos);
    }
    // Reading may warn about the permissions but must leave the file's contents as they were.
    EXPECT_EQ(testing::readText(file), before);
  }
  // A folder in its place cannot be read.
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  // Only a missing path falls back to the defaults; one that exists but cannot be read is
  // reported.
  EXPECT_THROW(settings::read(file), SettingsError);
}

TEST(Settings, TheFileIsFoundUnderTheConfigHome) {
  // An absolute XDG_CONFIG_HOME wins. A relative one is ignored, as the XDG base directory rules
  // ask, and .config under HOME is used instead. With neither variable there is no path at all.
  struct Case {
    std::optional<std::string> xdg, home;
    std::optional<std::string> expected;
  } cases[] = {
      {"/x/config", "/home/u", "/x/config/brisel/config.toml"},
      {"relative", "/home/u", "/home/u/.config/brisel/config.toml"},
      {std::nullopt, "/home/u", "/home/u/.config/brisel/config.toml"},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    testing::ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    testing::ScopedEnv home("HOME", c.home);
    auto got = settings::configFile();
    // The path is turned into an optional string, which keeps "no path" distinct from an empty one
    // in the comparison.
    EXPECT_EQ(got ? std::optional<std::string>(got->string()) : std::nullopt, c.expected);
  }
}

}  // namespace
}  // namespace brisel::platform
