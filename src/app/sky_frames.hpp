// When a live sky draws its next frame, in the window's previews and on the
// desktop widgets alike: at most 30 a second, and only while GTK's
// animations are on.
#pragma once

#include <glib.h>

namespace brisel::app {

// Whether a frame clock tick at `now` (its frame time, in microseconds) is
// due to draw a new frame after the one drawn at `last`; `last` becomes
// `now` when it is. The clock runs at the screen's rate, which may jitter a
// little, so a frame comes every thirtieth of a second within 2 ms.
bool skyFrameDue(gint64& last, gint64 now);

// GTK's own setting (gtk-enable-animations), which a live sky follows.
bool animationsEnabled();

}  // namespace brisel::app
