/*
 * Stretches an image over a rectangle, then gives up the caller's context reference even when the
 * image or rectangle is empty.
 */
#include "platform/graphics/foreign_target.hpp"

#include <cairo.h>

#include "platform/graphics/cairo_support.hpp"

namespace brisel::gfx {

void paintAndRelease(cairo_t* target, const Image& image, Rect at) {
  if (!target) return;
  const int pw = image.pixelWidth(), ph = image.pixelHeight();
  if (pw > 0 && ph > 0 && at.width > 0 && at.height > 0) {
    cairo_translate(target, at.x, at.y);
    // Makes one unit one image pixel: 200 pixels across a width of 100 scale by 0.5.
    cairo_scale(target, at.width / pw, at.height / ph);
    cairo_set_source_surface(target, ImageAccess::surface(image), 0, 0);
    cairo_rectangle(target, 0, 0, pw, ph);
    cairo_fill(target);
  }
  cairo_destroy(target);
}

}  // namespace brisel::gfx
