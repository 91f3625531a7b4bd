/*
 * Checks how a command line picks a command, passes it options and turns its result into an exit
 * status. run() registers three fake commands that write their name and option value into an
 * Outcome, then calls runCommandLine() with a hand-built argv. The table compares status, name and
 * count for good calls, failures and usage errors.
 */
#include "widgets/host/command_line.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace brisel::wk {
namespace {

// Runs a command line over three commands and reports which one ran.
struct Outcome {
  // -1 is no status the table expects, and an empty name means no command's action ran.
  int status = -1;
  std::string ran;
  int count = 0;
};

Outcome run(std::vector<std::string> arguments) {
  Outcome result;
  auto command = [&result](std::string name, int status) {
    return [&result, name, status](CLI::App& app) -> std::function<int()> {
      // The option is filled in during parsing, after this setup function has returned. Both the
      // action and this function share ownership of the number so that it outlives the setup.
      auto count = std::make_shared<int>(0);
      app.add_option("--count", *count);
      return [&result, name, status, count] {
        // Recorded before the throw, so a failing command still shows up as having run.
        result.ran = name;
        result.count = *count;
        if (status < 0) throw std::runtime_error("the command failed");
        return status;
      };
    };
  };
  const std::vector<Command> commands{
      {"first", "The default", command("first", 0), true},
      {"second", "Returns its own status", command("second", 7)},
      {"third", "Fails", command("third", -1)},
  };
  // argv[0] is the program name, and the real arguments follow it.
  arguments.insert(arguments.begin(), "brisel");
  std::vector<char*> argv;
  // The pointers refer into the strings of arguments, which must not be changed or resized until
  // the call is over.
  for (auto& a : arguments) argv.push_back(a.data());
  result.status = runCommandLine(commands, static_cast<int>(argv.size()), argv.data());
  return result;
}

TEST(CommandLine, RunsTheNamedCommandOrTheDefault) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string ran;
    int count;
  } cases[] = {
      {{}, 0, "first", 0},
      {{"first", "--count", "3"}, 0, "first", 3},
      {{"second", "--count", "2"}, 7, "second", 2},
      {{"third"}, 1, "third", 0},  // what a command throws becomes status 1
      {{"fourth"}, 2, "", 0},      // usage errors exit with 2
      {{"first", "--colour"}, 2, "", 0},
      {{"first", "second"}, 2, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const Outcome r = run(c.arguments);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.ran, c.ran);
    EXPECT_EQ(r.count, c.count);
  }
}

}  // namespace
}  // namespace brisel::wk
