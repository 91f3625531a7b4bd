// Registers `brisel bar`, which lives with the widgets (src/widgets/bar).
#include "widgets/bar/bar_command.hpp"

namespace brisel::wk {
namespace {

const CommandRegistration registration{bar::command()};

}  // namespace
}  // namespace brisel::wk
