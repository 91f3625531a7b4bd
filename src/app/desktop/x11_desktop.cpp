#include "app/desktop/x11_desktop.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/x11/gdkx.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace brisel::app::x11 {

namespace {

struct Target {
  Display* display;
  Window window;
};

std::optional<Target> targetOf(GtkWindow* window) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (!surface || !GDK_IS_X11_SURFACE(surface)) return std::nullopt;
  return Target{gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface)), gdk_x11_surface_get_xid(surface)};
}

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// A click must not take the keyboard from the window the user types in.
void setNoFocus(const Target& t) {
  std::unique_ptr<XWMHints, int (*)(void*)> hints(XGetWMHints(t.display, t.window), XFree);
  if (!hints) hints.reset(XAllocWMHints());
  hints->flags |= InputHint;
  hints->input = False;
  XSetWMHints(t.display, t.window, hints.get());
  // With WM_TAKE_FOCUS listed the window manager would still offer focus
  // (the "globally active" model, which GTK takes up); without it the
  // window takes no input focus at all.
  Atom* protocols = nullptr;
  int count = 0;
  if (XGetWMProtocols(t.display, t.window, &protocols, &count)) {
    const Atom takeFocus = atom(t.display, "WM_TAKE_FOCUS");
    std::vector<Atom> kept;
    for (int i = 0; i < count; ++i)
      if (protocols[i] != takeFocus) kept.push_back(protocols[i]);
    XFree(protocols);
    XSetWMProtocols(t.display, t.window, kept.data(), int(kept.size()));
  }
}

}  // namespace

bool isX11(GdkDisplay* display) { return display && GDK_IS_X11_DISPLAY(display); }

void keepOnDesktop(GtkWindow* window, int x, int y) {
  auto t = targetOf(window);
  if (!t) return;
  // A normal window that asks to be below the others: window managers keep
  // it under every other window yet still let it be clicked and moved,
  // where a desktop-type window is taken for the root's replacement
  // (stretched or laid under the icons) by some of them.
  Atom type = atom(t->display, "_NET_WM_WINDOW_TYPE_NORMAL");
  XChangeProperty(t->display, t->window, atom(t->display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  Atom states[] = {atom(t->display, "_NET_WM_STATE_BELOW"), atom(t->display, "_NET_WM_STATE_STICKY"),
                   atom(t->display, "_NET_WM_STATE_SKIP_TASKBAR"), atom(t->display, "_NET_WM_STATE_SKIP_PAGER")};
  XChangeProperty(t->display, t->window, atom(t->display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(states), 4);
  // On every workspace from the start (sticky is the state of it).
  long all = 0xFFFFFFFF;
  XChangeProperty(t->display, t->window, atom(t->display, "_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&all), 1);
  setNoFocus(*t);
  // The position is the user's choice, which window managers honour
  // instead of placing the window themselves.
  std::unique_ptr<XSizeHints, int (*)(void*)> size(XAllocSizeHints(), XFree);
  long supplied = 0;
  XGetWMNormalHints(t->display, t->window, size.get(), &supplied);
  size->flags |= USPosition | PPosition;
  size->x = x;
  size->y = y;
  XSetWMNormalHints(t->display, t->window, size.get());
  XMoveWindow(t->display, t->window, x, y);
  XFlush(t->display);
}

void keepOnDesktopMapped(GtkWindow* window) {
  auto t = targetOf(window);
  if (!t) return;
  Window root = DefaultRootWindow(t->display);
  // A mapped window's state changes only by asking the window manager.
  auto ask = [&](const char* message, long a, long b, long c) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = t->window;
    event.xclient.message_type = atom(t->display, message);
    event.xclient.format = 32;
    event.xclient.data.l[0] = a;
    event.xclient.data.l[1] = b;
    event.xclient.data.l[2] = c;
    event.xclient.data.l[3] = 1;  // from an application
    XSendEvent(t->display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  };
  constexpr long add = 1;
  ask("_NET_WM_STATE", add, long(atom(t->display, "_NET_WM_STATE_BELOW")),
      long(atom(t->display, "_NET_WM_STATE_STICKY")));
  ask("_NET_WM_STATE", add, long(atom(t->display, "_NET_WM_STATE_SKIP_TASKBAR")),
      long(atom(t->display, "_NET_WM_STATE_SKIP_PAGER")));
  ask("_NET_WM_DESKTOP", long(0xFFFFFFFF), 1, 0);
  // GTK sets the input hint when it maps the window; set it back.
  setNoFocus(*t);

  XFlush(t->display);
}

void moveTo(GtkWindow* window, int x, int y) {
  auto t = targetOf(window);
  if (!t) return;
  XMoveWindow(t->display, t->window, x, y);
  XFlush(t->display);
}

std::optional<std::pair<int, int>> position(GtkWindow* window) {
  auto t = targetOf(window);
  if (!t) return std::nullopt;
  int x = 0, y = 0;
  Window child;
  if (!XTranslateCoordinates(t->display, t->window, DefaultRootWindow(t->display), 0, 0, &x, &y, &child))
    return std::nullopt;
  return std::pair{x, y};
}

std::optional<std::pair<int, int>> pointer(GtkWindow* window) {
  auto t = targetOf(window);
  if (!t) return std::nullopt;
  Window root, child;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(t->display, t->window, &root, &child, &rootX, &rootY, &x, &y, &mask)) return std::nullopt;
  return std::pair{rootX, rootY};
}

bool covered(GtkWindow* window) {
  auto t = targetOf(window);
  if (!t) return false;
  const Window root = DefaultRootWindow(t->display);
  XWindowAttributes own;
  int x = 0, y = 0;
  Window child;
  if (!XGetWindowAttributes(t->display, t->window, &own) ||
      !XTranslateCoordinates(t->display, t->window, root, 0, 0, &x, &y, &child))
    return false;
  // The window's ancestor among the root's children: the window manager's
  // frame, when it reparents.
  Window top = t->window;
  for (;;) {
    Window parent = 0, rootReturn = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(t->display, top, &rootReturn, &parent, &children, &count)) return false;
    if (children) XFree(children);
    if (parent == root || parent == 0) break;
    top = parent;
  }
  Window rootReturn = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(t->display, root, &rootReturn, &parent, &children, &count)) return false;
  // Children come bottom to top: look at those above ours for one that hides it whole.
  bool above = false, hidden = false;
  for (unsigned int i = 0; i < count && !hidden; ++i) {
    if (children[i] == top) {
      above = true;
      continue;
    }
    XWindowAttributes a;
    if (!above || !XGetWindowAttributes(t->display, children[i], &a)) continue;
    hidden = a.map_state == IsViewable && a.c_class == InputOutput && a.x <= x && a.y <= y &&
             a.x + a.width >= x + own.width && a.y + a.height >= y + own.height;
  }
  if (children) XFree(children);
  return hidden;
}

}  // namespace brisel::app::x11
