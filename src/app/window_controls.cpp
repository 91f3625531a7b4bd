/*
 * Keeps a tree of invisible GTK widgets in step with the laid-out tree, so that focus, keys and
 * the accessibility bus have something to work on. A sync matches nodes to existing widgets by key
 * and role, reuses or creates widgets, and removes what is left over. It then queues an
 * allocation, in which the stored frames become positions relative to each parent. Key presses run
 * the node's action, call the hooks the sync handed in, or move focus along a list. Actions and
 * hooks can trigger another sync, so the key handler copies what it needs before calling out.
 */
#include "app/window_controls.hpp"

#include <map>
#include <vector>

G_BEGIN_DECLS
#define BRISEL_TYPE_CONTROL (brisel_control_get_type())
G_DECLARE_FINAL_TYPE(BriselControl, brisel_control, BRISEL, CONTROL, GtkWidget)
G_END_DECLS

struct _BriselControl {
  // Has to stay the first member: GObject casts between the instance and its parent type by
  // address.
  GtkWidget parent;
  // Owned through the instance's own init and finalize.
  struct Data {
    // The key matches a control to its node from one sync to the next. Key and role are set once,
    // at creation; list and place are refreshed on each sync.
    std::string key, role, list, place;
    brisel::gfx::Rect frame;  // in the surface's coordinates
    // Empty when neither the node nor anything below it has an action; Return and Space then go
    // unhandled.
    std::function<void()> activate;
    brisel::app::ControlHooks hooks;
  } * data;
};

G_DEFINE_TYPE(BriselControl, brisel_control, GTK_TYPE_WIDGET)

