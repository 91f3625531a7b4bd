// Options shared by the host's render, watch and gallery commands.
#pragma once

#include <CLI/CLI.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/date.hpp"
#include "widgets/host/host.hpp"

namespace brisel::wk {

struct HostOptions {
  std::string out;
  std::vector<std::string> widgets;   // short names; empty: all
  std::vector<std::string> families;  // small|medium|large; empty: all supported
  std::string mode = "fullColor";
  std::string appearance = "light";
  std::string now;  // ISO 8601; empty: the real clock

  // Registers the options on `command`, with `defaultFolder` under the cache.
  void add(CLI::App& command, const std::string& defaultFolder, bool withModeAndAppearance = true);
  std::filesystem::path outputFolder() const;
  // The --now moment, when given (validated by the option's check).
  std::optional<platform::Date> nowDate() const;
  std::vector<const WidgetConfiguration*> selectedWidgets(const WidgetBundle& bundle) const;
  // The widget's supported families that were asked for, in its order.
  std::vector<WidgetFamily> selectedFamilies(const WidgetConfiguration& widget) const;
  ui::Environment environment(WidgetFamily family) const;

 private:
  std::string defaultFolder_;
};

// "small", "medium", "large", "extraLarge" for the system families.
std::string familyName(WidgetFamily family);
// $XDG_CACHE_HOME/brisel/<name>, default ~/.cache/brisel/<name>.
std::filesystem::path cacheFolder(const std::string& name);

}  // namespace brisel::wk
