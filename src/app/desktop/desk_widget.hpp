// What the desktop widget host is made of: one DeskWidget per placed
// widget (its timeline, window, pictures and pointer handling) and the Host
// that keeps them in line with widgets.json and the snapshot. Private to
// the desktop host's own files.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/live_preview.hpp"
#include "platform/foundation/file_watch.hpp"
#include "platform/graphics/render.hpp"
#include "platform/ui/render.hpp"
#include "widgets/host/live_host.hpp"
#include "widgets/host/placements.hpp"
#include "widgets/widgets.hpp"

namespace brisel::app::desktop {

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

// Runs this program again with `args`, detached from this process.
void spawnSelf(const std::vector<std::string>& args);
// The app's window: started when none runs, else brought forward.
void openApp();
// The widget's menu, and the actions its items name ("widget.size", ...).
GMenuModel* menuModel(const wk::WidgetConfiguration& config);
void addActions(DeskWidget& w);

}  // namespace brisel::app::desktop