namespace brisel::app {

namespace {

// Gives null both for a null widget and for one of another type, so callers can pass the result of
// a parent or focus lookup straight in.
BriselControl* asControl(GtkWidget* widget) {
  return widget && BRISEL_IS_CONTROL(widget) ? BRISEL_CONTROL(widget) : nullptr;
}

// The controls of the surface, cards and their contents alike, in order.
void collect(GtkWidget* parent, std::vector<BriselControl*>& out) {
  for (GtkWidget* child = gtk_widget_get_first_child(parent); child; child = gtk_widget_get_next_sibling(child))
    if (BriselControl* control = asControl(child)) {
      // A control goes in before its contents, which gives the order of reading and puts a card
      // ahead of what it holds.
      out.push_back(control);
      collect(child, out);
    }
}

// Climbs through nested controls to the first ancestor that is not one, which is the surface
// whether the control sits in a card or directly on it.
GtkWidget* surfaceOf(GtkWidget* widget) {
  GtkWidget* surface = widget;
  while (asControl(surface)) surface = gtk_widget_get_parent(surface);
  return surface;
}

// The rows of `list`, one control each (a place's own, or a result's add
// button), in order.
std::vector<BriselControl*> rows(GtkWidget* surface, const std::string& list) {
  std::vector<BriselControl*> all, out;
  collect(surface, all);
  for (BriselControl* c : all)
    if (c->data->list == list && (list != "places" || c->data->role == "place")) out.push_back(c);
  return out;
}

// Up and Down along a list: to the neighbour row's control.
bool moveInList(BriselControl* self, int step) {
  // The rows are collected afresh for each key press, because a sync may have added, removed or
  // reordered them since the last one.
  auto list = rows(surfaceOf(GTK_WIDGET(self)), self->data->list);
  for (std::size_t i = 0; i < list.size(); ++i) {
    // A button inside a place's row is not in the list itself, so it is found through the place it
    // shares with the row. An empty place must not match, or unrelated controls would count as the
    // same row.
    const bool here = list[i] == self || (!self->data->place.empty() && list[i]->data->place == self->data->place);
    if (!here) continue;
    if (step < 0 && i == 0) {
      if (self->data->list == "results" && self->data->hooks.leaveResultsUp) self->data->hooks.leaveResultsUp();
      // Up on the first row counts as handled even when no hook is set, so the key goes no
      // further.
      return true;
    }
    // A step of -1 becomes the largest size_t and the sum wraps: from row 2 it gives 1. Row 0 has
    // already returned above for that step. Down from the last of 3 rows gives 3, which fails the
    // bound below, and focus stays put.
    const std::size_t next = i + std::size_t(step);
    if (next < list.size()) gtk_widget_grab_focus(GTK_WIDGET(list[next]));
    return true;
  }
  return false;
}

gboolean onKey(GtkEventControllerKey*, guint key, guint, GdkModifierType state, gpointer data) {
  auto* self = static_cast<BriselControl*>(data);
  auto& d = *self->data;
  const bool alt = state & GDK_ALT_MASK;
  // Only these four modifiers count, so a lock key that is on does not stop a key from being
  // plain.
  const bool plain = !(state & (GDK_ALT_MASK | GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_SUPER_MASK));
  if (plain && (key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_space || key == GDK_KEY_KP_Space)) {
    if (!d.activate) return FALSE;
    // The action may rebuild the controls, this one among them.
    auto activate = d.activate;
    activate();
    return TRUE;
  }
  if (!d.place.empty() && d.hooks.key) {
    // Hook and place are copied for the same reason as the action above: the call may lead to a
    // sync that rewrites or frees this control's data.
    auto hook = d.hooks.key;
    const std::string place = d.place;
    if (plain && (key == GDK_KEY_Delete || key == GDK_KEY_KP_Delete)) {
      hook(ControlKey::remove, place);
      return TRUE;
    }
    // Tested ahead of the list movement, which asks for no modifiers: Alt+Up moves the place, Up
    // alone moves the focus.
    if (alt && (key == GDK_KEY_Up || key == GDK_KEY_KP_Up)) {
      hook(ControlKey::moveUp, place);
      return TRUE;
    }
    if (alt && (key == GDK_KEY_Down || key == GDK_KEY_KP_Down)) {
      hook(ControlKey::moveDown, place);
      return TRUE;
    }
  }
  if (plain && !d.list.empty() && (key == GDK_KEY_Up || key == GDK_KEY_Down))
    return moveInList(self, key == GDK_KEY_Up ? -1 : 1);
  return FALSE;
}

// The role is passed when the widget is constructed and not changed later. A name not listed here
// becomes a button.
GtkAccessibleRole roleOf(const std::string& role) {
  if (role == "card") return GTK_ACCESSIBLE_ROLE_GROUP;
  if (role == "preview") return GTK_ACCESSIBLE_ROLE_IMG;
  if (role == "radio") return GTK_ACCESSIBLE_ROLE_RADIO;
  if (role == "place") return GTK_ACCESSIBLE_ROLE_LIST_ITEM;
  if (role == "text") return GTK_ACCESSIBLE_ROLE_LABEL;
  return GTK_ACCESSIBLE_ROLE_BUTTON;
}

// A missing attribute reads as an empty string, which the rest of the code takes as "none", for
// example a control that is in no list.
std::string text(const ui::LaidOutNode& node, const char* field) {
  return node.attributes.contains(field) ? node.attributes[field].get<std::string>() : std::string();
}
bool flag(const ui::LaidOutNode& node, const char* field) {
  return node.attributes.contains(field) && node.attributes[field].get<bool>();
}

// Searches depth first, starting with the node itself, so the outermost action wins and among
// siblings the first one. This lets an accessible node stand for a clickable node nested inside
// it.
const ui::LaidOutNode* clickable(const ui::LaidOutNode& node) {
  if (node.action) return &node;
  for (const auto& child : node.children)
    if (const auto* found = clickable(child)) return found;
  return nullptr;
}

// Brings a control up to what `node` says of it.
void describe(BriselControl* control, const ui::LaidOutNode& node, const ControlHooks& hooks) {
  auto& d = *control->data;
  // These fields are overwritten on each sync, for reused controls too; otherwise a kept control
  // would go on running the action of an earlier tree.
  d.frame = node.frame;
  d.list = text(node, "list");
  d.place = text(node, "place");
  d.hooks = hooks;
  const ui::LaidOutNode* target = clickable(node);
  d.activate = target ? target->action : nullptr;
  const std::string label = text(node, "label"), description = text(node, "description");
  gtk_accessible_update_property(GTK_ACCESSIBLE(control), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(),
                                 GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, description.c_str(), -1);
  // Checked and selected are set just for the roles they belong to, while busy is set on every
  // control.
  if (d.role == "radio")
    gtk_accessible_update_state(GTK_ACCESSIBLE(control), GTK_ACCESSIBLE_STATE_CHECKED,
                                flag(node, "checked") ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE,
                                -1);
  if (d.role == "place")
    gtk_accessible_update_state(GTK_ACCESSIBLE(control), GTK_ACCESSIBLE_STATE_SELECTED,
                                gboolean(flag(node, "selected")), -1);
  gtk_accessible_update_state(GTK_ACCESSIBLE(control), GTK_ACCESSIBLE_STATE_BUSY, gboolean(flag(node, "busy")), -1);
  // Cards hold controls and are not stops of their own, nor is a line of text.
  gtk_widget_set_focusable(GTK_WIDGET(control), d.role != "card" && d.role != "text");
}

struct Sync {
  // Starts with the controls from before the sync. Each one reused is taken out, so what remains
  // after the walk is what has to go.
  std::map<std::string, BriselControl*> old;
  const ControlHooks& hooks;
  std::vector<BriselControl*> made;

