// The drawing backend on Cairo. Internal to the graphics layer: nothing
// outside it includes cairo.h.
#pragma once

#include <cairo.h>

#include <optional>

#include "platform/graphics/cairo_support.hpp"
#include "platform/graphics/graphics_context.hpp"

namespace brisel::gfx {

// Draws into `cr` (holding a reference to it), taking its current transform
// as the base and leaving its state as it found it.
class CairoBackend final : public DrawingBackend {
 public:
  explicit CairoBackend(cairo_t* cr);

  void fill(const Path& path, const Shading& shading, const DrawState& state) override;
  void stroke(const Path& path, const Shading& shading, const StrokeStyle& style, const DrawState& state) override;
  void drawImage(const Image& image, const Rect& rect, const DrawState& state) override;
  void drawText(const TextLayout& text, Point origin, const Shading& shading, const DrawState& state) override;
  void drawLayer(const DrawState& state, const std::function<void()>& content) override;
  // Keeps pictures for image targets under upright transforms and the
  // normal blend mode, up to a small size.
  bool drawPicture(const std::string& key, const Rect& bounds, const DrawState& state,
                   const std::function<void(GraphicsContext&)>& content) override;

 private:
  // Whether anything drawn under `state` can show: false for no opacity and
  // for transforms that collapse everything.
  bool drawable(const DrawState& state) const;
  // Applies clip, transform and blend mode, inside a saved state. `reach`,
  // when known, is a box in the user space of `state` that holds all the
  // operation can touch; clips that hold it whole are left out.
  void apply(const DrawState& state, const std::optional<Rect>& reach = std::nullopt);
  // Whether a clip removes nothing because it covers the whole target.
  bool coversTarget(const ClipPath& clip) const;
  // Whether a clip removes nothing from an operation that reaches no
  // further than `reach` (in the user space of `state`).
  bool holds(const ClipPath& clip, const DrawState& state, const Rect& reach) const;
  void setMatrix(const AffineTransform& t);
  void setSource(const Shading& shading, const DrawState& state);
  // Fills the current path with a linear or concentric radial gradient
  // computed straight into pixels, band by band over just the part of the
  // device the path can touch; false (nothing drawn) when it cannot
  // (another kind of target or gradient).
  bool fillComputedGradient(const Shading& shading, const DrawState& state);
  // Appends the outlines of a stroke of separate straight segments for a
  // fill; false (with nothing appended) for any other path or transform.
  bool fillSegmentOutlines(const Path& path, const StrokeStyle& style);

  cairo_t* cr() const { return cr_.get(); }

  CairoContext cr_;
  cairo_matrix_t base_;
};

// Appends `path` to the current Cairo path in the current user space.
void appendPath(cairo_t* cr, const Path& path);

}  // namespace brisel::gfx
