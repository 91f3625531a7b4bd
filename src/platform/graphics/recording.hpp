// A drawing backend that keeps every operation instead of rasterising it, so
// tests can check what was drawn, in which order and under which state.
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/graphics_context.hpp"

namespace brisel::gfx {

struct DrawOperation {
  enum class Kind { fill, stroke, image };
  Kind kind;
  Path path;             // fill and stroke
  Shading shading;       // fill and stroke
  StrokeStyle style;     // stroke
  Image image;           // image
  Rect rect;             // image
  DrawState state;
};

class RecordingBackend final : public DrawingBackend {
 public:
  void fill(const Path& path, const Shading& shading, const DrawState& state) override;
  void stroke(const Path& path, const Shading& shading, const StrokeStyle& style, const DrawState& state) override;
  void drawImage(const Image& image, const Rect& rect, const DrawState& state) override;

  const std::vector<DrawOperation>& operations() const { return operations_; }
  void clear() { operations_.clear(); }

 private:
  std::vector<DrawOperation> operations_;
};

// A context drawing into a fresh recording, and that recording.
struct Recording {
  std::shared_ptr<RecordingBackend> backend = std::make_shared<RecordingBackend>();
  GraphicsContext context{backend};
  const std::vector<DrawOperation>& operations() const { return backend->operations(); }
};

}  // namespace brisel::gfx