  // The controls under `node` become the children of `parent`, in order.
  void walk(const ui::LaidOutNode& node, GtkWidget* parent, GtkWidget*& previous) {
    for (const auto& child : node.children) {
      // Other nodes get no widget. Their accessible descendants attach to the same parent, as if
      // the node in between were not there.
      if (child.type != "Accessible") {
        walk(child, parent, previous);
        continue;
      }
      const std::string key = text(child, "key"), role = text(child, "role");
      BriselControl* control = nullptr;
      // A key whose role has changed gets a new widget, since the accessible role is fixed at
      // construction. The old one stays in `old` and is removed after the walk.
      if (auto it = old.find(key); it != old.end() && it->second->data->role == role) {
        control = it->second;
        old.erase(it);
        if (gtk_widget_get_parent(GTK_WIDGET(control)) != parent) {
          // Unparenting drops the parent's reference; this one keeps the control alive until the
          // new parent holds it.
          g_object_ref(control);
          gtk_widget_unparent(GTK_WIDGET(control));
          gtk_widget_insert_after(GTK_WIDGET(control), parent, previous);
          // Already under the right parent, so it is only reordered, and only when its neighbour
          // differs. An unchanged tree causes no widget moves at all.
          g_object_unref(control);
        } else if (gtk_widget_get_prev_sibling(GTK_WIDGET(control)) != previous) {
          gtk_widget_insert_after(GTK_WIDGET(control), parent, previous);
        }
      } else {
        control = BRISEL_CONTROL(g_object_new(BRISEL_TYPE_CONTROL, "accessible-role", roleOf(role), nullptr));
        control->data->key = key;
        control->data->role = role;
        gtk_widget_insert_after(GTK_WIDGET(control), parent, previous);
      }
      describe(control, child, hooks);
      made.push_back(control);
      previous = GTK_WIDGET(control);
      // The contents of a control form a sibling run of their own, beginning at null, so the first
      // one goes to the front.
      GtkWidget* inner = nullptr;
      walk(child, GTK_WIDGET(control), inner);
    }
  }
};

void allocateChildren(GtkWidget* parent, gfx::Point origin) {
  for (GtkWidget* child = gtk_widget_get_first_child(parent); child; child = gtk_widget_get_next_sibling(child)) {
    BriselControl* control = asControl(child);
    if (!control) continue;
    const gfx::Rect& f = control->data->frame;
    // Frames are in surface coordinates but GTK allocates relative to the parent. A control at
    // (32, 140) in a card at (20, 100) lands at (12, 40). Sizes are cut to whole pixels and kept
    // at 1 or more.
    GtkAllocation at{int(f.x - origin.x), int(f.y - origin.y), std::max(1, int(f.width)), std::max(1, int(f.height))};
    gtk_widget_size_allocate(child, &at, -1);
  }
}

}  // namespace

void syncControls(GtkWidget* surface, const ui::LaidOutNode& tree, const ControlHooks& hooks,
                  const std::function<std::optional<std::string>(const std::string&)>& fallback) {
  std::vector<BriselControl*> before;
  collect(surface, before);
  // Focus is read before anything moves, because unparenting the focused widget takes the focus
  // away from it.
  GtkRoot* root = gtk_widget_get_root(surface);
  GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
  BriselControl* focused = nullptr;
  for (BriselControl* c : before)
    if (GTK_WIDGET(c) == focus) focused = c;
  // Copied now, since the control may be freed by the unrefs below, before `fallback` is asked
  // about its key.
  const std::string focusedKey = focused ? focused->data->key : std::string();

  Sync sync{{}, hooks, {}};
  for (BriselControl* c : before) sync.old[c->data->key] = c;
  // Controls that stay are moved, never dropped, so they keep their focus.
  for (BriselControl* c : before) g_object_ref(c);
  GtkWidget* previous = nullptr;
  sync.walk(tree, surface, previous);
  bool lostFocus = false;
  for (auto& [key, control] : sync.old) {
    lostFocus = lostFocus || control == focused;
    gtk_widget_unparent(GTK_WIDGET(control));
  }
  for (BriselControl* c : before) g_object_unref(c);
  // Only the surface's own children count for its layout; its allocation
  // places them.
  gtk_widget_queue_allocate(surface);
  // Left alone when the focused control survived or focus was elsewhere, such as in a text field,
  // so a sync does not steal it.
  if (lostFocus && fallback) {
    if (auto key = fallback(focusedKey))
      for (BriselControl* c : sync.made)
        if (c->data->key == *key) {
          gtk_widget_grab_focus(GTK_WIDGET(c));
          return;
        }
    // Reached when the fallback names no key, or one the new tree lacks: the surface takes the
    // focus so that keyboard use can go on from there.
    gtk_widget_grab_focus(surface);
  }
}

void allocateControls(GtkWidget* surface) { allocateChildren(surface, {0, 0}); }

// Serves both the surface and each card, so Tab walks nested controls level by level. Returning
// FALSE at the end lets the parent carry on to its own next child.
gboolean focusControlsInOrder(GtkWidget* widget, GtkDirectionType direction) {
  if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD) return FALSE;
  const bool forward = direction == GTK_DIR_TAB_FORWARD;
  auto step = [&](GtkWidget* w) { return forward ? gtk_widget_get_next_sibling(w) : gtk_widget_get_prev_sibling(w); };
  GtkWidget* child = gtk_widget_get_focus_child(widget);
  if (child) {
    // The child holding the focus gets the first chance, so a card moves through its contents
    // before focus leaves it.
    if (gtk_widget_child_focus(child, direction)) return TRUE;
    child = step(child);
  } else {
    child = forward ? gtk_widget_get_first_child(widget) : gtk_widget_get_last_child(widget);
  }
  // Children that cannot take focus, such as lines of text, answer FALSE and are passed over.
  for (; child; child = step(child))
    if (gtk_widget_child_focus(child, direction)) return TRUE;
  return FALSE;
}

