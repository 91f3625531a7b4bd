#include "app/desktop/desktop_host.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/application.hpp"
#include "app/desktop/widget_file.hpp"
#include "app/desktop/x11_desktop.hpp"
#include "app/failure.hpp"
#include "app/live_preview.hpp"
#include "app/places.hpp"
#include "app/snapshot_file.hpp"
#include "design/tokens.hpp"
#include "platform/foundation/clock.hpp"
#include "platform/foundation/file_watch.hpp"
#include "platform/foundation/localization.hpp"
#include "platform/foundation/time.hpp"
#include "platform/graphics/foreign_target.hpp"
#include "platform/graphics/render.hpp"
#include "platform/ui/render.hpp"
#include "widgets/host/host_options.hpp"
#include "widgets/host/live_host.hpp"
#include "widgets/widgets.hpp"

extern char** environ;

namespace brisel::app::desktop {

namespace fs = std::filesystem;

namespace {

// At most this many frames a second of live sky.
constexpr gint64 frameInterval = G_USEC_PER_SEC / 30;
// A press that moves further than this many points drags the widget.
constexpr double dragThreshold = 4;

std::string selfPath() {
  std::error_code ec;
  auto self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("brisel-app") : self.string();
}

// Runs this program again with `args`, detached: its own session, no
// terminal, nothing inherited on the standard streams (a caller reading
// our output would otherwise wait for the child too).
void spawnSelf(const std::vector<std::string>& args) {
  std::string program = selfPath();
  std::vector<char*> argv{program.data()};
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error) throw Failure("cannot start " + program + ": " + std::strerror(error));
}

// The instance lock, held for the life of the host.
class InstanceLock {
 public:
  InstanceLock() {
    const fs::path file = instanceLockPath();
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) throw Failure("cannot open " + file.string() + ": " + std::strerror(errno));
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      close(fd_);
      fd_ = -1;
      return;
    }
    std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd_, 0) != 0 || pwrite(fd_, pid.data(), pid.size(), 0) != ssize_t(pid.size()))
      std::cerr << "brisel-app: cannot write " << file.string() << "\n";
  }
  ~InstanceLock() {
    if (fd_ >= 0) close(fd_);
  }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

struct Host;

// One placed widget: its timelines, its window and what the pointer does in it.
struct DeskWidget {
  Host* host = nullptr;
  wk::Placement placement;
  const wk::WidgetConfiguration* config = nullptr;
  std::unique_ptr<wk::TimelineFollower<wk::HostEntry>> follower;
  std::optional<wk::HostEntry> entry;

  GtkWindow* window = nullptr;
  GtkWidget* area = nullptr;
  GSimpleActionGroup* actions = nullptr;
  GtkWidget* menu = nullptr;
  double scale = 0;  // what the pictures were drawn for; 0: not yet
  std::optional<ui::RenderedWidget> rendered;
  gfx::Image still;
  std::unique_ptr<LivePreview> live;
  std::unique_ptr<gfx::Canvas> frame;  // the live sky's frames, reused
  guint tick = 0;
  guint coverCheck = 0;  // while the sky is live: whether a window hides it
  gint64 lastFrame = 0;
  gint64 start = g_get_monotonic_time();
  bool visible = true;

  bool pressed = false;
  bool dragging = false;
  double pressX = 0, pressY = 0;  // in the widget's points
  std::pair<int, int> pressRoot{0, 0}, windowAtPress{0, 0};

  ~DeskWidget() {
    if (coverCheck) g_source_remove(coverCheck);
    if (menu) gtk_widget_unparent(menu);
    if (window) gtk_window_destroy(window);
    if (actions) g_object_unref(actions);
  }

  gfx::Size size() const { return ui::familySize(placement.family); }
  ui::Environment environment() const;
  void show(const wk::HostEntry& e);
  void rebuild();
  void createWindow();
  void place();
  void updateAnimation();
  std::optional<std::string> linkAt(gfx::Point point) const;
  void clicked(gfx::Point point);
  void dragEnded();
};

struct Host {
  std::vector<wk::WidgetConfiguration> configurations = BriselWidgets().widgets;
  std::vector<std::unique_ptr<DeskWidget>> widgets;
  std::shared_ptr<wk::Waker> waker = std::make_shared<wk::Waker>();
  std::unique_ptr<platform::FileWatcher> snapshotWatch, placementsWatch;
  std::vector<guint> sources;
  guint timer = 0;
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  GtkCssProvider* css = gtk_css_provider_new();
  std::string lastComplaint;

  ~Host() {
    widgets.clear();
    if (timer) g_source_remove(timer);
    for (guint s : sources) g_source_remove(s);
    g_object_unref(css);
    g_main_loop_unref(loop);
  }

