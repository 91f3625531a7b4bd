#include "app/window.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "app/snapshot_file.hpp"
#include "app/window_model.hpp"
#include "app/window_painter.hpp"
#include "app/window_view.hpp"
#include "platform/foundation/file_watch.hpp"
#include "platform/foundation/localization.hpp"
#include "platform/graphics/foreign_target.hpp"
#include "platform/ui/interaction.hpp"

namespace brisel::app {

namespace {

// At most this many frames a second of live sky.
constexpr gint64 frameInterval = G_USEC_PER_SEC / 30;

struct Window;

}  // namespace

}  // namespace brisel::app

// The widget that shows our frames: a texture made from the painter's
// pixels, appended in its snapshot.
G_BEGIN_DECLS
#define BRISEL_TYPE_SURFACE (brisel_surface_get_type())
G_DECLARE_FINAL_TYPE(BriselSurface, brisel_surface, BRISEL, SURFACE, GtkWidget)
G_END_DECLS

struct _BriselSurface {
  GtkWidget parent;
  brisel::app::Window* owner;
};

G_DEFINE_TYPE(BriselSurface, brisel_surface, GTK_TYPE_WIDGET)

namespace brisel::app {

namespace {

struct Window {
  GtkWindow* window = nullptr;
  BriselSurface* surface = nullptr;
  std::shared_ptr<WindowModel> model;
  WindowPainter painter;
  std::unique_ptr<platform::FileWatcher> watcher;
  guint watchSource = 0;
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

  ~Window() {
    if (chrome) gsk_render_node_unref(chrome);
    if (watchSource) g_source_remove(watchSource);
    if (toplevel && toplevelHandler) g_signal_handler_disconnect(toplevel, toplevelHandler);
    GtkSettings* settings = gtk_settings_get_default();
    for (gulong handler : settingsHandlers)
      if (handler) g_signal_handler_disconnect(settings, handler);
  }

