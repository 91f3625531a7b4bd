// What GTK 4 cannot say to an X11 window manager, said through Xlib on the
// window's X id: a widget window stays below the others, on every
// workspace, out of the taskbar and pager, takes no focus from a click, and
// stands where it was put. Every function does nothing off X11.
#pragma once

#include <gtk/gtk.h>

#include <optional>

namespace brisel::app::x11 {

bool isX11(GdkDisplay* display);

// Call on a realized window before it is mapped: the window manager reads
// these when it takes the window on.
void keepOnDesktop(GtkWindow* window, int x, int y);
// Call once the window is mapped: GTK sets the window's state and hints
// anew when it maps it, so they are asked for again.
void keepOnDesktopMapped(GtkWindow* window);
// Moves the window's top-left corner to (x, y) in the screen's pixels.
void moveTo(GtkWindow* window, int x, int y);
// The window's top-left corner in the screen's pixels.
std::optional<std::pair<int, int>> position(GtkWindow* window);
// Where the pointer is on the window's screen, in pixels.
std::optional<std::pair<int, int>> pointer(GtkWindow* window);
// Whether one window above it hides the window whole. X tells a window
// nothing of this once it is redirected, as a window with an alpha channel
// is: so it is asked of the stacking order.
bool covered(GtkWindow* window);

}  // namespace brisel::app::x11
