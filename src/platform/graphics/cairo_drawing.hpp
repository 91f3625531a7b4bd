// The drawing backend on Cairo. Internal to the graphics layer: nothing
// outside it includes cairo.h.
#pragma once

#include <cairo.h>

#include "platform/graphics/graphics_context.hpp"

namespace brisel::gfx {

class CairoBackend final : public DrawingBackend {
 public:
  explicit CairoBackend(cairo_t* cr);
  ~CairoBackend() override;
  CairoBackend(const CairoBackend&) = delete;
  CairoBackend& operator=(const CairoBackend&) = delete;

  void fill(const Path& path, const Shading& shading, const DrawState& state) override;
  void stroke(const Path& path, const Shading& shading, const StrokeStyle& style, const DrawState& state) override;
  void drawImage(const Image& image, const Rect& rect, const DrawState& state) override;

 private:
  // Saves the Cairo state and applies clip, transform and blend mode; false
  // (with nothing saved) when the transform collapses everything.
  bool begin(const DrawState& state);
  void end();
  // Whether a clip removes nothing because it covers the whole target.
  bool coversTarget(const ClipPath& clip) const;
  void setMatrix(const AffineTransform& t);
  void setSource(const Shading& shading, const DrawState& state);
  // Sets a concentric radial gradient as a pixel-aligned image of just the
  // part of the device the current path can touch; false when it cannot
  // (another kind of target or gradient), and true with nothing to draw
  // when `empty` is set.
  // Appends the outlines of a stroke of separate straight segments for a
  // fill; false (with nothing appended) for any other path or transform.
  bool fillSegmentOutlines(const Path& path, const StrokeStyle& style);
  bool setConcentricSource(const Shading& shading, const DrawState& state, bool& empty);

  cairo_t* cr_;
  cairo_matrix_t base_;
};

// Appends `path` to the current Cairo path in the current user space.
void appendPath(cairo_t* cr, const Path& path);

}  // namespace brisel::gfx