  const wk::WidgetConfiguration* configuration(const std::string& kind) const {
    for (const auto& c : configurations)
      if (c.shortName() == kind) return &c;
    return nullptr;
  }
  // Lets every widget do what is due now and sleeps until the next date.
  void pump();
  // Brings the windows in line with widgets.json.
  void reconcile();
  void changePlacement(int id, const std::function<void(wk::Placement&)>& change);
};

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

bool animationsEnabled() {
  gboolean enabled = TRUE;
  g_object_get(gtk_settings_get_default(), "gtk-enable-animations", &enabled, nullptr);
  return enabled;
}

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
  if (now - w->lastFrame >= frameInterval - 2000) {
    w->lastFrame = now;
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

DeskWidget* ownerOf(gpointer data) { return static_cast<DeskWidget*>(data); }

void onSize(GSimpleAction* action, GVariant* value, gpointer data) {
  auto* w = ownerOf(data);
  auto family = wk::systemFamily(g_variant_get_string(value, nullptr));
  if (!family) return;
  g_simple_action_set_state(action, value);
  w->host->changePlacement(w->placement.id, [&](wk::Placement& p) { p.family = *family; });
}

void onAppearance(GSimpleAction* action, GVariant* value, gpointer data) {
  auto* w = ownerOf(data);
  auto appearance = wk::placedAppearance(g_variant_get_string(value, nullptr));
  if (!appearance) return;
  g_simple_action_set_state(action, value);
  w->host->changePlacement(w->placement.id, [&](wk::Placement& p) { p.appearance = *appearance; });
}

void onAnimate(GSimpleAction* action, GVariant*, gpointer data) {
  auto* w = ownerOf(data);
  const bool animate = !w->placement.animate;
  g_simple_action_set_state(action, g_variant_new_boolean(animate));
  w->host->changePlacement(w->placement.id, [&](wk::Placement& p) { p.animate = animate; });
}

void onOpen(GSimpleAction*, GVariant*, gpointer) { openApp(); }

void onRemove(GSimpleAction*, GVariant*, gpointer data) {
  auto* w = ownerOf(data);
  const int id = w->placement.id;
  // Removed from the file only: the window goes when the host follows it,
  // not from inside its own menu's handler.
  try {
    WidgetFile::update(
        [id](wk::Placements& all) { std::erase_if(all.widgets, [id](const wk::Placement& p) { return p.id == id; }); });
  } catch (const std::exception& e) {
    std::cerr << "brisel-app: " << e.what() << "\n";
  }
}

GMenuModel* menuModel(const wk::WidgetConfiguration& config) {
  GMenu* menu = g_menu_new();
  GMenu* sizes = g_menu_new();
  const std::pair<ui::WidgetFamily, const char*> labels[] = {{ui::WidgetFamily::systemSmall, N_("Small")},
                                                             {ui::WidgetFamily::systemMedium, N_("Medium")},
                                                             {ui::WidgetFamily::systemLarge, N_("Large")}};
  for (const auto& [family, label] : labels)
    if (std::find(config.supportedFamilies.begin(), config.supportedFamilies.end(), family) !=
        config.supportedFamilies.end()) {
      GMenuItem* item = g_menu_item_new(platform::localized(label).c_str(), nullptr);
      g_menu_item_set_action_and_target_value(item, "widget.size",
                                              g_variant_new_string(wk::familyName(family).c_str()));
      g_menu_append_item(sizes, item);
      g_object_unref(item);
    }
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(sizes));
  g_object_unref(sizes);
  GMenu* looks = g_menu_new();
  g_menu_append(looks, platform::localized("Light").c_str(), "widget.appearance::light");
  g_menu_append(looks, platform::localized("Dark").c_str(), "widget.appearance::dark");
  g_menu_append(looks, platform::localized("Follow the desktop").c_str(), "widget.appearance::follow");
  g_menu_append(looks, platform::localized("Animate the sky").c_str(), "widget.animate");
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(looks));
  g_object_unref(looks);
  GMenu* app = g_menu_new();
  g_menu_append(app, platform::localized("Open Brisel").c_str(), "widget.open");
  g_menu_append(app, platform::localized("Remove from desktop").c_str(), "widget.remove");
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(app));
  g_object_unref(app);
  GMenu* credit = g_menu_new();
  // Its action is disabled, so it shows greyed: a credit, not a command.
  g_menu_append(credit, platform::localized("Weather data by Open-Meteo.com").c_str(), "widget.credit");
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(credit));
  g_object_unref(credit);
  return G_MENU_MODEL(menu);
}

