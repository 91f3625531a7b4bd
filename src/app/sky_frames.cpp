#include "app/sky_frames.hpp"

#include <gtk/gtk.h>

namespace brisel::app {

bool skyFrameDue(gint64& last, gint64 now) {
  constexpr gint64 interval = G_USEC_PER_SEC / 30;
  if (now - last < interval - 2000) return false;
  last = now;
  return true;
}

bool animationsEnabled() {
  gboolean enabled = TRUE;
  g_object_get(gtk_settings_get_default(), "gtk-enable-animations", &enabled, nullptr);
  return enabled;
}

}  // namespace brisel::app
