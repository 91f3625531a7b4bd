#include "app/window.hpp"

#include <gtk/gtk.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/sky_frames.hpp"
#include "app/window_controls.hpp"
#include "app/window_internal.hpp"
#include "app/window_model.hpp"
#include "app/window_painter.hpp"
#include "app/window_view.hpp"
#include "platform/foundation/localization.hpp"
#include "platform/graphics/foreign_target.hpp"
#include "platform/ui/interaction.hpp"

// The widget that shows our frames: a texture made from the painter's
// pixels, appended in its snapshot.
G_BEGIN_DECLS
#define BRISEL_TYPE_SURFACE (brisel_surface_get_type())
G_DECLARE_FINAL_TYPE(BriselSurface, brisel_surface, BRISEL, SURFACE, GtkWidget)
G_END_DECLS

struct _BriselSurface {
  GtkWidget parent;
  brisel::app::window_detail::Window* owner;
};

G_DEFINE_TYPE(BriselSurface, brisel_surface, GTK_TYPE_WIDGET)

namespace brisel::app::window_detail {

namespace {

bool minimized(const Window& w) {
  return w.toplevel && (gdk_toplevel_get_state(GDK_TOPLEVEL(w.toplevel)) & GDK_TOPLEVEL_STATE_MINIMIZED);
}

gboolean onTick(GtkWidget* widget, GdkFrameClock* clock, gpointer data) {
  auto* w = static_cast<Window*>(data);
  const gint64 now = gdk_frame_clock_get_frame_time(clock);
  if (skyFrameDue(w->lastFrame, now)) {
    gtk_widget_queue_draw(widget);
    // A hover fade that has ended: this was its last frame.
    const bool sky = w->painter.previewsLive() && gtk_window_is_active(w->window);
    if (!sky && !w->painter.isAnimating(w->now())) {
      w->tick = 0;
      return G_SOURCE_REMOVE;
    }
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

// The frame clock runs only while something moves and someone can see it.
// GTK's animation setting stops the live sky, and so does a window the user
// is not working in (another window is active): a sky that moves all day
// in a corner of the screen costs a core's fifth for nothing. The controls'
// own animations are short and say that work is going on, so they keep
// running.
void Window::updateAnimation() {
  const bool sky = painter.previewsLive() && animationsEnabled() && gtk_window_is_active(window);
  const bool moving = sky || painter.isAnimating(now());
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

// The cards are laid out at the width the window gives them; the scroller
// then learns their height.
void Window::changed() {
  painter.update(model->state(), now());
  if (painter.tree()) builtWidth = painter.tree()->frame.width;
  syncControls();
  scheduleRefresh();
  scheduleUndo();
  updateAnimation();
  gtk_widget_queue_resize(GTK_WIDGET(surface));
  gtk_widget_queue_draw(GTK_WIDGET(surface));
}

void Window::fit(double width, double height, double scale) {
  if (!painter.setSize({width, height}, scale) && painter.tree()) return;
  if (!painter.tree() || width != builtWidth) {
    builtWidth = width;
    painter.update(model->state(), now());
  } else {
    painter.relayout(now());
  }
  syncControls();
}

void Window::syncControls() {
  const ui::LaidOutNode* tree = painter.tree();
  if (!tree) return;
  ControlHooks hooks;
  hooks.key = [this](ControlKey key, const std::string& place) {
    dispatch(key == ControlKey::remove   ? Action::remove(place)
             : key == ControlKey::moveUp ? Action::moveUp(place)
                                         : Action::moveDown(place));
  };
  hooks.leaveResultsUp = [this] { gtk_widget_grab_focus(search); };
  // A control that went with its action: focus stays near it, on the
  // place's own row, on the Undo of a removal, on the desktop widgets'
  // list, or on the first place.
  auto fallback = [this](const std::string& lost) -> std::optional<std::string> {
    const WindowState& s = model->state();
    if (s.removed) {
      const std::string id = s.removed->place.id();
      for (const auto& action : {Action::select(id), Action::moveUp(id), Action::moveDown(id), Action::remove(id)})
        if (lost == action.detailed()) return Action::undo().detailed();
    }
    for (const auto& place : s.snapshot.places)
      for (const auto& action : {Action::moveUp(place.id()), Action::moveDown(place.id())})
        if (lost == action.detailed()) return Action::select(place.id()).detailed();
    // The last desktop widget's × went with it: to the one above, or to
    // the button that places a widget again.
    if (lost.rfind(Action::removeWidget(0).name(), 0) == 0)
      return s.desktop.empty() ? Action::addToDesktop("now", s.nowFamily).detailed()
                               : Action::removeWidget(s.desktop.size() - 1).detailed();
    if (!s.snapshot.places.empty()) return Action::select(s.snapshot.places.front().id()).detailed();
    return std::nullopt;
  };
  app::syncControls(GTK_WIDGET(surface), *tree, hooks, fallback);
}

void Window::dispatch(const Action& action) {
  GVariant* parameter = nullptr;
  switch (action.kind) {
    case Action::Kind::select:
    case Action::Kind::moveUp:
    case Action::Kind::moveDown:
    case Action::Kind::remove: parameter = g_variant_new_string(action.place.c_str()); break;
    case Action::Kind::add:
    case Action::Kind::removeWidget: parameter = g_variant_new_uint32(guint32(action.result)); break;
    case Action::Kind::addToDesktop:
      parameter = g_variant_new("(ss)", action.widget.c_str(), familyName(action.family).c_str());
      break;
    case Action::Kind::unit: parameter = g_variant_new_string(action.unit.rawValue().c_str()); break;
    case Action::Kind::size: parameter = g_variant_new_string(familyName(action.family).c_str()); break;
    default: break;
  }
  g_action_group_activate_action(G_ACTION_GROUP(application), action.name(), parameter);
}

namespace {

bool overButton(const ui::LaidOutNode* tree, gfx::Point point) {
  if (!tree) return false;
  for (const ui::LaidOutNode* node : ui::hitTest(*tree, point))
    if (node->action) return true;
  return false;
}

}  // namespace

void Window::pointerDone(gfx::Point point) {
  gtk_widget_set_cursor_from_name(GTK_WIDGET(surface), overButton(painter.tree(), point) ? "pointer" : nullptr);
  updateAnimation();
  gtk_widget_queue_draw(GTK_WIDGET(surface));
}

Window*& current() {
  static Window* window = nullptr;
  return window;
}

namespace {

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

void destroyWindow(gpointer data) {
  auto* w = static_cast<Window*>(data);
  if (current() == w) current() = nullptr;
  delete w;
}

// Enter in the search field adds the first result that is not saved yet.
void onSearchActivate(GtkSearchEntry*, gpointer data) {
  auto* w = static_cast<Window*>(data);
  const WindowState& s = w->model->state();
  for (std::size_t i = 0; i < s.results.size(); ++i) {
    bool saved = false;
    for (const auto& p : s.snapshot.places) saved = saved || p.id() == s.results[i].id();
    if (!saved) {
      w->dispatch(Action::add(i));
      return;
    }
  }
}

// Escape clears the search.
void onStopSearch(GtkSearchEntry* entry, gpointer) { gtk_editable_set_text(GTK_EDITABLE(entry), ""); }

// Down from the search field goes into the results.
gboolean onSearchKey(GtkEventControllerKey*, guint key, guint, GdkModifierType state, gpointer data) {
  auto* w = static_cast<Window*>(data);
  if ((key != GDK_KEY_Down && key != GDK_KEY_KP_Down) || (state & (GDK_ALT_MASK | GDK_CONTROL_MASK))) return FALSE;
  return focusFirstInList(GTK_WIDGET(w->surface), "results");
}

void onActive(GObject*, GParamSpec*, gpointer data) { static_cast<Window*>(data)->updateAnimation(); }

void onFocusChanged(GObject*, GParamSpec*, gpointer data) {
  gtk_widget_queue_draw(GTK_WIDGET(static_cast<Window*>(data)->surface));
}

gboolean onQueryTooltip(GtkWidget*, int x, int y, gboolean keyboard, GtkTooltip* tooltip, gpointer data) {
  auto* w = static_cast<Window*>(data);
  std::optional<std::string> help;
  if (keyboard) {
    if (auto frame = focusedControlFrame(GTK_WIDGET(w->surface)))
      help = w->painter.help({frame->midX(), frame->midY()});
  } else {
    help = w->painter.help({double(x), double(y)});
  }
  if (!help) return FALSE;
  gtk_tooltip_set_text(tooltip, help->c_str());
  return TRUE;
}

// A drawing node that lays `image` over `at`.
GskRenderNode* nodeOf(const brisel::gfx::Image& image, const brisel::gfx::Rect& at) {
  const graphene_rect_t bounds = GRAPHENE_RECT_INIT(float(at.x), float(at.y), float(at.width), float(at.height));
  GskRenderNode* node = gsk_cairo_node_new(&bounds);
  brisel::gfx::paintAndRelease(gsk_cairo_node_get_draw_context(node), image, at);
  return node;
}

}  // namespace

}  // namespace brisel::app::window_detail

static void brisel_surface_snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
  auto* w = BRISEL_SURFACE(widget)->owner;
  if (!w) return;
  const double width = gtk_widget_get_width(widget), height = gtk_widget_get_height(widget);
  w->fit(width, height, gtk_widget_get_scale_factor(widget));
  const double now = w->now();
  const brisel::gfx::Canvas* chrome = w->painter.paintChrome(now);
  if (!chrome) return;
  if (!w->chrome || w->chromeVersion != w->painter.chromeVersion()) {
    if (w->chrome) gsk_render_node_unref(w->chrome);
    w->chrome =
        brisel::app::window_detail::nodeOf(chrome->image(), {0, 0, chrome->size().width, chrome->size().height});
    w->chromeVersion = w->painter.chromeVersion();
  }
  gtk_snapshot_append_node(snapshot, w->chrome);
  for (const auto& layer : w->painter.paintPreviews(now)) {
    GskRenderNode* node = brisel::app::window_detail::nodeOf(layer.canvas->image(), layer.frame);
    gtk_snapshot_append_node(snapshot, node);
    gsk_render_node_unref(node);
  }
  // The ring shows where keyboard focus is, when GTK says it should show.
  if (gtk_window_get_focus_visible(w->window))
    if (auto frame = brisel::app::focusedControlFrame(widget))
      if (const brisel::gfx::Canvas* ring = w->painter.paintFocusRing(*frame)) {
        const brisel::gfx::Rect at = w->painter.focusRingFrame(*frame);
        GskRenderNode* node = brisel::app::window_detail::nodeOf(ring->image(), at);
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
  w->fit(width, height, gtk_widget_get_scale_factor(widget));
  brisel::app::allocateControls(widget);
  w->updateAnimation();
}

// Any width from a narrow phone-sized window up; as tall as the cards
// stand at the width offered.
static void brisel_surface_measure(GtkWidget* widget, GtkOrientation orientation, int forSize, int* minimum,
                                   int* natural, int*, int*) {
  auto* w = BRISEL_SURFACE(widget)->owner;
  if (orientation == GTK_ORIENTATION_HORIZONTAL) {
    *minimum = int(brisel::app::minimumContentWidth);
    *natural = int(brisel::app::contentWidth);
    return;
  }
  const double width = forSize > 0 ? forSize : brisel::app::contentWidth;
  const double height = w ? w->painter.contentHeight(w->model->state(), width) : brisel::app::contentHeight;
  *minimum = *natural = int(std::ceil(height));
}

static GtkSizeRequestMode brisel_surface_request_mode(GtkWidget*) { return GTK_SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

static void brisel_surface_dispose(GObject* object) {
  GtkWidget* child;
  while ((child = gtk_widget_get_first_child(GTK_WIDGET(object)))) gtk_widget_unparent(child);
  G_OBJECT_CLASS(brisel_surface_parent_class)->dispose(object);
}

static void brisel_surface_class_init(BriselSurfaceClass* klass) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->snapshot = brisel_surface_snapshot;
  widget->measure = brisel_surface_measure;
  widget->size_allocate = brisel_surface_size_allocate;
  widget->get_request_mode = brisel_surface_request_mode;
  widget->focus = brisel::app::focusControlsInOrder;
  G_OBJECT_CLASS(klass)->dispose = brisel_surface_dispose;
  gtk_widget_class_set_accessible_role(widget, GTK_ACCESSIBLE_ROLE_GROUP);
}

static void brisel_surface_init(BriselSurface* self) { self->owner = nullptr; }

namespace brisel::app {

void openWindow(GtkApplication* application) {
  using namespace window_detail;
  auto* w = new Window;
  current() = w;
  w->application = application;
  w->window = GTK_WINDOW(gtk_application_window_new(application));
  gtk_window_set_title(w->window, "Brisel");
  gtk_window_set_icon_name(w->window, BRISEL_APP_ID);
  gtk_window_set_default_size(w->window, int(contentWidth) + 20, 760);
  g_object_set_data_full(G_OBJECT(w->window), "brisel-window", w, destroyWindow);

  GtkWidget* header = gtk_header_bar_new();
  GtkWidget* search = w->search = gtk_search_entry_new();
  const std::string searchLabel = platform::localized("Search places");
  g_object_set(search, "placeholder-text", searchLabel.c_str(), nullptr);
  // Narrow enough for the header bar to fit a 360-point window.
  gtk_widget_set_size_request(search, 150, -1);
  gtk_widget_set_hexpand(search, TRUE);
  gtk_accessible_update_property(GTK_ACCESSIBLE(search), GTK_ACCESSIBLE_PROPERTY_LABEL, searchLabel.c_str(), -1);
  gtk_header_bar_set_title_widget(GTK_HEADER_BAR(header), search);
  GtkWidget* about = gtk_button_new_from_icon_name("help-about-symbolic");
  const std::string aboutLabel = platform::localized("About Brisel");
  gtk_widget_set_tooltip_text(about, aboutLabel.c_str());
  gtk_accessible_update_property(GTK_ACCESSIBLE(about), GTK_ACCESSIBLE_PROPERTY_LABEL, aboutLabel.c_str(), -1);
  gtk_actionable_set_action_name(GTK_ACTIONABLE(about), "app.about");
  gtk_header_bar_pack_end(GTK_HEADER_BAR(header), about);
  gtk_window_set_titlebar(w->window, header);
  // Typing anywhere in the window goes to the search.
  gtk_search_entry_set_key_capture_widget(GTK_SEARCH_ENTRY(search), GTK_WIDGET(w->window));
  g_signal_connect(search, "search-changed", G_CALLBACK(onSearchChanged), w);
  g_signal_connect(search, "activate", G_CALLBACK(onSearchActivate), w);
  g_signal_connect(search, "stop-search", G_CALLBACK(onStopSearch), w);
  GtkEventController* searchKeys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(searchKeys, GTK_PHASE_CAPTURE);
  g_signal_connect(searchKeys, "key-pressed", G_CALLBACK(onSearchKey), w);
  gtk_widget_add_controller(search, searchKeys);

  w->surface = BRISEL_SURFACE(g_object_new(BRISEL_TYPE_SURFACE, nullptr));
  w->surface->owner = w;
  gtk_accessible_update_property(GTK_ACCESSIBLE(w->surface), GTK_ACCESSIBLE_PROPERTY_LABEL, "Brisel", -1);
  gtk_widget_set_hexpand(GTK_WIDGET(w->surface), TRUE);
  gtk_widget_set_vexpand(GTK_WIDGET(w->surface), TRUE);
  gtk_widget_set_has_tooltip(GTK_WIDGET(w->surface), TRUE);
  g_signal_connect(w->surface, "query-tooltip", G_CALLBACK(onQueryTooltip), w);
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
  // The content scrolls; its width follows the window's.
  w->scroller = GTK_SCROLLED_WINDOW(gtk_scrolled_window_new());
  gtk_scrolled_window_set_policy(w->scroller, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_child(w->scroller, GTK_WIDGET(w->surface));
  gtk_window_set_child(w->window, GTK_WIDGET(w->scroller));
  g_signal_connect(w->window, "realize", G_CALLBACK(onRealize), w);
  g_signal_connect(w->window, "notify::is-active", G_CALLBACK(onActive), w);
  g_signal_connect(w->window, "notify::focus-widget", G_CALLBACK(onFocusChanged), w);
  g_signal_connect(w->window, "notify::focus-visible", G_CALLBACK(onFocusChanged), w);

  GtkSettings* settings = gtk_settings_get_default();
  w->settingsHandlers[0] = g_signal_connect(settings, "notify::gtk-enable-animations", G_CALLBACK(onSettings), w);
  w->settingsHandlers[1] =
      g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(onSettings), w);

  w->painter.setDispatch([w](const Action& action) { w->dispatch(action); });
  w->model = WindowModel::make(post, WindowModel::liveServices());
  w->model->onChange([w] { w->changed(); });
  follow(w);
  w->model->reload();
  w->model->reloadDesktop();
  gtk_window_present(w->window);
}

}  // namespace brisel::app
