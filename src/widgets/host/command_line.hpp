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

// Puts CLI11's own words in `app`'s help (the usage line, the group titles,
// the help flag) into the user's language, for `app` and every subcommand
// it has so far.
void localizeHelp(CLI::App& app);

// The host's own commands: `render` (the default) and `watch`.
Command renderCommand();
Command watchCommand();

}  // namespace brisel::wk
