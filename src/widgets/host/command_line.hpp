// The widget host's command line: a list of commands, each adding its options
// to its own subcommand and running once the line is parsed.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

namespace brisel::wk {

struct Command {
  std::string name;
  std::string description;
  // Adds the command's options to `command`; returns the function that runs
  // it once parsed, yielding the exit status.
  std::function<std::function<int()>(CLI::App& command)> setup;
  // The command that runs when none is named.
  bool isDefault = false;
};

// Parses the command line for `commands` and runs the chosen one; returns
// the exit status: 2 for a usage error, 1 when the command throws.
int runCommandLine(const std::vector<Command>& commands, int argc, char** argv);

// The host's own commands: `render` (the default) and `watch`.
Command renderCommand();
Command watchCommand();

}  // namespace brisel::wk
