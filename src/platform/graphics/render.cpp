#include "platform/graphics/render.hpp"

#include <cairo.h>

#include <cmath>
#include <stdexcept>

namespace brisel::gfx {

namespace {
constexpr double maxPixels = 32767;  // Cairo's limit on either side
}

Canvas::Canvas(Size size, double scale) : size_(size), scale_(scale) {
  const double pw = std::ceil(size.width * scale), ph = std::ceil(size.height * scale);
  if (!(size.width > 0 && size.height > 0 && scale > 0) || !(pw <= maxPixels && ph <= maxPixels))
    throw std::runtime_error("cannot make a canvas of that size");
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(pw), static_cast<int>(ph));
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface_);
    throw std::runtime_error("out of memory for a canvas of that size");
  }
  cr_ = cairo_create(surface_);
  cairo_scale(cr_, scale, scale);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

GraphicsContext Canvas::context() { return GraphicsContext(cr_); }

Image Canvas::image() const {
  cairo_surface_flush(surface_);
  return Image::copying(surface_, scale_);
}

void Canvas::writePNG(const std::string& path) const {
  cairo_surface_flush(surface_);
  const cairo_status_t status = cairo_surface_write_to_png(surface_, path.c_str());
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + path + ": " + cairo_status_to_string(status));
}

void renderPNG(Size size, double scale, const DrawingFunction& draw, const std::string& path) {
  Canvas canvas(size, scale);
  GraphicsContext ctx = canvas.context();
  draw(ctx, size);
  canvas.writePNG(path);
}

Image renderImage(Size size, double scale, const DrawingFunction& draw) {
  Canvas canvas(size, scale);
  GraphicsContext ctx = canvas.context();
  draw(ctx, size);
  return canvas.image();
}

}  // namespace brisel::gfx
