#include "app/application.hpp"

#include <gtk/gtk.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "app/window.hpp"
#include "app/window_model.hpp"

namespace brisel::app {

namespace {

void activate(GtkApplication* application, gpointer) {
  // A second start (or `brisel-app open`) activates the running instance,
  // which brings its window to the front instead of opening another.
  if (GtkWindow* existing = gtk_application_get_active_window(application)) {
    gtk_window_present(existing);
    return;
  }
  openWindow(application);
}

void startup(GtkApplication* application, gpointer) { installActions(application); }

}  // namespace

int runWindow(int argc, char** argv) {
  // GTK would take every locale category from the user; numbers in texts and
  // keys must keep their "." whatever the language, so GTK leaves the locale
  // to us and only the numeric category stays "C".
  gtk_disable_setlocale();
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  GtkApplication* application = gtk_application_new(BRISEL_APP_ID, G_APPLICATION_DEFAULT_FLAGS);
  g_set_application_name("Brisel");
  gtk_window_set_default_icon_name(BRISEL_APP_ID);
  g_signal_connect(application, "startup", G_CALLBACK(startup), nullptr);
  g_signal_connect(application, "activate", G_CALLBACK(activate), nullptr);
  // The command line was parsed already; GApplication sees only the program.
  int status = g_application_run(G_APPLICATION(application), argc > 0 ? 1 : 0, argv);
  g_object_unref(application);
  // A search or fetch may still be waiting on the network; ending the
  // process's static objects under it could crash on the way out.
  if (!WindowModel::waitForWorkers(std::chrono::milliseconds(200))) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}

void raiseRunningWindow() {
  // A plain GApplication: registering it needs no display, and when another
  // process owns the name, activating goes there over the session bus.
  GApplication* application = g_application_new(BRISEL_APP_ID, G_APPLICATION_DEFAULT_FLAGS);
  if (g_application_register(application, nullptr, nullptr) && g_application_get_is_remote(application)) {
    g_application_activate(application);
    // The call is queued; make sure it leaves before this process exits.
    if (GDBusConnection* bus = g_application_get_dbus_connection(application))
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
  g_object_unref(application);
}

}  // namespace brisel::app
