// brisel-app's command line: the saved places, the unit and deep links, each
// a read-modify-write of the shared snapshot.
#pragma once

namespace brisel::app {

// Parses the arguments and runs the command: 0 on success, 1 when the
// command failed (one line on standard error), 2 for a usage error.
int runCommandLine(int argc, char** argv);

}  // namespace brisel::app
