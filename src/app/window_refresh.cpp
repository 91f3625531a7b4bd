// The window's forecasts kept fresh: a refresh on the widgets' schedule,
// the end of a removal's undo, and the outside events that change what the
// window shows (the snapshot file, the desktop widgets' record, the network
// coming back, a wake from suspend).
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/desktop/widget_file.hpp"
#include "app/snapshot_file.hpp"
#include "app/window_internal.hpp"
#include "app/window_model.hpp"
#include "platform/foundation/file_watch.hpp"

namespace brisel::app::window_detail {

namespace {

// Seconds between refreshes after a failure (twice that after a success):
// the timeline's 15 and 30 minutes, or what BRISEL_REFRESH_SECONDS says.
double refreshAfterFailure() {
  if (const char* text = std::getenv("BRISEL_REFRESH_SECONDS")) {
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end != text && seconds > 0) return seconds;
  }
  return 15 * 60;
}

}  // namespace

// After each fetch, the next one is due on the widgets' schedule.
void Window::scheduleRefresh() {
  const WindowState& s = model->state();
  const bool ended = wasFetching && !s.fetching;
  wasFetching = s.fetching;
  if (!ended && refreshSource) return;
  if (s.fetching) return;
  if (refreshSource) g_source_remove(refreshSource);
  const double seconds = refreshAfterFailure() * (s.fetchFailed ? 1 : 2);
  refreshSource = g_timeout_add(
      guint(seconds * 1000),
      [](gpointer data) -> gboolean {
        auto* w = static_cast<Window*>(data);
        w->refreshSource = 0;
        w->model->refresh();
        return G_SOURCE_REMOVE;
      },
      this);
}

// A removed place can be put back for ten seconds.
void Window::scheduleUndo() {
  const auto& removed = model->state().removed;
  const std::optional<std::string> id = removed ? std::optional(removed->place.id()) : std::nullopt;
  if (id == undoFor) return;
  undoFor = id;
  if (undoSource) g_source_remove(undoSource);
  undoSource = 0;
  if (!id) return;
  undoSource = g_timeout_add_seconds(
      10,
      [](gpointer data) -> gboolean {
        auto* w = static_cast<Window*>(data);
        w->undoSource = 0;
        w->model->forgetRemoved();
        return G_SOURCE_REMOVE;
      },
      this);
}

namespace {

gboolean onSnapshotFile(gint, GIOCondition, gpointer data) {
  auto* w = static_cast<Window*>(data);
  if (w->watcher->takeChanges()) w->model->fileChanged();
  return G_SOURCE_CONTINUE;
}

gboolean onDesktopFile(gint, GIOCondition, gpointer data) {
  auto* w = static_cast<Window*>(data);
  if (w->desktopWatcher->takeChanges()) w->model->reloadDesktop();
  return G_SOURCE_CONTINUE;
}

// The network came back (or went): fetch at once what could not be fetched.
void onNetworkChanged(GNetworkMonitor* monitor, gboolean available, gpointer data) {
  auto* w = static_cast<Window*>(data);
  const WindowState& s = w->model->state();
  w->model->setOffline(!available && s.fetchFailed);
  if (available && (s.fetchFailed || !s.entry) && !s.fetching) w->model->refresh();
  (void)monitor;
}

// logind says when the machine wakes from a suspend: the forecasts are as
// old as the sleep was long.
void onPrepareForSleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                       gpointer data) {
  gboolean sleeping = TRUE;
  g_variant_get(parameters, "(b)", &sleeping);
  if (!sleeping) static_cast<Window*>(data)->model->refresh();
}

void onSystemBus(GObject*, GAsyncResult* result, gpointer data) {
  // The window was held for this answer; a closed one is let go with it.
  auto* window = static_cast<GtkWindow*>(data);
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  if (!bus) {
    g_object_unref(window);
    return;
  }
  auto* w = static_cast<Window*>(g_object_get_data(G_OBJECT(window), "brisel-window"));
  if (w && current() == w) {
    w->systemBus = bus;
    w->sleepSubscription = g_dbus_connection_signal_subscribe(
        bus, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep", "/org/freedesktop/login1",
        nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onPrepareForSleep, w, nullptr);
  } else {
    g_object_unref(bus);
  }
  g_object_unref(window);
}

}  // namespace

void post(std::function<void()> work) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(work)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void follow(Window* w) {
  try {
    w->watcher = std::make_unique<platform::FileWatcher>(SnapshotFile::path());
    w->watchSource = g_unix_fd_add(w->watcher->descriptor(), G_IO_IN, onSnapshotFile, w);
  } catch (const std::exception&) {
    // No App Group container: nothing to follow; the cards say so.
  }
  try {
    w->desktopWatcher = std::make_unique<platform::FileWatcher>(WidgetFile::path());
    w->desktopWatchSource = g_unix_fd_add(w->desktopWatcher->descriptor(), G_IO_IN, onDesktopFile, w);
  } catch (const std::exception&) {
    // No configuration folder: the card says why when it reads the record.
  }
  w->networkHandler =
      g_signal_connect(g_network_monitor_get_default(), "network-changed", G_CALLBACK(onNetworkChanged), w);
  g_bus_get(G_BUS_TYPE_SYSTEM, nullptr, onSystemBus, g_object_ref(w->window));
}

}  // namespace brisel::app::window_detail
