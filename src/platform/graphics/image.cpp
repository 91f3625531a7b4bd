/*
 * Holds pictures in Cairo image surfaces and converts them to and from plain byte arrays. Surfaces
 * become images through ImageAccess::adopt, whether filled row by row from bytes or copied out of
 * a BitmapContext, and copies of an image then share one surface. Code that reads pixel memory
 * directly flushes the surface first, and code that writes it also marks it dirty afterwards, so
 * that Cairo and the memory agree.
 */
#include "platform/graphics/image.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/graphics/cairo_support.hpp"
#include "platform/graphics/gradient_raster.hpp"

namespace brisel::gfx {

// Cairo reports failure through an error surface rather than a null pointer, so the status is
// turned into null here and callers need only test the pointer. A new surface starts fully
// transparent.
CairoSurface makeImageSurface(int pixelWidth, int pixelHeight) {
  CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return surface;
}

struct Image::Storage {
  CairoSurface surface;
};

// The pointer is borrowed: the image still owns the surface, so a caller that needs it longer must
// keep the image or take its own reference.
cairo_surface_t* ImageAccess::surface(const Image& image) {
  return image.storage_ ? image.storage_->surface.get() : nullptr;
}

Image ImageAccess::adopt(CairoSurface surface, double scale) {
  Image image;
  // Image::size divides by the scale, so zero, negative and not-a-number values become 1.
  image.scale_ = scale > 0 ? scale : 1;
  // A null surface yields an empty image.
  if (surface) image.storage_ = std::make_shared<const Image::Storage>(Image::Storage{std::move(surface)});
  return image;
}

Image ImageAccess::copy(cairo_surface_t* surface, double scale) {
  cairo_surface_flush(surface);
  CairoSurface copy = makeImageSurface(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
  if (!copy) return {};
  {
    CairoContext cr(cairo_create(copy.get()));
    // SOURCE writes the colour and alpha as they are instead of blending them with the
    // destination.
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr.get(), surface, 0, 0);
    cairo_paint(cr.get());
  }
  cairo_surface_flush(copy.get());
  return adopt(std::move(copy), scale);
}

// Scans for a pixel that is not fully opaque and returns this image at the first one. Otherwise it
// wraps the same memory in an RGB24 surface, which shares the pixels but counts as a different
// object for sameObject.
Image Image::withoutAlphaWhenOpaque() const {
  if (!storage_) return *this;
  cairo_surface_t* s = storage_->surface.get();
  // An image already converted is RGB24 and comes back unchanged here.
  if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) return *this;
  cairo_surface_flush(s);
  const int w = pixelWidth(), h = pixelHeight(), stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  if (!data) return *this;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x)
      if ((row[x] >> 24) != 0xFF) return *this;
  }
  // The same memory seen without alpha (both formats take four bytes a
  // pixel), holding on to the surface that owns it: no second picture, as
  // a frame's picture is megabytes.
  CairoSurface opaque(
      cairo_image_surface_create_for_data(const_cast<unsigned char*>(data), CAIRO_FORMAT_RGB24, w, h, stride));
  // Cairo identifies user data by the address of its key, so the key must be static; its contents
  // are not used.
  static cairo_user_data_key_t owner;
  if (cairo_surface_status(opaque.get()) != CAIRO_STATUS_SUCCESS) return *this;
  // This reference keeps the pixel memory alive for as long as the new surface exists; Cairo drops
  // it through the destroy callback.
  cairo_surface_t* held = cairo_surface_reference(s);
  if (cairo_surface_set_user_data(opaque.get(), &owner, held,
                                  reinterpret_cast<cairo_destroy_func_t>(cairo_surface_destroy)) !=
      CAIRO_STATUS_SUCCESS) {
    // When attaching fails, Cairo does not run the callback, so the reference is released by hand.
    cairo_surface_destroy(held);
    return *this;
  }
  return ImageAccess::adopt(std::move(opaque), scale_);
}

int Image::pixelWidth() const { return storage_ ? cairo_image_surface_get_width(storage_->surface.get()) : 0; }
int Image::pixelHeight() const { return storage_ ? cairo_image_surface_get_height(storage_->surface.get()) : 0; }

// The bytes stay premultiplied. Shifting whole pixels makes the result independent of byte order:
// 0x80402010 comes out as 0x40, 0x20, 0x10, 0x80.
std::vector<std::uint8_t> Image::rgbaBytes() const {
  std::vector<std::uint8_t> out;
  if (!storage_) return out;
  cairo_surface_t* s = storage_->surface.get();
  cairo_surface_flush(s);
  const int w = pixelWidth(), h = pixelHeight(), stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  // Widening the first factor makes the whole product size_t, so it cannot overflow int.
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

namespace {

// An image of `w` by `h` pixels whose rows `fillRow(row, y)` writes as
// native-endian premultiplied ARGB.
template <typename FillRow>
Image imageFromRows(int w, int h, double scale, FillRow fillRow) {
  // Rows are found by Cairo's stride, which may be larger than w * 4, so fillRow must write only w
  // pixels.
  CairoSurface surface = makeImageSurface(w, h);
  if (!surface) return {};
  cairo_surface_flush(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  for (int y = 0; y < h; ++y)
    fillRow(reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride), y);
  cairo_surface_mark_dirty(surface.get());
  return ImageAccess::adopt(std::move(surface), scale);
}

}  // namespace

Image Image::fromRGBABytes(int w, int h, const std::vector<std::uint8_t>& bytes, double scale) {
  // The exact size check is what keeps the indexing below in range: a 2 by 3 image needs 24 bytes.
  // The bytes must already be premultiplied, which is not checked.
  if (w <= 0 || h <= 0 || bytes.size() != static_cast<std::size_t>(w) * h * 4) return {};
  return imageFromRows(w, h, scale, [&](std::uint32_t* row, int y) {
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = &bytes[(static_cast<std::size_t>(y) * w + x) * 4];
      // R, G, B, A bytes of 0x10, 0x20, 0x30, 0xFF become the pixel 0xFF102030.
      row[x] = std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    }
  });
}

