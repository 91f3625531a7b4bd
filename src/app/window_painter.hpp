// Paints the window's content in layers: the cards, shown in a view host
// that takes the pointer and runs their animations, are drawn into one
// canvas only when their tree changes; each live preview is drawn frame by
// frame into a canvas of its own, to be laid over the cards where its slot
// is. A frame of moving sky then touches only the previews' pixels. Times
// are seconds of one clock: the host's animations and the sky both run on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/live_preview.hpp"
#include "app/window_model.hpp"
#include "app/window_view.hpp"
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
  // Shows the content for `state` at `now` (a new tree of views); the
  // previews are rebuilt only when what they show changed.
  void update(const WindowState& state, double now);
  // Lays the content shown out again, at a new size.
  void relayout(double now);
  // How tall the content stands at `width`: from the tree shown when it is
  // laid out at that width, else from a layout of its own.
  double contentHeight(const WindowState& state, double width) const;
  // How many trees of views were built for `update`, for the cost figures.
  std::size_t builds() const { return builds_; }

  // Whether a preview shows a scene, whose frames change over time.
  bool previewsLive() const;
  // Whether anything but the sky moves.
  bool isAnimating(double now) const { return host_ && host_->isAnimating(now); }
  // Brings the cards up to `now` (a control's animation lays them out
  // again) and draws them when they changed; null before the first update
  // with a size. Each change of the cards' pixels counts up `chromeVersion`.
  const gfx::Canvas* paintChrome(double now);
  std::uint64_t chromeVersion() const { return chromeVersion_; }
  // The previews' frames at `now`, each with where it lies over the cards.
  struct Layer {
    const gfx::Canvas* canvas;
    gfx::Rect frame;
  };
  std::vector<Layer> paintPreviews(double now);

  // The pointer, in the content's points; controls hear it at once.
  void pointerMoved(gfx::Point point, double now);
  void pointerExited(double now);
  void pointerDown(gfx::Point point, double now);
  void pointerUp(gfx::Point point, double now);

  const ui::LaidOutNode* tree() const { return host_ ? &host_->tree() : nullptr; }
  // The tooltip of the control at `point`.
  std::optional<std::string> help(gfx::Point point) const;

  // The keyboard focus ring around a control's frame, drawn over the cards
  // at focusRingFrame; null before the first update.
  const gfx::Canvas* paintFocusRing(gfx::Rect control);
  static gfx::Rect focusRingFrame(gfx::Rect control);

 private:
  struct Slot {
    std::unique_ptr<LivePreview> preview;
    gfx::Point origin;
    gfx::Size size;                      // the slot's size, the widget's zoomed
    std::unique_ptr<gfx::Canvas> frame;  // reused from frame to frame
    double zoom() const { return preview ? size.width / preview->size().width : 1; }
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
  std::unique_ptr<gfx::Canvas> chrome_;
  std::uint64_t chromeVersion_ = 0;
  Slot now_, cities_;
  // What the previews were built from, to tell when they must be rebuilt.
  struct Built {
    std::size_t entryVersion;
    TempUnit unit;
    ui::WidgetFamily family;
    gfx::Appearance appearance;
    double scale;
    double zoom;
  };
  std::optional<Built> built_;
  std::unique_ptr<gfx::Canvas> ring_;
  std::size_t builds_ = 0;
  Dispatch noDispatch_;
};

}  // namespace brisel::app
