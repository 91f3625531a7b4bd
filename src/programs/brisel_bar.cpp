// The lean status-bar program: `brisel bar` alone, linked without the drawing
// libraries (the bar prints text and draws no pictures). `brisel bar` hands
// over to it when it is installed beside `brisel`.
#include "bar/bar_command.hpp"
#include "brisel/config.hpp"
#include "platform/foundation/bundle.hpp"
#include "widgets/host/command_line.hpp"

int main(int argc, char** argv) {
  brisel::platform::bundle::setInstalledInfoPlistPath(brisel::config::installedInfoPlist);
  return brisel::wk::runCommandLine({brisel::bar::command(false)}, argc, argv);
}

// In sanitizer builds: OpenSSL, which libcurl loads for a fetch, keeps a
// thread's state until its own exit handlers run, which a transfer cancelled
// at SIGTERM ends the program before; that block is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcrypto.so\n"; }
