// The command line of the desktop widgets: `desktop` runs their host,
// `widgets` lists, adds and removes them.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <utility>
#include <vector>

namespace brisel::app {

// Each command with the function that runs it once parsed (CLI::ValidationError
// from it is a usage error).
std::vector<std::pair<CLI::App*, std::function<void()>>> setUpDesktopCommands(CLI::App& app);

}  // namespace brisel::app