// Only the input is one byte per pixel; the image still holds four. Zero colour channels are valid
// premultiplied black at any alpha.
Image Image::fromAlpha(int w, int h, const std::vector<std::uint8_t>& alpha, double scale) {
  if (w <= 0 || h <= 0 || alpha.size() != static_cast<std::size_t>(w) * h) return {};
  return imageFromRows(w, h, scale, [&](std::uint32_t* row, int y) {
    const std::uint8_t* a = &alpha[static_cast<std::size_t>(y) * w];
    for (int x = 0; x < w; ++x) row[x] = std::uint32_t(a[x]) << 24;
  });
}

void Image::writePNG(const std::string& path) const {
  if (!storage_) throw std::runtime_error("cannot write " + path + ": the image is empty");
  writeSurfacePNG(storage_->surface.get(), path);
}

// Members are destroyed in reverse order, so the context goes before the surface it draws on.
struct BitmapContext::Target {
  CairoSurface surface;
  CairoContext cr;
};

// A failed construction does not throw: target_ stays null, isValid returns false and the drawing
// calls do nothing.
BitmapContext::BitmapContext(int pixelWidth, int pixelHeight) {
  if (pixelWidth <= 0 || pixelHeight <= 0) return;
  CairoSurface surface = makeImageSurface(pixelWidth, pixelHeight);
  if (!surface) return;
  CairoContext cr(cairo_create(surface.get()));
  target_ = std::make_unique<Target>(Target{std::move(surface), std::move(cr)});
}

// Defined here because unique_ptr needs the complete Target type to delete it.
BitmapContext::~BitmapContext() = default;

// Cairo errors are sticky, so after one the context stays invalid and later drawing calls are
// skipped.
bool BitmapContext::isValid() const { return target_ && cairo_status(target_->cr.get()) == CAIRO_STATUS_SUCCESS; }

void BitmapContext::translateBy(double x, double y) {
  if (isValid()) cairo_translate(target_->cr.get(), x, y);
}

void BitmapContext::scaleBy(double x, double y) {
  // A singular matrix would put the context into a permanent error state.
  if (isValid() && x != 0 && y != 0) cairo_scale(target_->cr.get(), x, y);
}

void BitmapContext::saveGState() {
  if (isValid()) cairo_save(target_->cr.get());
}

// Each call needs an earlier saveGState; an unmatched restore puts the Cairo context into its
// error state.
void BitmapContext::restoreGState() {
  if (isValid()) cairo_restore(target_->cr.get());
}

void BitmapContext::drawRadialGradient(const std::vector<RGBA>& colors, const std::vector<double>& locations,
                                       Point center, double startRadius, double endRadius) {
  // The negated comparison also rejects radii that are not a number.
  if (!isValid() || !(endRadius > startRadius) || !std::isfinite(endRadius)) return;
  cairo_t* cr = target_->cr.get();
  cairo_surface_t* surface = target_->surface.get();
  cairo_matrix_t toDevice;
  cairo_get_matrix(cr, &toDevice);
  cairo_matrix_t toUser = toDevice;
  if (cairo_matrix_invert(&toUser) != CAIRO_STATUS_SUCCESS) return;
  // Nothing lies beyond the end circle, so only its bounding box is visited.
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  // Transforms the corners of the square around the end circle and takes the extremes, because a
  // negative scale swaps which corner comes first.
  for (double sx : {-1.0, 1.0}) {
    for (double sy : {-1.0, 1.0}) {
      double x = center.x + sx * endRadius, y = center.y + sy * endRadius;
      cairo_matrix_transform_point(&toDevice, &x, &y);
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  // Clamping happens in double, since casting a huge value to int is undefined. Rounding outwards
  // keeps partly covered pixels: untransformed, a centre at 10 with radius 3.5 spans 6.5 to 13.5
  // and visits pixels 6 up to 14, exclusive.
  const int px0 = static_cast<int>(std::clamp(std::floor(x0), 0.0, double(width)));
  const int px1 = static_cast<int>(std::clamp(std::ceil(x1), 0.0, double(width)));
  const int py0 = static_cast<int>(std::clamp(std::floor(y0), 0.0, double(height)));
  const int py1 = static_cast<int>(std::clamp(std::ceil(y1), 0.0, double(height)));
  if (px0 >= px1 || py0 >= py1) return;
  const GradientTable table(colors, locations, 1);
  cairo_surface_flush(surface);
  // This writes pixels directly, so of the Cairo context's state only the matrix has an effect.
  // The table is a local that outlives the call.
  rasterize(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface), px0, py0, px1, py1,
            {toUser.xx, toUser.yx, toUser.xy, toUser.yy, toUser.x0, toUser.y0},
            {center.x, center.y, startRadius, endRadius, &table}, GradientWrite::over);
  cairo_surface_mark_dirty(surface);
}

// Checks the surface and not the context, so what was drawn before a context error can still be
// taken as an image.
Image BitmapContext::makeImage(double scale) {
  // A copy, so that drawing on afterwards never changes the image.
  if (!target_ || cairo_surface_status(target_->surface.get()) != CAIRO_STATUS_SUCCESS) return {};
  return ImageAccess::copy(target_->surface.get(), scale);
}

}  // namespace brisel::gfx
