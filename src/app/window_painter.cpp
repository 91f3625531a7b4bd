/*
 * Turns the window state into two kinds of canvases: the cards, and one frame for each preview.
 * update() rebuilds the previews if needed and shows a new tree in the host, and the paint calls
 * then draw what is due. Whatever alters the cards' look sets chromeStale_, which redrawChrome()
 * clears as it draws. setSize() must come before the first update(), because the host is made
 * there from a size above zero.
 */
#include "app/window_painter.hpp"

#include "app/window_view.hpp"
#include "views/cities_widget_view.hpp"
#include "views/now_widget_view.hpp"

namespace brisel::app {

bool WindowPainter::setSize(gfx::Size size, double scale) {
  if (size.width == size_.width && size.height == size_.height && scale == scale_) return false;
  size_ = size;
  scale_ = scale;
  // The canvas has the old size and scale; redrawChrome() makes a new one when it finds none.
  chrome_.reset();
  if (host_) {
    host_->setBounds({0, 0, size.width, size.height});
    chromeStale_ = true;
  }
  return true;
}

void WindowPainter::setAppearance(gfx::Appearance appearance) {
  if (appearance == appearance_) return;
  appearance_ = appearance;
  if (host_) {
    host_->setEnvironment({ui::WidgetFamily::systemLarge, ui::RenderingMode::fullColor, appearance_});
    chromeStale_ = true;
  }
}

void WindowPainter::rebuildPreviews(const WindowState& state) {
  // Entries are compared by their version number, which goes up with each delivery, and not by
  // their contents.
  const Built wanted{state.entryVersion, state.snapshot.unit, state.nowFamily, appearance_, scale_};
  if (built_ && built_->entryVersion == wanted.entryVersion && built_->unit == wanted.unit &&
      built_->family == wanted.family && built_->appearance == wanted.appearance && built_->scale == wanted.scale)
    return;
  // Recorded even when there is no entry yet: the first delivery raises entryVersion from 0 to 1
  // and so brings the next rebuild.
  built_ = wanted;
  now_.preview.reset();
  cities_.preview.reset();
  auto now = state.nowEntry();
  auto cities = state.citiesEntry();
  if (!now || !cities) return;
  // The same views the widget host renders, in the host's environment.
  now_.preview = std::make_unique<LivePreview>(
      NowWidgetView::make(*now), ui::Environment{state.nowFamily, ui::RenderingMode::fullColor, appearance_}, scale_);
  cities_.preview = std::make_unique<LivePreview>(
      CitiesWidgetView::make(*cities, std::nullopt, true),
      ui::Environment{citiesPreviewFamily, ui::RenderingMode::fullColor, appearance_}, scale_);
}

void WindowPainter::update(const WindowState& state, double now) {
  if (!(size_.width > 0 && size_.height > 0)) return;
  rebuildPreviews(state);
  if (!host_)
    host_.emplace(gfx::Rect{0, 0, size_.width, size_.height},
                  ui::Environment{ui::WidgetFamily::systemLarge, ui::RenderingMode::fullColor, appearance_});
  // The host is made once and keeps its place across updates; setSize() and setAppearance() pass
  // later changes on to it.
  host_->show(windowContent(state, dispatch_), now);
  chromeStale_ = true;
}

void WindowPainter::placeSlots() {
  // A slot missing from the tree leaves the origin where it was.
  if (auto at = previewSlot(host_->tree(), "now")) now_.origin = {at->x, at->y};
  if (auto at = previewSlot(host_->tree(), "cities")) cities_.origin = {at->x, at->y};
}

void WindowPainter::redrawChrome() {
  if (!chromeStale_ && chrome_) return;
  chromeStale_ = false;
  // Origins are taken from the same tree that is drawn below, so the previews lie where these
  // cards show their slots.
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
  // An animation step lays the cards out again, so it must come before the drawing and mark them
  // stale.
  if (host_->isAnimating(now)) {
    host_->update(now);
    chromeStale_ = true;
  }
  redrawChrome();
  return chrome_.get();
}

// Uses the origins of the last card drawing, so paintChrome() goes first in a frame. The layers
// point at canvases the slots own; a later call clears or replaces them, so they are to be used
// before then.
std::vector<WindowPainter::Layer> WindowPainter::paintPreviews(double now) {
  std::vector<Layer> layers;
  for (Slot* slot : {&now_, &cities_}) {
    if (!slot->preview) continue;
    const gfx::Size size = slot->preview->size();
    // A canvas is kept while size and scale match, and is then cleared so that the last frame does
    // not show through.
    if (!slot->frame || slot->frame->size() != size || slot->frame->scale() != scale_)
      slot->frame = std::make_unique<gfx::Canvas>(size, scale_);
    else
      slot->frame->clear();
    gfx::GraphicsContext ctx = slot->frame->context();
    ctx.setAppearance(appearance_);
    slot->preview->draw(ctx, {0, 0}, now);
    layers.push_back({slot->frame.get(), {slot->origin.x, slot->origin.y, size.width, size.height}});
  }
  return layers;
}

void WindowPainter::pointerMoved(gfx::Point point, double now) {
  if (!host_) return;
  // A copy, so that it still holds the old value after the host has moved on; moves within the
  // same control cause no redraw.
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
  // Redraws when the host reports that the release did something.
  if (host_ && host_->pointerUp(point, now)) chromeStale_ = true;
}

}  // namespace brisel::app
