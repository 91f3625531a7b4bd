// Paints the window's content frame by frame: the cards are laid out and
// drawn once per change of state, size or appearance into a cached image;
// each frame lays that image down and draws the live previews over it, into
// one canvas reused from frame to frame.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/live_preview.hpp"
#include "app/window_model.hpp"
#include "platform/graphics/image.hpp"
#include "platform/graphics/render.hpp"
#include "platform/ui/layout.hpp"

namespace brisel::app {

class WindowPainter {
 public:
  // The size in points and the screen's pixels per point; the content is
  // laid out again on the next update.
  void setSize(gfx::Size size, double scale);
  void setAppearance(gfx::Appearance appearance);
  // Lays the content out for `state`; the previews are rebuilt only when what
  // they show changed.
  void update(const WindowState& state);

  // A preview shows a scene, so frames change over time.
  bool isLive() const;
  // The frame at running time `t` in seconds; null before the first update
  // with a size.
  const gfx::Canvas* paint(double t);

  const ui::LaidOutNode* tree() const { return tree_ ? &*tree_ : nullptr; }
  std::optional<std::string> actionAt(gfx::Point point) const;

 private:
  struct Slot {
    std::unique_ptr<LivePreview> preview;
    gfx::Point origin;
  };
  void rebuildPreviews(const WindowState& state);

  gfx::Size size_;
  double scale_ = 1;
  gfx::Appearance appearance_ = gfx::Appearance::light;
  std::optional<ui::LaidOutNode> tree_;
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
