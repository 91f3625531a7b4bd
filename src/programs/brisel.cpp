// Program start: hands the widget bundle, with the program's own commands, to
// the widget host's runner.
#include "bar/bar_command.hpp"
#include "brisel/config.hpp"
#include "platform/foundation/bundle.hpp"
#include "widgets/commands/commands.hpp"
#include "widgets/host/host.hpp"
#include "widgets/widgets.hpp"

int main(int argc, char** argv) {
  brisel::platform::bundle::setInstalledInfoPlistPath(brisel::config::installedInfoPlist);
  return brisel::wk::runBundle(brisel::BriselWidgets(),
                               {brisel::galleryCommand(), brisel::skyCommand(), brisel::bar::command()}, argc, argv);
}
