// The widget host's command line. Each command lives in its own file under
// commands/ and registers itself at start-up with a CommandRegistration.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <string>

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

struct CommandRegistration {
  explicit CommandRegistration(Command command);
};

// Parses the command line and runs the chosen command; returns the exit status.
int runCommandLine(int argc, char** argv);

}  // namespace brisel::wk
