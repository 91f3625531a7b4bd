#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>

#include "app/application.hpp"
#include "app/desktop/desk_widget.hpp"
#include "app/desktop/x11_desktop.hpp"
#include "app/places.hpp"
#include "app/sky_frames.hpp"
#include "app/snapshot_file.hpp"
#include "design/tokens.hpp"
#include "platform/foundation/time.hpp"
#include "platform/graphics/foreign_target.hpp"

// One desktop widget: its pictures (still, or a sky drawn frame by frame
// while it can be seen), where it stands, and what a click or drag does.
namespace brisel::app::desktop {
namespace {

// A press that moves further than this many points drags the widget.
constexpr double dragThreshold = 4;

gfx::Appearance desktopAppearance() {
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  if (dark) return gfx::Appearance::dark;
  gchar* theme = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-theme-name", &theme, nullptr);
  std::string name = theme ? theme : "";
  g_free(theme);
  return name.size() >= 5 && name.compare(name.size() - 5, 5, "-dark") == 0 ? gfx::Appearance::dark
                                                                            : gfx::Appearance::light;
}

void drawWidget(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data) {
  auto* w = static_cast<DeskWidget*>(data);
  // Without a compositor the corners cannot be see-through: they show the
  // desk colour of the design rather than whatever the server leaves there.
  if (!gdk_display_is_composited(gtk_widget_get_display(w->area))) {
    const gfx::RGBA desk = V3::desk().resolved(w->environment().appearance);
    cairo_set_source_rgb(cr, desk.red, desk.green, desk.blue);
    cairo_paint(cr);
  }
  const gfx::Rect at{0, 0, double(width), double(height)};
  if (w->live) {
    if (!w->frame || w->frame->scale() != w->scale) w->frame = std::make_unique<gfx::Canvas>(w->size(), w->scale);
    w->frame->clear();
    gfx::GraphicsContext ctx = w->frame->context();
    w->live->draw(ctx, {0, 0}, double(g_get_monotonic_time() - w->start) / G_USEC_PER_SEC);
    gfx::paintAndRelease(cairo_reference(cr), w->frame->image(), at);
  } else if (!w->still.isEmpty()) {
    gfx::paintAndRelease(cairo_reference(cr), w->still, at);
  }
}

gboolean onTick(GtkWidget* widget, GdkFrameClock* clock, gpointer data) {
  auto* w = static_cast<DeskWidget*>(data);
  const gint64 now = gdk_frame_clock_get_frame_time(clock);
  if (skyFrameDue(w->lastFrame, now)) {
    gtk_widget_queue_draw(widget);
  }
  return G_SOURCE_CONTINUE;
}

bool minimized(GtkWindow* window) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  return surface && GDK_IS_TOPLEVEL(surface) &&
         (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED);
}

gboolean onCoverCheck(gpointer data) {
  auto* w = static_cast<DeskWidget*>(data);
  w->visible = !x11::covered(w->window);
  w->updateAnimation();
  return G_SOURCE_CONTINUE;
}

// Selects the place a link names, as the app does with a link handed to it.
bool selectPlace(const std::string& url) {
  try {
    SnapshotFile::update([&](SharedStore::Snapshot& s) { Places::open(s, url); });
    return true;
  } catch (const std::exception& e) {
    std::cerr << "brisel-app: " << e.what() << "\n";
    return false;
  }
}

// The monitor a widget is placed on: its own by connector, else the first.
GdkMonitor* monitorNamed(GdkDisplay* display, const std::string& connector) {
  GListModel* monitors = gdk_display_get_monitors(display);
  GdkMonitor* first = nullptr;
  for (guint i = 0; i < g_list_model_get_n_items(monitors); ++i) {
    auto* m = GDK_MONITOR(g_list_model_get_item(monitors, i));
    g_object_unref(m);  // the list keeps it
    if (!first) first = m;
    const char* name = gdk_monitor_get_connector(m);
    if (!connector.empty() && name && connector == name) return m;
  }
  return first;
}

void onPressed(GtkGestureClick* gesture, int, double x, double y, gpointer data) {
  auto* w = static_cast<DeskWidget*>(data);
  const guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
  if (button == GDK_BUTTON_SECONDARY) {
    GdkRectangle at{int(x), int(y), 1, 1};
    gtk_popover_set_pointing_to(GTK_POPOVER(w->menu), &at);
    gtk_popover_popup(GTK_POPOVER(w->menu));
    return;
  }
  if (button != GDK_BUTTON_PRIMARY) return;
  // The menu does not close by itself on a click outside it: a window that
  // takes no focus would see it close the moment it opened.
  if (gtk_widget_get_visible(w->menu)) {
    gtk_popover_popdown(GTK_POPOVER(w->menu));
    return;
  }
  w->pressed = true;
  w->dragging = false;
  w->pressX = x;
  w->pressY = y;
  w->pressRoot = x11::pointer(w->window).value_or(std::pair{0, 0});
  w->windowAtPress = x11::position(w->window).value_or(std::pair{0, 0});
}

void onMotion(GtkEventControllerMotion*, double x, double y, gpointer data) {
  auto* w = static_cast<DeskWidget*>(data);
  if (w->pressed) {
    if (!w->dragging && std::hypot(x - w->pressX, y - w->pressY) > dragThreshold) w->dragging = true;
    if (w->dragging) {
      // From where the pointer is on the screen, not in the window, which
      // moves under it.
      if (auto root = x11::pointer(w->window))
        x11::moveTo(w->window, w->windowAtPress.first + root->first - w->pressRoot.first,
                    w->windowAtPress.second + root->second - w->pressRoot.second);
    }
    return;
  }
  gtk_widget_set_cursor_from_name(w->area, w->linkAt({x, y}) ? "pointer" : nullptr);
}

void onReleased(GtkGestureClick* gesture, int, double x, double y, gpointer data) {
  auto* w = static_cast<DeskWidget*>(data);
  if (gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture)) != GDK_BUTTON_PRIMARY || !w->pressed) return;
  w->pressed = false;
  if (w->dragging) {
    w->dragging = false;
    w->dragEnded();
  } else {
    w->clicked({x, y});
  }
}

