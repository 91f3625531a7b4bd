#include "platform/graphics/recording.hpp"

namespace brisel::gfx {

void RecordingBackend::fill(const Path& path, const Shading& shading, const DrawState& state) {
  operations_.push_back({DrawOperation::Kind::fill, path, shading, {}, {}, {}, state});
}

void RecordingBackend::stroke(const Path& path, const Shading& shading, const StrokeStyle& style,
                              const DrawState& state) {
  operations_.push_back({DrawOperation::Kind::stroke, path, shading, style, {}, {}, state});
}

void RecordingBackend::drawImage(const Image& image, const Rect& rect, const DrawState& state) {
  operations_.push_back({DrawOperation::Kind::image, {}, {}, {}, image, rect, state});
}

}  // namespace brisel::gfx
