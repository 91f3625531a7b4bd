// The program's own commands, handed to the widget host's runner beside its
// render and watch: the widget gallery and the sky scene.
#pragma once

#include "widgets/host/command_line.hpp"

namespace brisel {

// `brisel gallery`: every widget's preview in every family, mode and
// appearance, with a contact sheet.
wk::Command galleryCommand();
// `brisel sky`: one frame of the sky scene, or a sheet of every kind.
wk::Command skyCommand();

}  // namespace brisel
