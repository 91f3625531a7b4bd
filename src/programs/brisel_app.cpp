// Program start of the host application.
#include "app/command_line.hpp"
#include "brisel/config.hpp"
#include "platform/foundation/bundle.hpp"

int main(int argc, char** argv) {
  brisel::platform::bundle::setInstalledInfoPlistPath(brisel::config::installedInfoPlist);
  return brisel::app::runCommandLine(argc, argv);
}
