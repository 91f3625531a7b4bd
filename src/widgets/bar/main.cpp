// The lean status-bar program: `brisel bar` alone, linked without the drawing
// libraries (the bar prints text and draws no pictures). `brisel bar` hands
// over to it when it is installed beside `brisel`.
#include "platform/widgetkit/command_line.hpp"
#include "widgets/bar/bar_command.hpp"

int main(int argc, char** argv) {
  return brisel::wk::runCommandLine({brisel::bar::command(false)}, argc, argv);
}
