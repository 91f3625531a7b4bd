#include "app/window_painter.hpp"

#include "app/window_view.hpp"
#include "views/cities_widget_view.hpp"
#include "views/now_widget_view.hpp"

namespace brisel::app {

void WindowPainter::setSize(gfx::Size size, double scale) {
  if (size.width == size_.width && size.height == size_.height && scale == scale_) return;
  size_ = size;
  scale_ = scale;
  frame_.reset();
  tree_.reset();
}

void WindowPainter::setAppearance(gfx::Appearance appearance) {
  if (appearance == appearance_) return;
  appearance_ = appearance;
  tree_.reset();
}

void WindowPainter::rebuildPreviews(const WindowState& state) {
  const Built wanted{state.entryVersion, state.snapshot.unit, state.nowFamily, appearance_, scale_};
  if (built_ && built_->entryVersion == wanted.entryVersion && built_->unit == wanted.unit &&
      built_->family == wanted.family && built_->appearance == wanted.appearance && built_->scale == wanted.scale)
    return;
  built_ = wanted;
  now_.preview.reset();
  cities_.preview.reset();
  auto now = state.nowEntry();
  auto cities = state.citiesEntry();
  if (!now || !cities) return;
  // The same views the widget host renders, in the host's environment.
  now_.preview = std::make_unique<LivePreview>(NowWidgetView::make(*now),
                                               ui::Environment{state.nowFamily, ui::RenderingMode::fullColor,
                                                               appearance_},
                                               scale_);
  cities_.preview = std::make_unique<LivePreview>(CitiesWidgetView::make(*cities, std::nullopt, true),
                                                  ui::Environment{citiesPreviewFamily,
                                                                  ui::RenderingMode::fullColor, appearance_},
                                                  scale_);
}

void WindowPainter::update(const WindowState& state) {
  if (!(size_.width > 0 && size_.height > 0)) return;
  rebuildPreviews(state);
  ui::Environment environment{ui::WidgetFamily::systemLarge, ui::RenderingMode::fullColor, appearance_};
  tree_ = ui::layout(windowContent(state), {0, 0, size_.width, size_.height}, environment);
  if (auto at = previewSlot(*tree_, "now")) now_.origin = {at->x, at->y};
  if (auto at = previewSlot(*tree_, "cities")) cities_.origin = {at->x, at->y};
  chrome_ = gfx::renderImage(size_, scale_, [&](gfx::GraphicsContext& ctx, gfx::Size) {
    ctx.setAppearance(appearance_);
    ui::draw(*tree_, ctx);
  });
}

bool WindowPainter::isLive() const {
  return (now_.preview && now_.preview->isLive()) || (cities_.preview && cities_.preview->isLive());
}

const gfx::Canvas* WindowPainter::paint(double t) {
  if (!tree_) return nullptr;
  if (!frame_) frame_ = std::make_unique<gfx::Canvas>(size_, scale_);
  gfx::GraphicsContext ctx = frame_->context();
  ctx.setAppearance(appearance_);
  // The chrome is opaque and covers the whole frame, so no clear is needed.
  ctx.draw(chrome_, {0, 0, chrome_.size().width, chrome_.size().height});
  for (const Slot* slot : {&now_, &cities_})
    if (slot->preview) slot->preview->draw(ctx, slot->origin, t);
  return frame_.get();
}

std::optional<std::string> WindowPainter::actionAt(gfx::Point point) const {
  if (!tree_) return std::nullopt;
  return app::actionAt(*tree_, point);
}

}  // namespace brisel::app
