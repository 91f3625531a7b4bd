/*
 * Each drawing call appends a DrawOperation to the list target_ points at; drawLayer redirects
 * that pointer while its content runs, so nested layers form a tree.
 */
#include "platform/graphics/recording.hpp"

namespace brisel::gfx {

void RecordingBackend::fill(const Path& path, const Shading& shading, const DrawState& state) {
  // Values fill DrawOperation's members by position, so reordering those members means changing
  // every push_back here.
  target_->push_back({DrawOperation::Kind::fill, path, shading, {}, {}, {}, {}, state, {}});
}

void RecordingBackend::stroke(const Path& path, const Shading& shading, const StrokeStyle& style,
                              const DrawState& state) {
  target_->push_back({DrawOperation::Kind::stroke, path, shading, style, {}, {}, {}, state, {}});
}

void RecordingBackend::drawImage(const Image& image, const Rect& rect, const DrawState& state) {
  target_->push_back({DrawOperation::Kind::image, {}, {}, {}, image, rect, {}, state, {}});
}

void RecordingBackend::drawText(const TextLayout& text, Point origin, const Shading& shading, const DrawState& state) {
  const Rect rect{origin.x, origin.y, text.size().width, text.size().height};
  target_->push_back({DrawOperation::Kind::text, {}, shading, {}, {}, rect, text, state, {}});
}

void RecordingBackend::drawLayer(const DrawState& state, const std::function<void()>& content) {
  target_->push_back({DrawOperation::Kind::layer, {}, {}, {}, {}, {}, {}, state, {}});
  // Nothing is added to the outer list while the layer is open, so the
  // pointer into it stays valid.
  std::vector<DrawOperation>* outer = target_;
  target_ = &outer->back().operations;
  // Restores the outer list even when content throws; otherwise later calls would land in the
  // closed layer.
  struct Restore {
    std::vector<DrawOperation>*& target;
    std::vector<DrawOperation>* outer;
    ~Restore() { target = outer; }
  } restore{target_, outer};
  // content must not clear() this backend, as that destroys the list target_ points at. A stroke
  // drawn here lands in the layer's operations, not beside it.
  content();
}

}  // namespace brisel::gfx