void addActions(DeskWidget& w) {
  w.actions = g_simple_action_group_new();
  auto add = [&](GSimpleAction* action, const char* signal, GCallback callback) {
    g_signal_connect(action, signal, callback, &w);
    g_action_map_add_action(G_ACTION_MAP(w.actions), G_ACTION(action));
    g_object_unref(action);
  };
  add(g_simple_action_new_stateful("size", G_VARIANT_TYPE_STRING,
                                   g_variant_new_string(wk::familyName(w.placement.family).c_str())),
      "change-state", G_CALLBACK(onSize));
  add(g_simple_action_new_stateful("appearance", G_VARIANT_TYPE_STRING,
                                   g_variant_new_string(wk::appearanceName(w.placement.appearance).c_str())),
      "change-state", G_CALLBACK(onAppearance));
  add(g_simple_action_new_stateful("animate", nullptr, g_variant_new_boolean(w.placement.animate)), "activate",
      G_CALLBACK(onAnimate));
  add(g_simple_action_new("open", nullptr), "activate", G_CALLBACK(onOpen));
  add(g_simple_action_new("remove", nullptr), "activate", G_CALLBACK(onRemove));
  GSimpleAction* credit = g_simple_action_new("credit", nullptr);
  g_simple_action_set_enabled(credit, FALSE);
  g_action_map_add_action(G_ACTION_MAP(w.actions), G_ACTION(credit));
  g_object_unref(credit);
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

void Host::pump() {
  const platform::Date now = platform::Clock::now();
  double wait = 60;
  for (auto& w : widgets)
    if (auto next = w->follower->step(now)) wait = std::min(wait, *next - now);
  if (timer) g_source_remove(timer);
  timer = g_timeout_add(
      guint(std::clamp(wait, 0.001, 60.0) * 1000) + 1,
      [](gpointer data) -> gboolean {
        auto* host = static_cast<Host*>(data);
        host->timer = 0;
        host->pump();
        return G_SOURCE_REMOVE;
      },
      this);
}

std::unique_ptr<DeskWidget> makeWidget(Host& host, const wk::Placement& placement,
                                       const wk::WidgetConfiguration& config) {
  auto w = std::make_unique<DeskWidget>();
  w->host = &host;
  w->placement = placement;
  w->config = &config;
  auto request = [widget = &config, family = placement.family](std::function<void(wk::Timeline<wk::HostEntry>)> done) {
    widget->getTimeline(wk::TimelineProviderContext{false, family}, [done](wk::HostTimeline timeline) {
      done(wk::Timeline<wk::HostEntry>{std::move(timeline.entries), wk::TimelineReloadPolicy{timeline.reloadAfter}});
    });
  };
  DeskWidget* self = w.get();
  w->follower = std::make_unique<wk::TimelineFollower<wk::HostEntry>>(
      std::move(request), [self](const wk::HostEntry& entry) { self->show(entry); }, host.waker);
  return w;
}

void Host::reconcile() {
  wk::Placements placements;
  try {
    placements = WidgetFile::read();
    lastComplaint.clear();
  } catch (const std::exception& e) {
    // Said once per state of the file; the widgets stay as they were.
    if (lastComplaint != e.what()) std::cerr << "brisel-app: " << e.what() << "\n";
    lastComplaint = e.what();
    return;
  }
  std::vector<std::unique_ptr<DeskWidget>> next;
  for (const auto& p : placements.widgets) {
    const wk::WidgetConfiguration* config = configuration(p.kind);
    if (!config) continue;
    auto it = std::find_if(widgets.begin(), widgets.end(), [&](const auto& w) { return w && w->placement.id == p.id; });
    if (it != widgets.end() && (*it)->placement.kind == p.kind && (*it)->placement.family == p.family) {
      auto& w = *it;
      const bool redraw = w->placement.animate != p.animate || w->placement.appearance != p.appearance;
      const bool moved = w->placement.x != p.x || w->placement.y != p.y || w->placement.monitor != p.monitor;
      w->placement = p;
      if (w->window && moved && !w->pressed) w->place();
      if (redraw) w->rebuild();
      next.push_back(std::move(w));
    } else {
      next.push_back(makeWidget(*this, p, *config));
    }
  }
  widgets = std::move(next);
}

// The windows follow the file as they do any change to it, a moment later:
// a widget whose size changes is made anew, which must not happen inside
// its own menu's handler.
void Host::changePlacement(int id, const std::function<void(wk::Placement&)>& change) {
  try {
    WidgetFile::update([&](wk::Placements& all) {
      if (wk::Placement* p = all.find(id)) change(*p);
    });
  } catch (const std::exception& e) {
    std::cerr << "brisel-app: " << e.what() << "\n";
  }
}

gboolean onWake(gint, GIOCondition, gpointer data) {
  auto* host = static_cast<Host*>(data);
  host->waker->drain();
  host->pump();
  return G_SOURCE_CONTINUE;
}

gboolean onSnapshotChanged(gint, GIOCondition, gpointer data) {
  auto* host = static_cast<Host*>(data);
  if (host->snapshotWatch->takeChanges()) {
    for (auto& w : host->widgets) w->follower->reloadNow();
    host->pump();
  }
  return G_SOURCE_CONTINUE;
}

gboolean onPlacementsChanged(gint, GIOCondition, gpointer data) {
  auto* host = static_cast<Host*>(data);
  if (host->placementsWatch->takeChanges()) {
    host->reconcile();
    host->pump();
  }
  return G_SOURCE_CONTINUE;
}

gboolean onStopSignal(gpointer data) {
  g_main_loop_quit(static_cast<Host*>(data)->loop);
  return G_SOURCE_CONTINUE;
}

void onDesktopSettings(GObject*, GParamSpec*, gpointer data) {
  for (auto& w : static_cast<Host*>(data)->widgets)
    if (w->placement.appearance == wk::PlacedAppearance::follow || w->placement.animate) w->rebuild();
}

}  // namespace

