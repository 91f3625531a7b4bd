// The 2-D drawing context that views and the sky scene draw through. It is a
// value: a copy carries its own opacity, blend mode, transform, clip and
// appearance, and drawing through a copy never changes the original.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/color.hpp"
#include "platform/graphics/geometry.hpp"
#include "platform/graphics/image.hpp"
#include "platform/graphics/path.hpp"
#include "platform/graphics/shading.hpp"
#include "platform/graphics/text_layout.hpp"

namespace brisel::gfx {

// How drawn colour meets what is already there: `destinationOut` erases
// where it draws, `destinationIn` keeps what is there only where it draws
// and clears the rest of the clip, `sourceAtop` draws only over what is
// there, `saturation` keeps the hue and luminosity below and takes the
// saturation drawn, `multiply` and `darken` multiply the colours or keep
// the darker one.
enum class BlendMode {
  normal,
  screen,
  plusLighter,
  destinationOut,
  destinationIn,
  sourceAtop,
  saturation,
  multiply,
  darken
};
enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

struct StrokeStyle {
  double lineWidth = 1;
  LineCap lineCap = LineCap::butt;
  LineJoin lineJoin = LineJoin::miter;
  double miterLimit = 10;
  bool operator==(const StrokeStyle&) const = default;
};

// A clip region: paths, each under the transform in effect when it was added,
// intersected.
struct ClipPath {
  Path path;
  AffineTransform transform;
};

// Everything a drawing operation needs besides its own arguments.
struct DrawState {
  AffineTransform transform;  // user space to the context's base space
  double opacity = 1;
  BlendMode blendMode = BlendMode::normal;
  Appearance appearance = Appearance::light;
  std::shared_ptr<const std::vector<ClipPath>> clip;  // null: unclipped
};

class GraphicsContext;

// Where drawing ends up: a Cairo surface, or a recording for tests.
class DrawingBackend {
 public:
  virtual ~DrawingBackend() = default;
  virtual void fill(const Path& path, const Shading& shading, const DrawState& state) = 0;
  virtual void stroke(const Path& path, const Shading& shading, const StrokeStyle& style, const DrawState& state) = 0;
  virtual void drawImage(const Image& image, const Rect& rect, const DrawState& state) = 0;
  // `origin` is the layout's top-left corner.
  virtual void drawText(const TextLayout& text, Point origin, const Shading& shading, const DrawState& state) = 0;
  // Runs `content` (which draws through this backend) into a transparent
  // layer, then composites the layer under `state`.
  virtual void drawLayer(const DrawState& state, const std::function<void()>& content) = 0;
  // Shows what `content` draws within `bounds` (user space of `state`) from
  // a picture kept under `key`, made on first use; false, with nothing
  // drawn, when this backend keeps no pictures or not under this state.
  virtual bool drawPicture(const std::string& /*key*/, const Rect& /*bounds*/, const DrawState& /*state*/,
                           const std::function<void(GraphicsContext&)>& /*content*/) {
    return false;
  }
};

class GraphicsContext {
 public:
  explicit GraphicsContext(std::shared_ptr<DrawingBackend> backend);
  // A context that starts in `state`.
  GraphicsContext(std::shared_ptr<DrawingBackend> backend, DrawState state);

  // Fills with the non-zero winding rule, antialiased.
  void fill(const Path& path, const Shading& shading);
  void stroke(const Path& path, const Shading& shading, double lineWidth);
  void stroke(const Path& path, const Shading& shading, const StrokeStyle& style);
  // The image scaled to fill `rect`.
  void draw(const Image& image, const Rect& rect);
  // The text with its top-left corner at `origin`, painted with `shading`.
  void draw(const TextLayout& text, Point origin, const Shading& shading);
  // Draws `content` into a new transparent layer and composites the layer
  // with this context's opacity, blend mode and clip, as one picture: what
  // overlaps inside the layer blends there first. The layer's context
  // starts with this one's transform and appearance, opacity 1, the normal
  // blend mode and no clip of its own.
  void drawLayer(const std::function<void(GraphicsContext&)>& content);
  // Draws `content` through this context, clipped to `bounds`. A backend
  // that rasterises may keep the pixels as a picture and composite that
  // picture whenever the same `key` is drawn again at the same scale, pixel
  // phase, opacity and appearance, with the normal blend mode. So `key` must
  // name everything `content` draws relative to the bounds' origin.
  void drawPicture(const std::string& key, Rect bounds, const std::function<void(GraphicsContext&)>& content);

  void translateBy(double x, double y);
  void rotate(double radians);
  void scaleBy(double x, double y);
  // Intersects the clip with `path` (non-zero rule) under the current transform.
  void clip(const Path& path);

  // Replaces the opacity; everything drawn afterwards has its alpha multiplied by it.
  void setOpacity(double opacity) { state_.opacity = opacity; }
  double opacity() const { return state_.opacity; }
  void setBlendMode(BlendMode mode) { state_.blendMode = mode; }
  BlendMode blendMode() const { return state_.blendMode; }
  // The appearance dynamic colours resolve for.
  void setAppearance(Appearance appearance) { state_.appearance = appearance; }
  Appearance appearance() const { return state_.appearance; }
  const AffineTransform& transform() const { return state_.transform; }
  const DrawState& state() const { return state_; }

 private:
  std::shared_ptr<DrawingBackend> backend_;
  DrawState state_;
};

}  // namespace brisel::gfx
