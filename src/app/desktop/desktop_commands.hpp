// The command line of the desktop widgets: `desktop` runs their host,
// `widgets` lists, adds and removes them.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "widgets/host/placements.hpp"

namespace brisel::app {

// Each command with the function that runs it once parsed (CLI::ValidationError
// from it is a usage error).
std::vector<std::pair<CLI::App*, std::function<void()>>> setUpDesktopCommands(CLI::App& app);

// Puts a `kind` widget ("now" or "cities", in a family it supports) on the
// desktop at `at` (points from the monitor's corner; none: below the
// widgets already there) and starts the desktop host when none runs. For
// the command line and the window alike; throws Failure when the record
// cannot be changed.
wk::Placement place(const std::string& kind, ui::WidgetFamily family, std::optional<std::pair<int, int>> at = {},
                    bool animate = false);

}  // namespace brisel::app