gboolean onKey(GtkEventControllerKey*, guint key, guint, GdkModifierType state, gpointer data) {
  auto* w = static_cast<DeskWidget*>(data);
  if (key == GDK_KEY_Menu || (key == GDK_KEY_F10 && (state & GDK_SHIFT_MASK))) {
    GdkRectangle at{int(w->size().width / 2), int(w->size().height / 2), 1, 1};
    gtk_popover_set_pointing_to(GTK_POPOVER(w->menu), &at);
    gtk_popover_popup(GTK_POPOVER(w->menu));
    return TRUE;
  }
  return FALSE;
}

void onRealize(GtkWidget* widget, gpointer data) {
  auto* w = static_cast<DeskWidget*>(data);
  const int factor = std::max(1, gtk_widget_get_scale_factor(widget));
  GdkMonitor* monitor = monitorNamed(gtk_widget_get_display(widget), w->placement.monitor);
  GdkRectangle area{0, 0, 0, 0};
  if (monitor) gdk_monitor_get_geometry(monitor, &area);
  x11::keepOnDesktop(w->window, (area.x + w->placement.x) * factor, (area.y + w->placement.y) * factor);
}

void onMapChanged(GtkWidget*, gpointer data) {
  auto* w = static_cast<DeskWidget*>(data);
  if (gtk_widget_get_mapped(w->area)) {
    w->visible = true;
    x11::keepOnDesktopMapped(w->window);
    w->place();
  }
  w->updateAnimation();
}

void onScale(GObject*, GParamSpec*, gpointer data) { static_cast<DeskWidget*>(data)->rebuild(); }

}  // namespace

ui::Environment DeskWidget::environment() const {
  ui::Environment env;
  env.family = placement.family;
  env.appearance = placement.appearance == wk::PlacedAppearance::dark    ? gfx::Appearance::dark
                   : placement.appearance == wk::PlacedAppearance::light ? gfx::Appearance::light
                                                                         : desktopAppearance();
  return env;
}

void DeskWidget::show(const wk::HostEntry& e) {
  entry = e;
  // Flushed line by line: started at login, standard output goes to a log.
  std::cout << "widget " << placement.id << " (" << placement.kind << "): showing " << platform::iso8601(e.date) << " "
            << e.record.dump() << std::endl;
  if (!window) createWindow();
  rebuild();
}

// The pictures for the current entry: the whole widget, still, or its
// content over a sky drawn frame by frame.
void DeskWidget::rebuild() {
  if (!entry || !area) return;
  scale = std::max(1, gtk_widget_get_scale_factor(area));
  try {
    const ui::View view = entry->view();
    live.reset();
    still = gfx::Image();
    rendered = ui::renderWidget(view, environment());
    if (placement.animate)
      live = std::make_unique<LivePreview>(view, environment(), scale);
    else
      still = rendered->image(scale);
  } catch (const std::exception& e) {
    std::cerr << "brisel-app: " << e.what() << "\n";
  }
  updateAnimation();
  gtk_widget_queue_draw(area);
}

// Frames only for a live sky that someone can see.
void DeskWidget::updateAnimation() {
  if (!area) return;
  if (live && !coverCheck) {
    coverCheck = g_timeout_add_seconds(1, onCoverCheck, this);
  } else if (!live && coverCheck) {
    g_source_remove(coverCheck);
    coverCheck = 0;
    visible = true;
  }
  const bool wanted = live && visible && animationsEnabled() && gtk_widget_get_mapped(area) && !minimized(window);
  if (wanted && !tick) {
    tick = gtk_widget_add_tick_callback(area, onTick, this, nullptr);
  } else if (!wanted && tick) {
    gtk_widget_remove_tick_callback(area, tick);
    tick = 0;
  }
}

std::optional<std::string> DeskWidget::linkAt(gfx::Point point) const {
  if (!rendered) return std::nullopt;
  auto links = rendered->root.find([&](const ui::LaidOutNode& n) {
    const auto& f = n.frame;
    return n.type == "link" && point.x >= f.x && point.y >= f.y && point.x < f.x + f.width && point.y < f.y + f.height;
  });
  if (links.empty()) return std::nullopt;
  return links.back()->attributes.value("url", "");
}

