// `brisel bar`: a long-lived widget host that follows the Now widget's
// timelines and prints the status-bar line of the entry in force, one line
// per change, on standard output.
#pragma once

#include "platform/widgetkit/command_line.hpp"

namespace brisel::bar {

wk::Command command();

}  // namespace brisel::bar
