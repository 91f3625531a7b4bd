// Program start: hands the widget bundle, with the program's own commands, to
// the widget host's runner.
#include "platform/widgetkit/host.hpp"
#include "widgets/bar/bar_command.hpp"
#include "widgets/commands/commands.hpp"
#include "widgets/widgets.hpp"

int main(int argc, char** argv) {
  return brisel::wk::runBundle(brisel::BriselWidgets(),
                               {brisel::galleryCommand(), brisel::skyCommand(), brisel::bar::command()}, argc, argv);
}