// The app's window, started when none runs (the app is single-instance,
// so a second start only brings the first one's window forward).
void openApp() {
  try {
    spawnSelf({});
  } catch (const std::exception& e) {
    std::cerr << "brisel-app: " << e.what() << "\n";
  }
}

// A row's link selects its place and brings a running window forward, as
// `brisel-app open` does; the widget's own tap URL opens the app on it.
void DeskWidget::clicked(gfx::Point point) {
  auto link = linkAt(point);
  if (link && SharedStore::placeID(*link)) {
    if (selectPlace(*link)) raiseRunningWindow();
    return;
  }
  if (!link && rendered && rendered->tapURL && SharedStore::placeID(*rendered->tapURL)) selectPlace(*rendered->tapURL);
  openApp();
}

// Puts the window where its placement says, kept wholly on its monitor.
void DeskWidget::place() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkMonitor* monitor = monitorNamed(display, placement.monitor);
  GdkRectangle area{0, 0, 1280, 960};
  if (monitor) gdk_monitor_get_geometry(monitor, &area);
  const gfx::Size s = size();
  const int x = std::clamp(area.x + placement.x, area.x, std::max(area.x, area.x + area.width - int(s.width)));
  const int y = std::clamp(area.y + placement.y, area.y, std::max(area.y, area.y + area.height - int(s.height)));
  const int factor = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
  x11::moveTo(window, x * factor, y * factor);
}

// Keeps where the widget was dropped: on the monitor under its centre, from
// that monitor's corner.
void DeskWidget::dragEnded() {
  auto at = x11::position(window);
  if (!at) return;
  const int factor = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
  const int x = at->first / factor, y = at->second / factor;
  const gfx::Size s = size();
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkMonitor* monitor = gdk_display_get_monitor_at_surface(display, gtk_native_get_surface(GTK_NATIVE(window)));
  GListModel* monitors = gdk_display_get_monitors(display);
  for (guint i = 0; i < g_list_model_get_n_items(monitors); ++i) {
    auto* m = GDK_MONITOR(g_list_model_get_item(monitors, i));
    g_object_unref(m);
    GdkRectangle r;
    gdk_monitor_get_geometry(m, &r);
    const int cx = x + int(s.width / 2), cy = y + int(s.height / 2);
    if (cx >= r.x && cy >= r.y && cx < r.x + r.width && cy < r.y + r.height) monitor = m;
  }
  GdkRectangle r{0, 0, 0, 0};
  if (monitor) gdk_monitor_get_geometry(monitor, &r);
  const char* connector = monitor ? gdk_monitor_get_connector(monitor) : nullptr;
  host->changePlacement(placement.id, [&](wk::Placement& p) {
    p.monitor = connector ? connector : "";
    p.x = x - r.x;
    p.y = y - r.y;
  });
}

void DeskWidget::createWindow() {
  window = GTK_WINDOW(gtk_window_new());
  // The title names the widget for tools that list windows (and the tests).
  gtk_window_set_title(window, ("Brisel widget " + std::to_string(placement.id)).c_str());
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_resizable(window, FALSE);
  gtk_widget_add_css_class(GTK_WIDGET(window), "brisel-desktop-widget");
  const gfx::Size s = size();
  area = gtk_drawing_area_new();
  gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area), int(s.width));
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area), int(s.height));
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area), drawWidget, this, nullptr);
  gtk_window_set_child(window, area);

  GtkGesture* click = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);
  g_signal_connect(click, "pressed", G_CALLBACK(onPressed), this);
  g_signal_connect(click, "released", G_CALLBACK(onReleased), this);
  gtk_widget_add_controller(area, GTK_EVENT_CONTROLLER(click));
  GtkEventController* motion = gtk_event_controller_motion_new();
  g_signal_connect(motion, "motion", G_CALLBACK(onMotion), this);
  gtk_widget_add_controller(area, motion);
  GtkEventController* keys = gtk_event_controller_key_new();
  g_signal_connect(keys, "key-pressed", G_CALLBACK(onKey), this);
  gtk_widget_add_controller(GTK_WIDGET(window), keys);

  addActions(*this);
  gtk_widget_insert_action_group(GTK_WIDGET(window), "widget", G_ACTION_GROUP(actions));
  GMenuModel* model = menuModel(*config);
  menu = gtk_popover_menu_new_from_model(model);
  g_object_unref(model);
  gtk_widget_set_parent(menu, area);
  gtk_popover_set_has_arrow(GTK_POPOVER(menu), FALSE);
  gtk_popover_set_autohide(GTK_POPOVER(menu), FALSE);

  g_signal_connect(window, "realize", G_CALLBACK(onRealize), this);
  g_signal_connect(area, "map", G_CALLBACK(onMapChanged), this);
  g_signal_connect(area, "unmap", G_CALLBACK(onMapChanged), this);
  g_signal_connect(area, "notify::scale-factor", G_CALLBACK(onScale), this);
  gtk_window_present(window);
}

}  // namespace brisel::app::desktop
