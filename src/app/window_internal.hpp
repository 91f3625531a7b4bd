// What the window's pieces share: the state of the one open window, and
// the calls between its shell, its actions and its refresh wiring.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/window_model.hpp"
#include "app/window_painter.hpp"
#include "app/window_view.hpp"
#include "platform/foundation/file_watch.hpp"

typedef struct _BriselSurface BriselSurface;

namespace brisel::app::window_detail {

struct Window {
  GtkApplication* application = nullptr;
  GtkWindow* window = nullptr;
  GtkWidget* search = nullptr;
  GtkScrolledWindow* scroller = nullptr;
  BriselSurface* surface = nullptr;
  std::shared_ptr<WindowModel> model;
  WindowPainter painter;
  std::unique_ptr<platform::FileWatcher> watcher;
  guint watchSource = 0;
  // The desktop widgets' record, followed as the command line and the
  // desktop widgets' own menus change it.
  std::unique_ptr<platform::FileWatcher> desktopWatcher;
  guint desktopWatchSource = 0;
  guint tick = 0;
  gint64 start = g_get_monotonic_time();  // the frame clock counts in this time too
  gint64 lastFrame = 0;
  GdkSurface* toplevel = nullptr;
  gulong toplevelHandler = 0;
  gulong settingsHandlers[2] = {0, 0};
  // The cards' drawing node, made again only when their pixels change: GTK
  // then finds the same node frame after frame and repaints only the
  // previews. Cairo nodes rather than textures, which GTK's Cairo renderer
  // converts pixel by pixel every time it draws them.
  GskRenderNode* chrome = nullptr;
  std::uint64_t chromeVersion = 0;
  // The next refresh on the timeline's schedule, and the end of a removal's
  // chance to be undone.
  guint refreshSource = 0;
  guint undoSource = 0;
  bool wasFetching = false;
  std::optional<std::string> undoFor;  // the place whose undo is timed
  gulong networkHandler = 0;
  GDBusConnection* systemBus = nullptr;
  guint sleepSubscription = 0;
  // The width the content was last built for.
  double builtWidth = -1;

  ~Window() {
    if (chrome) gsk_render_node_unref(chrome);
    if (watchSource) g_source_remove(watchSource);
    if (desktopWatchSource) g_source_remove(desktopWatchSource);
    if (refreshSource) g_source_remove(refreshSource);
    if (undoSource) g_source_remove(undoSource);
    if (networkHandler) g_signal_handler_disconnect(g_network_monitor_get_default(), networkHandler);
    if (systemBus) {
      if (sleepSubscription) g_dbus_connection_signal_unsubscribe(systemBus, sleepSubscription);
      g_object_unref(systemBus);
    }
    if (toplevel && toplevelHandler) g_signal_handler_disconnect(toplevel, toplevelHandler);
    GtkSettings* settings = gtk_settings_get_default();
    for (gulong handler : settingsHandlers)
      if (handler) g_signal_handler_disconnect(settings, handler);
  }

  // Seconds since the window opened: the clock of the controls' animations
  // and of the live sky.
  double now() const { return double(g_get_monotonic_time() - start) / G_USEC_PER_SEC; }
  void changed();
  void scheduleRefresh();
  void scheduleUndo();
  void syncControls();
  // The surface's size: the content is built again for a new width; a new
  // height alone only lays it out again.
  void fit(double width, double height, double scale);
  // Runs a control's action through the application's action of its name.
  void dispatch(const Action& action);
  // After the pointer did something: what it changed shows.
  void pointerDone(gfx::Point point);
  void updateAnimation();
  void updateAppearance();
};

// The window whose actions the application runs: there is one at a time.
Window*& current();

// Runs `work` on the main loop, soon.
void post(std::function<void()> work);

// Starts following what changes outside the window: the snapshot file, the
// desktop widgets' record, the network and the machine's sleep.
void follow(Window* w);

}  // namespace brisel::app::window_detail
