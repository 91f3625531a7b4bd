/*
 * Runs the desktop widgets in one process on GLib's main loop, and lets other processes find or
 * start it. run() takes the instance lock, sets up GTK and the watches, then calls reconcile() to
 * build the widgets and pump() to step their timelines. From then on work arrives as loop
 * callbacks: a changed placement file leads to reconcile() and pump(), a new snapshot reloads the
 * followers, and the waker or the timer just pumps. Changes made through changePlacement() go to
 * the file and return by the same watch.
 */
#include "app/desktop/desktop_host.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/desk_widget.hpp"
#include "app/desktop/widget_file.hpp"
#include "app/desktop/x11_desktop.hpp"
#include "app/failure.hpp"
#include "app/snapshot_file.hpp"
#include "platform/foundation/clock.hpp"
#include "platform/foundation/files.hpp"

extern char** environ;

// The host itself: one per user (it holds an instance lock), following
// widgets.json and the snapshot on GLib's main loop.
namespace brisel::app::desktop {

namespace fs = std::filesystem;

namespace {

// The instance lock, held for the life of the host.
class InstanceLock {
 public:
  InstanceLock() {
    const fs::path file = instanceLockPath();
    std::error_code ec;
    // The error is ignored because a missing folder makes the open below fail, and that is
    // reported.
    fs::create_directories(file.parent_path(), ec);
    fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) throw Failure("cannot open " + file.string() + ": " + std::strerror(errno));
    // Does not wait: when the lock is taken, fd_ returns to -1 and held() is false. The kernel
    // drops the lock when the process ends, so a leftover file blocks nobody, and O_CLOEXEC keeps
    // spawned programs from holding it on.
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      close(fd_);
      fd_ = -1;
      return;
    }
    // The pid is for runningHost() to read. Failing to write it is only reported, since the lock
    // itself is what counts.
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

// The widget keeps a pointer to config, which lives in Host::configurations, so that vector must
// not change while widgets exist. No window is made here; the follower calls show() when it has an
// entry.
std::unique_ptr<DeskWidget> makeWidget(Host& host, const wk::Placement& placement,
                                       const wk::WidgetConfiguration& config) {
  auto w = std::make_unique<DeskWidget>();
  w->host = &host;
  w->placement = placement;
  w->config = &config;
  // The family is fixed in this request, which is why reconcile() makes a new widget when the size
  // changes.
  auto request = [widget = &config, family = placement.family](std::function<void(wk::Timeline<wk::HostEntry>)> done) {
    widget->getTimeline(wk::TimelineProviderContext{false, family}, [done](wk::HostTimeline timeline) {
      done(wk::Timeline<wk::HostEntry>{std::move(timeline.entries), wk::TimelineReloadPolicy{timeline.reloadAfter}});
    });
  };
  // A plain pointer is enough: moving the unique_ptr between vectors leaves the DeskWidget at its
  // address, and the widget owns the follower that calls back.
  DeskWidget* self = w.get();
  w->follower = std::make_unique<wk::TimelineFollower<wk::HostEntry>>(
      std::move(request), [self](const wk::HostEntry& entry) { self->show(entry); }, host.waker);
  return w;
}

gboolean onWake(gint, GIOCondition, gpointer data) {
  auto* host = static_cast<Host*>(data);
  // Drained before stepping, so a wake that arrives during pump() brings the loop back here
  // instead of being lost.
  host->waker->drain();
  host->pump();
  return G_SOURCE_CONTINUE;
}

gboolean onSnapshotChanged(gint, GIOCondition, gpointer data) {
  auto* host = static_cast<Host*>(data);
  if (host->snapshotWatch->takeChanges()) {
    for (auto& w : host->widgets) w->follower->reloadNow();
    // Also sets the timer again, as the old wait was worked out for the old timelines.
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
  // The source stays installed because ~Host removes it by its id; teardown itself waits until the
  // loop has returned in run().
  return G_SOURCE_CONTINUE;
}

void onDesktopSettings(GObject*, GParamSpec*, gpointer data) {
  // Still widgets with a fixed appearance do not depend on these settings and are left alone.
  for (auto& w : static_cast<Host*>(data)->widgets)
    if (w->placement.appearance == wk::PlacedAppearance::follow || w->placement.animate) w->rebuild();
}

}  // namespace

// Runs this program again with `args`, detached: its own session, no
// terminal, nothing inherited on the standard streams (a caller reading
// our output would otherwise wait for the child too).
void spawnSelf(const std::vector<std::string>& args) {
  std::string program = platform::files::runningExecutable().value_or("brisel-app").string();
  std::vector<char*> argv{program.data()};
  // argv needs writable strings. All copies exist before the first pointer is taken, since a
  // growing vector could move them.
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
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (error) throw Failure("cannot start " + program + ": " + std::strerror(error));
}

void Host::pump() {
  const platform::Date now = platform::Clock::now();
  // The longest sleep, used when no widget names an earlier date.
  double wait = 60;
  for (auto& w : widgets)
    if (auto next = w->follower->step(now)) wait = std::min(wait, *next - now);
  if (timer) g_source_remove(timer);
  // The extra millisecond makes up for the cut-off fraction, so the timer does not fire before the
  // date. A date 2.5 s ahead gives 2501 ms, and one already past is raised to 1 ms and gives 2.
  timer = g_timeout_add(
      guint(std::clamp(wait, 0.001, 60.0) * 1000) + 1,
      [](gpointer data) -> gboolean {
        auto* host = static_cast<Host*>(data);
        // Cleared before pump(), which stores the next timer's id in the same field; this source
        // ends through its return value.
        host->timer = 0;
        host->pump();
        return G_SOURCE_REMOVE;
      },
      this);
}

void Host::reconcile() {
  wk::Placements placements;
  try {
    placements = WidgetFile::read();
    // After a good read the same error counts as new and is reported again.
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
    // Widgets already taken over leave null pointers behind, hence the test of w. A second
    // placement with the same id therefore finds no match and gets a widget of its own.
    auto it = std::find_if(widgets.begin(), widgets.end(), [&](const auto& w) { return w && w->placement.id == p.id; });
    if (it != widgets.end() && (*it)->placement.kind == p.kind && (*it)->placement.family == p.family) {
      auto& w = *it;
      const bool redraw = w->placement.animate != p.animate || w->placement.appearance != p.appearance;
      const bool moved = w->placement.x != p.x || w->placement.y != p.y || w->placement.monitor != p.monitor;
      w->placement = p;
      // A widget under a pressed pointer is not moved, though its placement is updated. The window
      // can still be missing if no entry has been shown.
      if (w->window && moved && !w->pressed) w->place();
      if (redraw) w->rebuild();
      next.push_back(std::move(w));
    } else {
      next.push_back(makeWidget(*this, p, *config));
    }
  }
  // Widgets not carried over, because they were removed or changed kind or size, are destroyed
  // here along with their windows.
  widgets = std::move(next);
}

// The windows follow the file as they do any change to it, a moment later:
// a widget whose size changes is made anew, which must not happen inside
// its own menu's handler.
void Host::changePlacement(int id, const std::function<void(wk::Placement&)>& change) {
  try {
    WidgetFile::update([&](wk::Placements& all) {
      // Looked up by id in the current list; if the widget has gone meanwhile, nothing is changed.
      if (wk::Placement* p = all.find(id)) change(*p);
    });
  } catch (const std::exception& e) {
    std::cerr << "brisel-app: " << e.what() << "\n";
  }
}

fs::path instanceLockPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative path is ignored. The host and runningHost() must both arrive at this same file, or
  // they would not see each other.
  if (runtime && runtime[0] == '/') return fs::path(runtime) / "brisel-desktop.lock";
  return WidgetFile::folder() / "desktop.lock";
}

std::optional<pid_t> runningHost() {
  int fd = open(instanceLockPath().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<pid_t> pid;
  // The shared lock is refused only while a host holds the exclusive one. The pid may be
  // unreadable then, which gives 0, so callers should test whether there is a value and not the
  // number.
  if (flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    char text[32] = {};
    ssize_t n = pread(fd, text, sizeof text - 1, 0);
    pid = n > 0 ? pid_t(std::atol(text)) : pid_t(0);
  }
  close(fd);
  return pid;
}

void startInBackground() {
  // Two callers may both get here before a host is up; the host that finds the lock taken simply
  // returns.
  if (!runningHost()) spawnSelf({"desktop"});
}

int run() {
  // Declared first so that it is released last, after the widgets are gone and the background
  // tasks have finished.
  InstanceLock instance;
  if (!instance.held()) {
    std::cout << "The desktop widgets already run; they follow " << WidgetFile::path().string() << "\n";
    return 0;
  }
  // The widgets are pictures Cairo has drawn already: GTK's Cairo renderer
  // lays them out as they are, where OpenGL would first load a driver that
  // costs a long-running process more memory than all its widgets.
  g_setenv("GSK_RENDERER", "cairo", FALSE);
  // Flags already set are kept, with gl-disable added after a comma. This has to precede
  // gtk_init_check(), as GDK reads the variable when it starts.
  const char* debug = g_getenv("GDK_DEBUG");
  std::string flags = debug && *debug ? std::string(debug) + ",gl-disable" : "gl-disable";
  g_setenv("GDK_DEBUG", flags.c_str(), TRUE);
  if (!gtk_init_check()) throw Failure("cannot open the display (is DISPLAY or WAYLAND_DISPLAY set?)");
  GdkDisplay* display = gdk_display_get_default();
  if (!x11::isX11(display))
    std::cerr << "brisel-app: the desktop widgets are plain windows here: this display is not X11, and GTK 4 "
                 "cannot keep a window below the others or on every workspace on Wayland\n";

  // Made only after GTK is initialised, because its members include a GtkCssProvider.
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
  // Watched before the first reconcile(), so an edit made between the two is still noticed. Unlike
  // the snapshot's, a failure here ends run().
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
  // The settings object belongs to GTK and outlives the host, so its handlers must go before the
  // pointer they carry becomes invalid.
  for (gulong h : handlers) g_signal_handler_disconnect(settings, h);
  host.reset();
  wk::hostTasks().waitAll();
  return 0;
}

}  // namespace brisel::app::desktop
