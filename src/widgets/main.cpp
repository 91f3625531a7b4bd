// Program start: hands control to the widget host's runner.
#include "platform/widgetkit/command_line.hpp"

int main(int argc, char** argv) { return brisel::wk::runCommandLine(argc, argv); }