  // Seconds since the window opened: the clock of the controls' animations
  // and of the live sky.
  double now() const { return double(g_get_monotonic_time() - start) / G_USEC_PER_SEC; }
  void changed();
  // After the pointer did something: what it changed shows.
  void pointerDone(gfx::Point point);
  void updateAnimation();
  void updateAppearance();
};

bool animationsEnabled() {
  gboolean enabled = TRUE;
  g_object_get(gtk_settings_get_default(), "gtk-enable-animations", &enabled, nullptr);
  return enabled;
}

bool minimized(const Window& w) {
  return w.toplevel && (gdk_toplevel_get_state(GDK_TOPLEVEL(w.toplevel)) & GDK_TOPLEVEL_STATE_MINIMIZED);
}

gboolean onTick(GtkWidget* widget, GdkFrameClock* clock, gpointer data) {
  auto* w = static_cast<Window*>(data);
  const gint64 now = gdk_frame_clock_get_frame_time(clock);
  // The clock runs at the screen's rate; a frame is drawn only every
  // thirtieth of a second (with a little slack for a clock that jitters).
  if (now - w->lastFrame >= frameInterval - 2000) {
    w->lastFrame = now;
    gtk_widget_queue_draw(widget);
    // A hover fade that has ended: this was its last frame.
    if (!w->painter.previewsLive() && !w->painter.isAnimating(w->now())) {
      w->tick = 0;
      return G_SOURCE_REMOVE;
    }
  }
  return G_SOURCE_CONTINUE;
}

// The frame clock runs only while something moves and someone can see it.
// GTK's animation setting stops the live sky; the controls' own animations
// are short and say that work is going on, so they keep running.
void Window::updateAnimation() {
  const bool moving = (painter.previewsLive() && animationsEnabled()) || painter.isAnimating(now());
  const bool wanted = moving && !minimized(*this) && gtk_widget_get_mapped(GTK_WIDGET(surface));
  if (wanted && !tick) {
    tick = gtk_widget_add_tick_callback(GTK_WIDGET(surface), onTick, this, nullptr);
  } else if (!wanted && tick) {
    gtk_widget_remove_tick_callback(GTK_WIDGET(surface), tick);
    tick = 0;
  }
}

// GTK's dark preference shows as the theme's text colour: light text on a
// dark theme. That covers the setting, a dark theme and GTK_THEME alike.
void Window::updateAppearance() {
  GdkRGBA color;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_style_context_get_color(gtk_widget_get_style_context(GTK_WIDGET(window)), &color);
  G_GNUC_END_IGNORE_DEPRECATIONS
  const double luminance = 0.2126 * color.red + 0.7152 * color.green + 0.0722 * color.blue;
  painter.setAppearance(luminance > 0.5 ? gfx::Appearance::dark : gfx::Appearance::light);
}

void Window::changed() {
  painter.update(model->state(), now());
  updateAnimation();
  gtk_widget_queue_draw(GTK_WIDGET(surface));
}

bool overButton(const ui::LaidOutNode* tree, gfx::Point point) {
  if (!tree) return false;
  for (const ui::LaidOutNode* node : ui::hitTest(*tree, point))
    if (node->action) return true;
  return false;
}

void Window::pointerDone(gfx::Point point) {
  gtk_widget_set_cursor_from_name(GTK_WIDGET(surface), overButton(painter.tree(), point) ? "pointer" : nullptr);
  updateAnimation();
  gtk_widget_queue_draw(GTK_WIDGET(surface));
}

void run(Window& w, const std::string& action) {
  auto value = [&](const char* prefix) { return action.substr(std::string(prefix).size()); };
  auto& m = *w.model;
  if (action == "refresh")
    m.refresh();
  else if (action.rfind("select:", 0) == 0)
    m.select(value("select:"));
  else if (action.rfind("up:", 0) == 0)
    m.moveUp(value("up:"));
  else if (action.rfind("down:", 0) == 0)
    m.moveDown(value("down:"));
  else if (action.rfind("remove:", 0) == 0)
    m.remove(value("remove:"));
  else if (action.rfind("add:", 0) == 0)
    m.add(std::stoul(value("add:")));
  else if (action == "unit:celsius")
    m.setUnit(TempUnit::celsius);
  else if (action == "unit:fahrenheit")
    m.setUnit(TempUnit::fahrenheit);
  else if (action == "size:small")
    m.setNowFamily(ui::WidgetFamily::systemSmall);
  else if (action == "size:medium")
    m.setNowFamily(ui::WidgetFamily::systemMedium);
  else if (action == "size:large")
    m.setNowFamily(ui::WidgetFamily::systemLarge);
}

void onMotion(GtkEventControllerMotion*, double x, double y, gpointer data) {
  auto* w = static_cast<Window*>(data);
  w->painter.pointerMoved({x, y}, w->now());
  w->pointerDone({x, y});
}

void onLeave(GtkEventControllerMotion*, gpointer data) {
  auto* w = static_cast<Window*>(data);
  w->painter.pointerExited(w->now());
  w->pointerDone({-1, -1});
}

void onPressed(GtkGestureClick*, int, double x, double y, gpointer data) {
  auto* w = static_cast<Window*>(data);
  w->painter.pointerDown({x, y}, w->now());
  w->pointerDone({x, y});
}

// The control's action runs here, on release over the control pressed.
void onReleased(GtkGestureClick*, int, double x, double y, gpointer data) {
  auto* w = static_cast<Window*>(data);
  w->painter.pointerUp({x, y}, w->now());
  w->pointerDone({x, y});
}

void onSearchChanged(GtkSearchEntry* entry, gpointer data) {
  static_cast<Window*>(data)->model->search(gtk_editable_get_text(GTK_EDITABLE(entry)));
}

void onToplevelState(GObject*, GParamSpec*, gpointer data) { static_cast<Window*>(data)->updateAnimation(); }

void onSettings(GObject*, GParamSpec*, gpointer data) {
  auto* w = static_cast<Window*>(data);
  w->updateAppearance();
  w->changed();
}

void onRealize(GtkWidget* widget, gpointer data) {
  auto* w = static_cast<Window*>(data);
  w->toplevel = gtk_native_get_surface(GTK_NATIVE(widget));
  w->toplevelHandler = g_signal_connect(w->toplevel, "notify::state", G_CALLBACK(onToplevelState), w);
  w->updateAppearance();
}

void onMapChanged(GtkWidget*, gpointer data) { static_cast<Window*>(data)->updateAnimation(); }

gboolean onSnapshotFile(gint, GIOCondition, gpointer data) {
  auto* w = static_cast<Window*>(data);
  if (w->watcher->takeChanges()) w->model->reload();
  return G_SOURCE_CONTINUE;
}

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

void destroyWindow(gpointer data) { delete static_cast<Window*>(data); }

}  // namespace

}  // namespace brisel::app

namespace {

// A drawing node that lays `image` over `at`.
GskRenderNode* nodeOf(const brisel::gfx::Image& image, const brisel::gfx::Rect& at) {
  const graphene_rect_t bounds = GRAPHENE_RECT_INIT(float(at.x), float(at.y), float(at.width), float(at.height));
  GskRenderNode* node = gsk_cairo_node_new(&bounds);
  brisel::gfx::paintAndRelease(gsk_cairo_node_get_draw_context(node), image, at);
  return node;
}

}  // namespace

static void brisel_surface_snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
  auto* w = BRISEL_SURFACE(widget)->owner;
  if (!w) return;
  const double width = gtk_widget_get_width(widget), height = gtk_widget_get_height(widget);
  if (w->painter.setSize({width, height}, gtk_widget_get_scale_factor(widget)) || !w->painter.tree())
    w->painter.update(w->model->state(), w->now());
  const double now = w->now();
  const brisel::gfx::Canvas* chrome = w->painter.paintChrome(now);
  if (!chrome) return;
  if (!w->chrome || w->chromeVersion != w->painter.chromeVersion()) {
    if (w->chrome) gsk_render_node_unref(w->chrome);
    w->chrome = nodeOf(chrome->image(), {0, 0, chrome->size().width, chrome->size().height});
    w->chromeVersion = w->painter.chromeVersion();
  }
  gtk_snapshot_append_node(snapshot, w->chrome);
  for (const auto& layer : w->painter.paintPreviews(now)) {
    GskRenderNode* node = nodeOf(layer.canvas->image(), layer.frame);
    gtk_snapshot_append_node(snapshot, node);
    gsk_render_node_unref(node);
  }
}

