// Paints the window's content frame by frame: the cards are shown in a view
// host, which takes the pointer and runs their animations, and drawn into a
// cached image whenever their tree changes; each frame lays that image down
// and draws the live previews over it, into one canvas reused from frame to
// frame. Times are seconds of one clock: the host's animations and the sky
// both run on it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/live_preview.hpp"
#include "app/window_view.hpp"
#include "app/window_model.hpp"
#include "platform/graphics/image.hpp"
#include "platform/graphics/render.hpp"
#include "platform/ui/interaction.hpp"
#include "platform/ui/layout.hpp"

namespace brisel::app {

class WindowPainter {
 public:
  // The size in points and the screen's pixels per point; whether they
  // changed (the content must then be updated).
  bool setSize(gfx::Size size, double scale);
  void setAppearance(gfx::Appearance appearance);
  // The controls hand their actions to `dispatch`.
  void setDispatch(Dispatch dispatch) { dispatch_ = std::move(dispatch); }
  // Shows the content for `state` at `now`; the previews are rebuilt only
  // when what they show changed.
  void update(const WindowState& state, double now);

  // Whether a preview shows a scene, whose frames change over time.
  bool previewsLive() const;
  // Whether anything but the sky moves.
  bool isAnimating(double now) const { return host_ && host_->isAnimating(now); }
  // The frame at `now`; null before the first update with a size.
  const gfx::Canvas* paint(double now);

  // The pointer, in the content's points; controls hear it at once.
  void pointerMoved(gfx::Point point, double now);
  void pointerExited(double now);
  void pointerDown(gfx::Point point, double now);
  void pointerUp(gfx::Point point, double now);
  std::optional<std::string> help(gfx::Point point) const;

  const ui::LaidOutNode* tree() const { return host_ ? &host_->tree() : nullptr; }

 private:
  struct Slot {
    std::unique_ptr<LivePreview> preview;
    gfx::Point origin;
  };
  void rebuildPreviews(const WindowState& state);
  void placeSlots();
  // Draws the cards again when the host laid them out since.
  void redrawChrome();

  gfx::Size size_;
  double scale_ = 1;
  gfx::Appearance appearance_ = gfx::Appearance::light;
  Dispatch dispatch_;
  std::optional<ui::ViewHost> host_;
  bool chromeStale_ = true;  // the host laid the cards out since they were drawn
  gfx::Image chrome_;
  std::unique_ptr<gfx::Canvas> frame_;
  Slot now_, cities_;
  // What the previews were built from, to tell when they must be rebuilt.
  struct Built {
    std::size_t entryVersion;
    TempUnit unit;
    ui::WidgetFamily family;
    gfx::Appearance appearance;
    double scale;
  };
  std::optional<Built> built_;
};

}  // namespace brisel::app
