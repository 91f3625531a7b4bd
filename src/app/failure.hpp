// A command that cannot do what was asked. Its message is the one line the
// user reads; the command line adds the program's name and exits with 1.
#pragma once

#include <stdexcept>

namespace brisel::app {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace brisel::app
