// Program start of the host application.
#include "app/command_line.hpp"

int main(int argc, char** argv) { return brisel::app::runCommandLine(argc, argv); }
