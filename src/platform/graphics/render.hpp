// Rendering drawings off screen: an image surface in pixels with a context
// in points, and PNG output.
#pragma once

#include <functional>
#include <string>

#include "platform/graphics/graphics_context.hpp"

namespace brisel::gfx {

using DrawingFunction = std::function<void(GraphicsContext&, Size)>;

// A transparent raster of size × scale pixels (rounded up) whose context
// draws in points. Throws std::runtime_error when the surface cannot be made
// (zero, negative, non-finite or too large sizes).
class Canvas {
 public:
  Canvas(Size size, double scale);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  Size size() const { return size_; }
  double scale() const { return scale_; }
  GraphicsContext context();
  // The underlying Cairo context in points, for text and other drawing the
  // graphics layer does not offer.
  cairo_t* cairo() { return cr_; }
  Image image() const;
  // Throws std::runtime_error when the file cannot be written.
  void writePNG(const std::string& path) const;

 private:
  Size size_;
  double scale_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

// Draws `draw` on a canvas of `size` points at `scale` and writes it as PNG.
void renderPNG(Size size, double scale, const DrawingFunction& draw, const std::string& path);
// The same, kept in memory.
Image renderImage(Size size, double scale, const DrawingFunction& draw);

}  // namespace brisel::gfx
