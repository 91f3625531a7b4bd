// brisel-app as a desktop application: one instance per session (a second
// start hands over to the running one), whose window edits the saved places.
#pragma once

namespace brisel::app {

// Runs the window until it is closed; returns the exit status.
int runWindow(int argc, char** argv);

// Brings the running instance's window to the front, when one runs; does
// nothing otherwise (or without a session bus).
void raiseRunningWindow();

}  // namespace brisel::app
