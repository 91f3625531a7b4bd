#include "platform/graphics/render.hpp"

#include <cairo-svg.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/graphics/cairo_drawing.hpp"
#include "platform/graphics/cairo_support.hpp"

namespace brisel::gfx {

struct Canvas::Target {
  CairoSurface surface;
  CairoContext cr;
};

Canvas::Canvas(Size size, double scale) : size_(size), scale_(scale) {
  const double pw = std::ceil(size.width * scale), ph = std::ceil(size.height * scale);
  if (!(size.width > 0 && size.height > 0 && scale > 0 && std::isfinite(pw) && std::isfinite(ph)))
    throw std::runtime_error("cannot make a canvas of that size");
  if (!(pw <= maxCanvasSide && ph <= maxCanvasSide && pw * ph <= maxCanvasPixels)) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "a canvas of %.0f by %.0f pixels is too large: at most %d pixels a side and %.0f in all", pw, ph,
                  maxCanvasSide, maxCanvasPixels);
    throw std::runtime_error(text);
  }
  CairoSurface surface = makeImageSurface(static_cast<int>(pw), static_cast<int>(ph));
  if (!surface) throw std::runtime_error("out of memory for a canvas of that size");
  CairoContext cr(cairo_create(surface.get()));
  cairo_scale(cr.get(), scale, scale);
  target_ = std::make_unique<Target>(Target{std::move(surface), std::move(cr)});
}

Canvas::~Canvas() = default;

GraphicsContext Canvas::context() { return GraphicsContext(std::make_shared<CairoBackend>(target_->cr.get())); }

void Canvas::clear() {
  cairo_t* cr = target_->cr.get();
  CairoSavedState saved(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
}

Image Canvas::image() const { return ImageAccess::copy(target_->surface.get(), scale_); }

Image Canvas::intoImage() && {
  target_->cr.reset();
  cairo_surface_flush(target_->surface.get());
  Image image = ImageAccess::adopt(std::move(target_->surface), scale_);
  target_.reset();
  return image;
}

Canvas::Pixels Canvas::pixels() const {
  cairo_surface_t* surface = target_->surface.get();
  cairo_surface_flush(surface);
  return {cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
          cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface)};
}

void Canvas::writePNG(const std::string& path) const { writeSurfacePNG(target_->surface.get(), path); }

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
  return std::move(canvas).intoImage();
}

void renderSVG(Size size, const DrawingFunction& draw, const std::string& path) {
  CairoSurface surface(cairo_svg_surface_create(path.c_str(), size.width, size.height));
  {
    CairoContext cr(cairo_create(surface.get()));
    GraphicsContext ctx(std::make_shared<CairoBackend>(cr.get()));
    draw(ctx, size);
  }
  cairo_surface_finish(surface.get());
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + path);
}

}  // namespace brisel::gfx
