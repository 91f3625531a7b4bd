// `brisel-app desktop`: the desktop widget host. The same providers and
// timelines as `brisel watch`, each placed widget drawn into an undecorated
// window of its own that can be clicked, dragged and configured from a menu.
// One runs per user: it holds an instance lock while it runs.
#pragma once

#include <sys/types.h>
#include <filesystem>
#include <optional>

namespace brisel::app::desktop {

// Runs until SIGINT or SIGTERM; returns the exit status. A start while
// another host runs leaves the widgets to it and returns 0 at once.
int run();

// $XDG_RUNTIME_DIR/brisel-desktop.lock (else beside widgets.json); the
// running host holds a lock on it and has written its process id into it.
std::filesystem::path instanceLockPath();
// The running host's process id; none when no host runs.
std::optional<pid_t> runningHost();
// Starts a host in the background, detached from this process and its
// terminal, when none runs.
void startInBackground();

}  // namespace brisel::app::desktop
