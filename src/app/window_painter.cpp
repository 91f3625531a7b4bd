/*
 * Turns a `WindowState` into layers of pixels. `update` has the host lay out the view tree, then
 * builds the previews for the zoom of the slots found in it. `paintChrome` draws that tree and
 * notes where the slots lie; `paintPreviews` sizes and places its frames from those notes, so it
 * has to come after `paintChrome`. Changes of size, appearance, layout or hover set
 * `chromeStale_`, and the next drawing of the cards clears it.
 */
#include "app/window_painter.hpp"

#include "app/window_view.hpp"
#include "design/tokens.hpp"
#include "views/cities_widget_view.hpp"
#include "views/now_widget_view.hpp"

namespace brisel::app {

// A canvas is made for one size and scale, so the old one is dropped here and `redrawChrome` makes
// the next. The host gets new bounds, but its views were built for the old width until `update`
// runs.
bool WindowPainter::setSize(gfx::Size size, double scale) {
  if (size.width == size_.width && size.height == size_.height && scale == scale_) return false;
  size_ = size;
  scale_ = scale;
  chrome_.reset();
  if (host_) {
    host_->setBounds({0, 0, size.width, size.height});
    chromeStale_ = true;
  }
  return true;
}

// Only the cards are marked for redrawing. The previews keep their old appearance until the next
// `update`, where it no longer matches the one in `built_`.
void WindowPainter::setAppearance(gfx::Appearance appearance) {
  if (appearance == appearance_) return;
  appearance_ = appearance;
  if (host_) {
    host_->setEnvironment({ui::WidgetFamily::systemLarge, ui::RenderingMode::fullColor, appearance_});
    chromeStale_ = true;
  }
}

// The zoom is read back from the laid-out tree: a slot is the widget's size times the zoom, so
// dividing its width by the widget's gives the factor. Without a slot it stays 1.
void WindowPainter::rebuildPreviews(const WindowState& state) {
  double zoom = 1;
  if (host_)
    if (auto at = previewSlot(host_->tree(), "cities")) zoom = at->width / ui::familySize(citiesPreviewFamily).width;
  const Built wanted{state.entryVersion, state.snapshot.unit, state.nowFamily, appearance_, scale_, zoom};
  if (built_ && built_->entryVersion == wanted.entryVersion && built_->unit == wanted.unit &&
      built_->family == wanted.family && built_->appearance == wanted.appearance && built_->scale == wanted.scale &&
      built_->zoom == wanted.zoom)
    return;
  // Recorded before the entries are looked at: when one is missing, the previews stay empty until
  // a compared value changes, as `entryVersion` does with each entry delivered.
  built_ = wanted;
  now_.preview.reset();
  cities_.preview.reset();
  auto now = state.nowEntry();
  auto cities = state.citiesEntry();
  if (!now || !cities) return;
  // The same views the widget host renders, in the host's environment,
  // drawn sharp at the zoom the slots show them at.
  now_.preview = std::make_unique<LivePreview>(
      NowWidgetView::make(*now), ui::Environment{state.nowFamily, ui::RenderingMode::fullColor, appearance_},
      scale_ * zoom);
  cities_.preview = std::make_unique<LivePreview>(
      CitiesWidgetView::make(*cities, std::nullopt, true),
      ui::Environment{citiesPreviewFamily, ui::RenderingMode::fullColor, appearance_}, scale_ * zoom);
}

void WindowPainter::update(const WindowState& state, double now) {
  // The host is made by the first call that has an area to lay out, which is why the other methods
  // check `host_` first.
  if (!(size_.width > 0 && size_.height > 0)) return;
  if (!host_)
    host_.emplace(gfx::Rect{0, 0, size_.width, size_.height},
                  ui::Environment{ui::WidgetFamily::systemLarge, ui::RenderingMode::fullColor, appearance_});
  ++builds_;
  host_->show(windowContent(state, dispatch_, size_.width), now);
  // After the layout, which says how large the slots are.
  rebuildPreviews(state);
  chromeStale_ = true;
}

void WindowPainter::relayout(double now) {
  if (!host_) return;
  host_->update(now);
  chromeStale_ = true;
}

double WindowPainter::contentHeight(const WindowState& state, double width) const {
  if (host_ && size_.width == width) return contentExtent(host_->tree());
  // The height of 1 is only a placeholder: the content keeps its own height whatever it is
  // offered, and `contentExtent` measures that. The empty dispatcher leaves this tree's controls
  // without effect.
  const ui::LaidOutNode tree =
      ui::layout(windowContent(state, noDispatch_, width), {0, 0, width, 1},
                 ui::Environment{ui::WidgetFamily::systemLarge, ui::RenderingMode::fullColor, appearance_});
  return contentExtent(tree);
}

std::optional<std::string> WindowPainter::help(gfx::Point point) const {
  return host_ ? host_->help(point) : std::nullopt;
}

// Three points wider on each side: a 26 by 26 control at (10, 10) gets a 32 by 32 ring at (7, 7).
gfx::Rect WindowPainter::focusRingFrame(gfx::Rect control) {
  return {control.x - 3, control.y - 3, control.width + 6, control.height + 6};
}

const gfx::Canvas* WindowPainter::paintFocusRing(gfx::Rect control) {
  if (!host_) return nullptr;
  const gfx::Rect at = focusRingFrame(control);
  if (!ring_ || ring_->size() != at.size() || ring_->scale() != scale_)
    ring_ = std::make_unique<gfx::Canvas>(at.size(), scale_);
  else
    ring_->clear();
  gfx::GraphicsContext ctx = ring_->context();
  ctx.setAppearance(appearance_);
  // Two rings, signal inside ink, stand out on paper, on ink and on the sky.
  ctx.stroke(gfx::Path::roundedRect({1, 1, at.width - 2, at.height - 2}, {4, 4}), V3::ink(), 2);
  // The ink line, 2 wide and centred 1 in, covers 0 to 2; this one, 1 wide and centred 2.5 in,
  // covers 2 to 3 and ends at the control's edge.
  ctx.stroke(gfx::Path::roundedRect({2.5, 2.5, at.width - 5, at.height - 5}, {3, 3}), V3::signal(), 1);
  return ring_.get();
}

// A slot that the tree lacks keeps its last place and size.
void WindowPainter::placeSlots() {
  if (auto at = previewSlot(host_->tree(), "now")) {
    now_.origin = {at->x, at->y};
    now_.size = at->size();
  }
  if (auto at = previewSlot(host_->tree(), "cities")) {
    cities_.origin = {at->x, at->y};
    cities_.size = at->size();
  }
}

void WindowPainter::redrawChrome() {
  if (!chromeStale_ && chrome_) return;
  chromeStale_ = false;
  placeSlots();
  if (!chrome_) chrome_ = std::make_unique<gfx::Canvas>(size_, scale_);
  // The desk under the cards is opaque and covers the whole canvas, so no
  // clear is needed.
  gfx::GraphicsContext ctx = chrome_->context();
  ctx.setAppearance(appearance_);
  ui::draw(host_->tree(), ctx);
  ++chromeVersion_;
}

bool WindowPainter::previewsLive() const {
  return (now_.preview && now_.preview->isLive()) || (cities_.preview && cities_.preview->isLive());
}

const gfx::Canvas* WindowPainter::paintChrome(double now) {
  if (!host_) return nullptr;
  if (host_->isAnimating(now)) {
    host_->update(now);
    chromeStale_ = true;
  }
  redrawChrome();
  return chrome_.get();
}

std::vector<WindowPainter::Layer> WindowPainter::paintPreviews(double now) {
  // The layers point at canvases the slots own, so they hold only until a later call replaces a
  // frame of another size or scale.
  std::vector<Layer> layers;
  for (Slot* slot : {&now_, &cities_}) {
    if (!slot->preview) continue;
    const double zoom = slot->zoom();
    const gfx::Size size = slot->size;
    if (!slot->frame || slot->frame->size() != size || slot->frame->scale() != scale_)
      slot->frame = std::make_unique<gfx::Canvas>(size, scale_);
    else
      slot->frame->clear();
    gfx::GraphicsContext ctx = slot->frame->context();
    ctx.setAppearance(appearance_);
    // The preview draws in the widget's own points; the scaling makes it fill the slot, also after
    // a relayout has changed the slot's width.
    ctx.scaleBy(zoom, zoom);
    slot->preview->draw(ctx, {0, 0}, now);
    layers.push_back({slot->frame.get(), {slot->origin.x, slot->origin.y, size.width, size.height}});
  }
  return layers;
}

void WindowPainter::pointerMoved(gfx::Point point, double now) {
  if (!host_) return;
  // Most moves stay on one control, so the cards are redrawn only when the hovered one changes.
  const auto before = host_->hovered();
  host_->pointerMoved(point, now);
  if (host_->hovered() != before) chromeStale_ = true;
}

void WindowPainter::pointerExited(double now) {
  if (!host_) return;
  const auto before = host_->hovered();
  host_->pointerExited(now);
  if (host_->hovered() != before) chromeStale_ = true;
}

void WindowPainter::pointerDown(gfx::Point point, double now) {
  if (host_) host_->pointerDown(point, now);
}

void WindowPainter::pointerUp(gfx::Point point, double now) {
  if (host_ && host_->pointerUp(point, now)) chromeStale_ = true;
}

}  // namespace brisel::app
