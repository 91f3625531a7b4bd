// A drawing backend that keeps every operation instead of rasterising it, so
// tests can check what was drawn, in which order and under which state.
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/graphics_context.hpp"

namespace brisel::gfx {

struct DrawOperation {
  enum class Kind { fill, stroke, image, text, layer };
  Kind kind;
  Path path;                              // fill and stroke
  Shading shading;                        // fill, stroke and text
  StrokeStyle style;                      // stroke
  Image image;                            // image
  Rect rect;                              // image: where it goes; text: the origin and the layout's size
  TextLayout text;                        // text
  DrawState state;                        // layer: the state the layer is composited under
  std::vector<DrawOperation> operations;  // layer: what was drawn into it
};

class RecordingBackend final : public DrawingBackend {
 public:
  void fill(const Path& path, const Shading& shading, const DrawState& state) override;
  void stroke(const Path& path, const Shading& shading, const StrokeStyle& style, const DrawState& state) override;
  void drawImage(const Image& image, const Rect& rect, const DrawState& state) override;
  void drawText(const TextLayout& text, Point origin, const Shading& shading, const DrawState& state) override;
  void drawLayer(const DrawState& state, const std::function<void()>& content) override;

  const std::vector<DrawOperation>& operations() const { return operations_; }
  void clear() { operations_.clear(); }

 private:
  std::vector<DrawOperation> operations_;
  std::vector<DrawOperation>* target_ = &operations_;  // the innermost open layer's list
};

// A context drawing into a fresh recording, and that recording.
struct Recording {
  std::shared_ptr<RecordingBackend> backend = std::make_shared<RecordingBackend>();
  GraphicsContext context{backend};
  const std::vector<DrawOperation>& operations() const { return backend->operations(); }
};

}  // namespace brisel::gfx
