#include "widgets/host/command_line.hpp"

#include <filesystem>
#include <iostream>
#include <vector>

#include "brisel/config.hpp"
#include "platform/foundation/localization.hpp"

namespace brisel::wk {

void localizeHelp(CLI::App& app) {
  auto formatter = app.get_formatter();
  for (const char* label : {N_("Usage"), N_("OPTIONS"), N_("SUBCOMMAND"), N_("REQUIRED"), N_("Positionals")})
    formatter->label(label, platform::localized(label));
  if (CLI::Option* help = app.get_help_ptr())
    help->description(platform::localized("Print this help message and exit"));
  // CLI11 follows a usage error with a hint of its own, in English.
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return std::string(e.what()) + "\n" + platform::localized("Run with --help for more information.") + "\n";
  });
  for (CLI::Option* option : app.get_options())
    if (option->get_group() == "Options") option->group(platform::localized("Options"));
  for (CLI::App* sub : app.get_subcommands({})) {
    if (sub->get_group() == "Subcommands") sub->group(platform::localized("Subcommands"));
    localizeHelp(*sub);
  }
}

int runCommandLine(const std::vector<Command>& commands, int argc, char** argv) {
  CLI::App app{platform::localized("Brisel weather widgets: renders the Now and Cities widgets over their sky.")};
  app.require_subcommand(0, 1);
  std::string program = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "brisel";
  app.set_version_flag("--version", program + " " + config::version, platform::localized("Print the version and exit"));
  std::vector<std::pair<CLI::App*, std::function<int()>>> runners;
  std::function<int()> defaultRunner;
  for (const auto& command : commands) {
    CLI::App* sub = app.add_subcommand(command.name, command.description);
    runners.emplace_back(sub, command.setup(*sub));
    if (command.isDefault) defaultRunner = runners.back().second;
  }
  localizeHelp(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 prints the message (or the help); a usage error exits with 2,
    // as command-line tools conventionally do.
    return app.exit(e) == 0 ? 0 : 2;
  }
  try {
    for (auto& [sub, run] : runners)
      if (sub->parsed()) return run();
    // No command named: the default command with its defaults.
    if (defaultRunner) return defaultRunner();
    std::cout << app.help();
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "brisel: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace brisel::wk