fs::path instanceLockPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return fs::path(runtime) / "brisel-desktop.lock";
  return WidgetFile::folder() / "desktop.lock";
}

std::optional<pid_t> runningHost() {
  int fd = open(instanceLockPath().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<pid_t> pid;
  if (flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    char text[32] = {};
    ssize_t n = pread(fd, text, sizeof text - 1, 0);
    pid = n > 0 ? pid_t(std::atol(text)) : pid_t(0);
  }
  close(fd);
  return pid;
}

void startInBackground() {
  if (!runningHost()) spawnSelf({"desktop"});
}

int run() {
  InstanceLock instance;
  if (!instance.held()) {
    std::cout << "The desktop widgets already run; they follow " << WidgetFile::path().string() << "\n";
    return 0;
  }
  // The widgets are pictures Cairo has drawn already: GTK's Cairo renderer
  // lays them out as they are, where OpenGL would first load a driver that
  // costs a long-running process more memory than all its widgets.
  g_setenv("GSK_RENDERER", "cairo", FALSE);
  const char* debug = g_getenv("GDK_DEBUG");
  std::string flags = debug && *debug ? std::string(debug) + ",gl-disable" : "gl-disable";
  g_setenv("GDK_DEBUG", flags.c_str(), TRUE);
  if (!gtk_init_check()) throw Failure("cannot open the display (is DISPLAY or WAYLAND_DISPLAY set?)");
  GdkDisplay* display = gdk_display_get_default();
  if (!x11::isX11(display))
    std::cerr << "brisel-app: the desktop widgets are plain windows here: this display is not X11, and GTK 4 "
                 "cannot keep a window below the others or on every workspace on Wayland\n";

  auto host = std::make_unique<Host>();
  gtk_css_provider_load_from_data(host->css, "window.brisel-desktop-widget { background: none; }", -1);
  gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(host->css),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  host->sources.push_back(g_unix_fd_add(host->waker->descriptor(), G_IO_IN, onWake, host.get()));
  try {
    host->snapshotWatch = std::make_unique<platform::FileWatcher>(SnapshotFile::path());
    host->sources.push_back(g_unix_fd_add(host->snapshotWatch->descriptor(), G_IO_IN, onSnapshotChanged, host.get()));
  } catch (const std::exception&) {
    // No App Group container: the widgets show the fallback place.
  }
  host->placementsWatch = std::make_unique<platform::FileWatcher>(WidgetFile::path());
  host->sources.push_back(g_unix_fd_add(host->placementsWatch->descriptor(), G_IO_IN, onPlacementsChanged, host.get()));
  host->sources.push_back(g_unix_signal_add(SIGTERM, onStopSignal, host.get()));
  host->sources.push_back(g_unix_signal_add(SIGINT, onStopSignal, host.get()));
  GtkSettings* settings = gtk_settings_get_default();
  gulong handlers[] = {
      g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(onDesktopSettings),
                       host.get()),
      g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(onDesktopSettings), host.get()),
      g_signal_connect(settings, "notify::gtk-enable-animations", G_CALLBACK(onDesktopSettings), host.get())};

  host->reconcile();
  host->pump();
  g_main_loop_run(host->loop);
  for (gulong h : handlers) g_signal_handler_disconnect(settings, h);
  host.reset();
  wk::hostTasks().waitAll();
  return 0;
}

}  // namespace brisel::app::desktop