std::optional<gfx::Rect> focusedControlFrame(GtkWidget* surface) {
  GtkRoot* root = gtk_widget_get_root(surface);
  BriselControl* control = asControl(root ? gtk_root_get_focus(root) : nullptr);
  // The window's focus may be on a control of a different surface, whose frame would mean nothing
  // in this one's coordinates.
  if (!control || surfaceOf(GTK_WIDGET(control)) != surface) return std::nullopt;
  return control->data->frame;
}

bool focusFirstInList(GtkWidget* surface, const std::string& list) {
  auto found = rows(surface, list);
  if (found.empty()) return false;
  gtk_widget_grab_focus(GTK_WIDGET(found.front()));
  return true;
}

}  // namespace brisel::app

// A control's own focus: a card passes it along its contents in order; a
// control takes it itself.
static gboolean brisel_control_focus(GtkWidget* widget, GtkDirectionType direction) {
  // With children present the widget itself is not offered the focus; a childless one falls back
  // to GTK's default handling.
  if (gtk_widget_get_first_child(widget)) return brisel::app::focusControlsInOrder(widget, direction);
  return GTK_WIDGET_CLASS(brisel_control_parent_class)->focus(widget, direction);
}

static void brisel_control_size_allocate(GtkWidget* widget, int, int, int) {
  // Children are placed against this control's exact frame, not its rounded allocation, so
  // allocation works down one level at a time.
  const auto& f = BRISEL_CONTROL(widget)->data->frame;
  brisel::app::allocateChildren(widget, {f.x, f.y});
}

static void brisel_control_finalize(GObject* object) {
  // Freed here rather than in dispose, which can run more than once and while others still hold
  // references to the control.
  delete BRISEL_CONTROL(object)->data;
  G_OBJECT_CLASS(brisel_control_parent_class)->finalize(object);
}

static void brisel_control_dispose(GObject* object) {
  // GTK expects a widget to have let go of its children before it is finalized. The loop finds
  // nothing on a second run.
  GtkWidget* child;
  while ((child = gtk_widget_get_first_child(GTK_WIDGET(object)))) gtk_widget_unparent(child);
  G_OBJECT_CLASS(brisel_control_parent_class)->dispose(object);
}

static void brisel_control_class_init(BriselControlClass* klass) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->focus = brisel_control_focus;
  widget->size_allocate = brisel_control_size_allocate;
  G_OBJECT_CLASS(klass)->finalize = brisel_control_finalize;
  G_OBJECT_CLASS(klass)->dispose = brisel_control_dispose;
}

static void brisel_control_init(BriselControl* self) {
  // GObject hands out zeroed memory and runs no C++ constructors, so the strings and functions
  // live in an object made with new.
  self->data = new _BriselControl::Data;
  // The surface under it takes the pointer; this widget is for focus,
  // keys and the accessibility bus.
  gtk_widget_set_can_target(GTK_WIDGET(self), FALSE);
  GtkEventController* keys = gtk_event_controller_key_new();
  // `self` is passed without a reference: the widget owns the controller once it is added, and a
  // reference here would keep the control alive forever.
  g_signal_connect(keys, "key-pressed", G_CALLBACK(brisel::app::onKey), self);
  gtk_widget_add_controller(GTK_WIDGET(self), keys);
}
