// A long-running program started in the background for tests: its output
// read line by line as it prints it, signals sent, its exit awaited; killed
// and reaped if still running when the object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace brisel::testing {

class RunningProgram {
 public:
  // argv[0] is the program's path; `env` is its whole environment.
  RunningProgram(std::vector<std::string> argv, std::vector<std::string> env);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  pid_t pid() const { return pid_; }
  // The next line of standard output, without its line break; none when
  // `timeout` passes first or the output has ended.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout);
  // Reads lines until one contains `text`; that line, or none.
  std::optional<std::string> readLineContaining(const std::string& text, std::chrono::milliseconds timeout);
  void signal(int signal) const;
  // The exit status once it has exited of itself within `timeout`; none
  // when it is still running or a signal ended it.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
  bool reaped_ = false;
};

}  // namespace brisel::testing
