/*
 * Turns drawing calls into backend calls, passing the current state along with each one and
 * dropping empty paths, images and texts first. Transform and clip changes only edit this
 * context's state, so they affect later calls and not earlier ones. Layers and pictures hand the
 * caller's content a separate context to draw through.
 */
#include "platform/graphics/graphics_context.hpp"

namespace brisel::gfx {

GraphicsContext::GraphicsContext(std::shared_ptr<DrawingBackend> backend) : backend_(std::move(backend)) {}

GraphicsContext::GraphicsContext(std::shared_ptr<DrawingBackend> backend, DrawState state)
    : backend_(std::move(backend)), state_(std::move(state)) {}

void GraphicsContext::fill(const Path& path, const Shading& shading) {
  if (!path.isEmpty()) backend_->fill(path, shading, state_);
}

void GraphicsContext::stroke(const Path& path, const Shading& shading, double lineWidth) {
  // Caps, joins and miter limit keep the StrokeStyle defaults.
  StrokeStyle style;
  style.lineWidth = lineWidth;
  stroke(path, shading, style);
}

void GraphicsContext::stroke(const Path& path, const Shading& shading, const StrokeStyle& style) {
  if (!path.isEmpty()) backend_->stroke(path, shading, style, state_);
}

void GraphicsContext::draw(const Image& image, const Rect& rect) {
  if (!image.isEmpty()) backend_->drawImage(image, rect, state_);
}

void GraphicsContext::draw(const TextLayout& text, Point origin, const Shading& shading) {
  if (!text.isEmpty()) backend_->drawText(text, origin, shading, state_);
}

void GraphicsContext::drawLayer(const std::function<void(GraphicsContext&)>& content) {
  // Written so that a not-a-number opacity also returns; content is then not run at all.
  if (!(state_.opacity > 0)) return;
  backend_->drawLayer(state_, [&] {
    // Opacity, blend mode and clip are left out because the backend applies them when it
    // composites the layer. Copying an opacity of 0.5 here would apply it twice, giving 0.25.
    GraphicsContext layer(backend_);
    layer.state_.transform = state_.transform;
    layer.state_.appearance = state_.appearance;
    content(layer);
  });
}

void GraphicsContext::drawPicture(const std::string& key, Rect bounds,
                                  const std::function<void(GraphicsContext&)>& content) {
  if (!(state_.opacity > 0) || !(bounds.width > 0 && bounds.height > 0)) return;
  if (backend_->drawPicture(key, bounds, state_, content)) return;
  // Clipping a copy keeps the bounds from staying in this context's clip.
  GraphicsContext clipped = *this;
  clipped.clip(Path::rect(bounds));
  content(clipped);
}

void GraphicsContext::translateBy(double x, double y) {
  // The new step goes ahead of the existing transform, so it is measured in current user units:
  // after scaleBy(2, 2), moving by 10 shifts drawing by 20 in base space.
  state_.transform = AffineTransform::translation(x, y).then(state_.transform);
}

void GraphicsContext::rotate(double radians) {
  state_.transform = AffineTransform::rotation(radians).then(state_.transform);
}

void GraphicsContext::scaleBy(double x, double y) {
  state_.transform = AffineTransform::scale(x, y).then(state_.transform);
}

void GraphicsContext::clip(const Path& path) {
  // The list may be shared with copies of this context, so it is duplicated and extended, never
  // changed in place.
  auto clips =
      state_.clip ? std::make_shared<std::vector<ClipPath>>(*state_.clip) : std::make_shared<std::vector<ClipPath>>();
  // Storing the transform fixes this path where it is now, whatever transform changes follow.
  clips->push_back({path, state_.transform});
  state_.clip = std::move(clips);
}

}  // namespace brisel::gfx
