// The placed desktop widgets as the host application keeps them:
// $XDG_CONFIG_HOME/brisel/widgets.json, changed only under an advisory lock
// beside it and replaced atomically, like the snapshot. The first widget
// placed installs an autostart entry for the desktop host; removing the
// last one removes it.
#pragma once

#include <filesystem>
#include <functional>

#include "widgets/host/placements.hpp"

namespace brisel::app::WidgetFile {

// $XDG_CONFIG_HOME/brisel (default ~/.config/brisel); throws Failure when
// neither it nor $HOME is known.
std::filesystem::path folder();
std::filesystem::path path();
// $XDG_CONFIG_HOME/autostart/<app id>-desktop.desktop.
std::filesystem::path autostartPath();

// The placed widgets; a missing file is none. Throws Failure, naming the
// file, when it exists but cannot be read or is not a widget list: such a
// file is never replaced.
wk::Placements read();

// Under the lock: reads the list, lets `change` edit it and writes it back
// when it differs; returns the list as it now stands. A Failure thrown by
// `change` leaves the file as it was.
wk::Placements update(const std::function<void(wk::Placements&)>& change);

}  // namespace brisel::app::WidgetFile
