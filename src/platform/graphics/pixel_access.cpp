#include "platform/graphics/pixel_access.hpp"

#include <utility>

#include "platform/graphics/cairo_support.hpp"

namespace brisel::gfx {

namespace {
// The pixels of an ARGB32 image surface after Cairo has finished drawing
// into them; empty for anything else.
PixelView viewOf(cairo_surface_t* surface) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
    return {};
  cairo_surface_flush(surface);
  std::uint8_t* data = cairo_image_surface_get_data(surface);
  if (!data) return {};
  return {data, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
          cairo_image_surface_get_stride(surface)};
}
}  // namespace

ReadPixels::ReadPixels(const Image& image) {
  const PixelView v = viewOf(ImageAccess::surface(image));
  view_ = {v.data, v.width, v.height, v.stride};
}

WritePixels::WritePixels(Image& image) : image_(image), view_(viewOf(ImageAccess::surface(image))) {}

WritePixels::~WritePixels() {
  // Cairo keeps no copy of what it believes the pixels hold, but it must be
  // told they changed before it draws them again.
  if (view_) cairo_surface_mark_dirty(ImageAccess::surface(image_));
}

struct PixelCanvas::Surface {
  CairoSurface surface;
};

PixelCanvas::PixelCanvas(int width, int height) {
  if (width <= 0 || height <= 0) return;
  CairoSurface surface = makeImageSurface(width, height);
  if (!surface) return;
  view_ = viewOf(surface.get());
  if (view_) surface_ = std::make_unique<Surface>(Surface{std::move(surface)});
}

PixelCanvas::~PixelCanvas() = default;

Image PixelCanvas::takeImage(double scale) {
  if (!surface_) return {};
  cairo_surface_mark_dirty(surface_->surface.get());
  view_ = {};
  Image image = ImageAccess::adopt(std::move(surface_->surface), scale);
  surface_.reset();
  return image;
}

}  // namespace brisel::gfx