// Sizes are known from the first allocation on: the cards are laid out and
// the previews built here, and the frame clock started when they are live
// (a forecast that came in before the first allocation built no preview).
static void brisel_surface_size_allocate(GtkWidget* widget, int width, int height, int) {
  auto* w = BRISEL_SURFACE(widget)->owner;
  if (!w) return;
  if (w->painter.setSize({double(width), double(height)}, gtk_widget_get_scale_factor(widget)) || !w->painter.tree())
    w->painter.update(w->model->state(), w->now());
  w->updateAnimation();
}

static void brisel_surface_measure(GtkWidget*, GtkOrientation orientation, int, int* minimum, int* natural, int*,
                                   int*) {
  *minimum = *natural =
      int(orientation == GTK_ORIENTATION_HORIZONTAL ? brisel::app::contentWidth : brisel::app::contentHeight);
}

static void brisel_surface_class_init(BriselSurfaceClass* klass) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->snapshot = brisel_surface_snapshot;
  widget->measure = brisel_surface_measure;
  widget->size_allocate = brisel_surface_size_allocate;
}

static void brisel_surface_init(BriselSurface* self) { self->owner = nullptr; }

namespace brisel::app {

void openWindow(GtkApplication* application) {
  auto* w = new Window;
  w->window = GTK_WINDOW(gtk_application_window_new(application));
  gtk_window_set_title(w->window, "Brisel");
  gtk_window_set_icon_name(w->window, BRISEL_APP_ID);
  g_object_set_data_full(G_OBJECT(w->window), "brisel-window", w, destroyWindow);

  GtkWidget* header = gtk_header_bar_new();
  GtkWidget* search = gtk_search_entry_new();
  g_object_set(search, "placeholder-text", platform::localized("Search places").c_str(), nullptr);
  gtk_widget_set_size_request(search, 320, -1);
  gtk_header_bar_set_title_widget(GTK_HEADER_BAR(header), search);
  gtk_window_set_titlebar(w->window, header);
  // Typing anywhere in the window goes to the search.
  gtk_search_entry_set_key_capture_widget(GTK_SEARCH_ENTRY(search), GTK_WIDGET(w->window));
  g_signal_connect(search, "search-changed", G_CALLBACK(onSearchChanged), w);

  w->surface = BRISEL_SURFACE(g_object_new(BRISEL_TYPE_SURFACE, nullptr));
  w->surface->owner = w;
  gtk_widget_set_hexpand(GTK_WIDGET(w->surface), TRUE);
  gtk_widget_set_vexpand(GTK_WIDGET(w->surface), TRUE);
  GtkGesture* click = gtk_gesture_click_new();
  g_signal_connect(click, "pressed", G_CALLBACK(onPressed), w);
  g_signal_connect(click, "released", G_CALLBACK(onReleased), w);
  gtk_widget_add_controller(GTK_WIDGET(w->surface), GTK_EVENT_CONTROLLER(click));
  GtkEventController* motion = gtk_event_controller_motion_new();
  g_signal_connect(motion, "motion", G_CALLBACK(onMotion), w);
  g_signal_connect(motion, "leave", G_CALLBACK(onLeave), w);
  gtk_widget_add_controller(GTK_WIDGET(w->surface), motion);
  g_signal_connect(w->surface, "map", G_CALLBACK(onMapChanged), w);
  g_signal_connect(w->surface, "unmap", G_CALLBACK(onMapChanged), w);
  gtk_window_set_child(w->window, GTK_WIDGET(w->surface));
  g_signal_connect(w->window, "realize", G_CALLBACK(onRealize), w);

  GtkSettings* settings = gtk_settings_get_default();
  w->settingsHandlers[0] = g_signal_connect(settings, "notify::gtk-enable-animations", G_CALLBACK(onSettings), w);
  w->settingsHandlers[1] =
      g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(onSettings), w);

  w->painter.setDispatch([w](const std::string& action) { run(*w, action); });
  w->model = WindowModel::make(post, WindowModel::liveServices());
  w->model->onChange([w] { w->changed(); });
  try {
    w->watcher = std::make_unique<platform::FileWatcher>(SnapshotFile::path());
    w->watchSource = g_unix_fd_add(w->watcher->descriptor(), G_IO_IN, onSnapshotFile, w);
  } catch (const std::exception&) {
    // No App Group container: nothing to follow; the cards say so.
  }
  w->model->reload();
  gtk_window_present(w->window);
}

}  // namespace brisel::app
