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
