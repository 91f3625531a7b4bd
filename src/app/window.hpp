// The GTK side of brisel-app's window: a header bar with a real search entry
// over one scrolling widget that shows frames painted by our own view
// toolkit, fed with pointer clicks and with keys through a GTK widget per
// control, driven by the frame clock while a live sky shows in the active
// window, following the snapshot file as other processes change it, and
// refreshing the forecasts on the widgets' schedule.
#pragma once

typedef struct _GtkApplication GtkApplication;

namespace brisel::app {

void openWindow(GtkApplication* application);

// The application's actions (`app.select`, `app.unit`, ...: every control's
// action with its typed argument, and quit, about, search) and their
// keyboard accelerators; run on the window, reachable over D-Bus too.
void installActions(GtkApplication* application);

}  // namespace brisel::app
