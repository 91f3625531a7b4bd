// A program run as a child process for end-to-end tests: arguments passed
// without a shell, a few environment variables set on top of the test's
// own, standard output and error captured separately or, for a test that
// reads them as a person would, together in `out`.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/support.hpp"

namespace brisel::testing {

struct ProcessResult {
  int status = -1;  // the exit status, or -1 when the process did not exit
  std::string out;
  std::string err;
};

enum class Output { separate, merged };

class ChildProcess {
 public:
  // `program` is a path; `env` is set on top of the test's environment.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env = {}, Output output = Output::separate);
  // Waits for a process nobody waited for.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // True while the process has not ended.
  bool running();
  ProcessResult wait();

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  int rawStatus_ = 0;
  bool ended_ = false;
};

// Starts the program and waits for it.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {}, Output output = Output::separate);

// Where `name` is found on PATH, as a shell's `command -v` would find it.
std::optional<std::string> findOnPath(const std::string& name);

}  // namespace brisel::testing
