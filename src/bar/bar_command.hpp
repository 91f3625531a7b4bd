// `brisel bar`: a long-lived widget host that follows the Now widget's
// timelines and prints the status-bar line of the entry in force, one line
// per change, on standard output.
#pragma once

#include "widgets/host/command_line.hpp"

namespace brisel::bar {

// `handOff`: run the bar in the lean program beside this one (see
// bar_command.cpp) when there is one; the lean program itself passes false.
wk::Command command(bool handOff = true);

}  // namespace brisel::bar
