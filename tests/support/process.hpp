// A program run as a child process for end-to-end tests: arguments passed
// without a shell, a few environment variables set on top of the test's
// own, standard output and error captured separately.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "support/support.hpp"

namespace brisel::testing {

struct ProcessResult {
  int status = -1;  // the exit status, or -1 when the process did not exit
  std::string out;
  std::string err;
};

class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env = {});
  // Waits for a process nobody waited for.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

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
                         const std::map<std::string, std::string>& env = {});

}  // namespace brisel::testing
