#include "platform/graphics/image.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/gradient_raster.hpp"

namespace brisel::gfx {

struct Image::Storage {
  cairo_surface_t* surface;

  explicit Storage(cairo_surface_t* s) : surface(s) {}
  ~Storage() { cairo_surface_destroy(surface); }
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;
};

Image::Image(cairo_surface_t* surface, double scale) : scale_(scale > 0 ? scale : 1) {
  if (surface) storage_ = std::make_shared<const Storage>(surface);
}

int Image::pixelWidth() const { return storage_ ? cairo_image_surface_get_width(storage_->surface) : 0; }
int Image::pixelHeight() const { return storage_ ? cairo_image_surface_get_height(storage_->surface) : 0; }
cairo_surface_t* Image::cairoSurface() const { return storage_ ? storage_->surface : nullptr; }

std::vector<std::uint8_t> Image::rgbaBytes() const {
  std::vector<std::uint8_t> out;
  if (!storage_) return out;
  cairo_surface_t* s = storage_->surface;
  cairo_surface_flush(s);
  const int w = pixelWidth(), h = pixelHeight(), stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  out.reserve(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = row[x];  // native-endian premultiplied ARGB
      out.push_back(static_cast<std::uint8_t>(p >> 16));
      out.push_back(static_cast<std::uint8_t>(p >> 8));
      out.push_back(static_cast<std::uint8_t>(p));
      out.push_back(static_cast<std::uint8_t>(p >> 24));
    }
  }
  return out;
}

BitmapContext::BitmapContext(int pixelWidth, int pixelHeight) {
  if (pixelWidth <= 0 || pixelHeight <= 0) return;
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return;
  cr_ = cairo_create(surface_);
}

BitmapContext::~BitmapContext() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

bool BitmapContext::isValid() const { return cr_ && cairo_status(cr_) == CAIRO_STATUS_SUCCESS; }

void BitmapContext::translateBy(double x, double y) {
  if (isValid()) cairo_translate(cr_, x, y);
}

void BitmapContext::scaleBy(double x, double y) {
  // A singular matrix would put the context into a permanent error state.
  if (isValid() && x != 0 && y != 0) cairo_scale(cr_, x, y);
}

void BitmapContext::saveGState() {
  if (isValid()) cairo_save(cr_);
}

void BitmapContext::restoreGState() {
  if (isValid()) cairo_restore(cr_);
}

void BitmapContext::drawRadialGradient(const std::vector<RGBA>& colors, const std::vector<double>& locations,
                                       Point center, double startRadius, double endRadius) {
  if (!isValid() || !(endRadius > startRadius) || !std::isfinite(endRadius)) return;
  cairo_matrix_t toDevice;
  cairo_get_matrix(cr_, &toDevice);
  cairo_matrix_t toUser = toDevice;
  if (cairo_matrix_invert(&toUser) != CAIRO_STATUS_SUCCESS) return;
  // Nothing lies beyond the end circle, so only its bounding box is visited.
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (double sx : {-1.0, 1.0}) {
    for (double sy : {-1.0, 1.0}) {
      double x = center.x + sx * endRadius, y = center.y + sy * endRadius;
      cairo_matrix_transform_point(&toDevice, &x, &y);
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  const int width = cairo_image_surface_get_width(surface_), height = cairo_image_surface_get_height(surface_);
  const int px0 = static_cast<int>(std::clamp(std::floor(x0), 0.0, double(width)));
  const int px1 = static_cast<int>(std::clamp(std::ceil(x1), 0.0, double(width)));
  const int py0 = static_cast<int>(std::clamp(std::floor(y0), 0.0, double(height)));
  const int py1 = static_cast<int>(std::clamp(std::ceil(y1), 0.0, double(height)));
  if (px0 >= px1 || py0 >= py1) return;
  const GradientTable table(colors, locations, 1);
  cairo_surface_flush(surface_);
  rasterize(cairo_image_surface_get_data(surface_), cairo_image_surface_get_stride(surface_), px0, py0, px1, py1,
            {toUser.xx, toUser.yx, toUser.xy, toUser.yy, toUser.x0, toUser.y0},
            {center.x, center.y, startRadius, endRadius, &table}, GradientWrite::over);
  cairo_surface_mark_dirty(surface_);
}

Image BitmapContext::makeImage(double scale) {
  if (!surface_ || cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return {};
  // A copy, so that drawing on afterwards never changes the image.
  cairo_surface_flush(surface_);
  return Image::copying(surface_, scale);
}

Image Image::copying(cairo_surface_t* surface, double scale) {
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(copy);
    return {};
  }
  cairo_t* cr = cairo_create(copy);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(copy);
  return Image(copy, scale);
}

}  // namespace brisel::gfx
