// The GTK side of brisel-app's window: a header bar with a real search entry
// over one widget that shows frames painted by our own view toolkit, fed
// with pointer clicks, driven by the frame clock while a live sky shows, and
// following the snapshot file as other processes change it.
#pragma once

typedef struct _GtkApplication GtkApplication;

namespace brisel::app {

void openWindow(GtkApplication* application);

}  // namespace brisel::app
