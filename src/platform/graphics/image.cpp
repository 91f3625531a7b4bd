#include "platform/graphics/image.hpp"

#include <cairo.h>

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
  if (!isValid() || endRadius <= 0) return;
  cairo_pattern_t* pattern = cairo_pattern_create_radial(center.x, center.y, startRadius, center.x, center.y, endRadius);
  for (std::size_t i = 0; i < colors.size() && i < locations.size(); ++i)
    cairo_pattern_add_color_stop_rgba(pattern, locations[i], colors[i].red, colors[i].green, colors[i].blue,
                                      colors[i].alpha);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
  cairo_set_source(cr_, pattern);
  // Nothing lies beyond the end circle, so its bounding square is all that
  // needs rasterising.
  cairo_rectangle(cr_, center.x - endRadius, center.y - endRadius, 2 * endRadius, 2 * endRadius);
  cairo_fill(cr_);
  cairo_pattern_destroy(pattern);
}

Image BitmapContext::makeImage(double scale) {
  if (!surface_ || cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return {};
  // A copy, so that drawing on afterwards never changes the image.
  cairo_surface_flush(surface_);
  const int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(copy);
    return {};
  }
  cairo_t* cr = cairo_create(copy);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface_, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(copy);
  return Image(copy, scale);
}

}  // namespace brisel::gfx
