// PNG files of image surfaces, written with libpng directly rather than through
// Cairo: Cairo always compresses at zlib's default level with every filter
// tried, which made encoding cost more than drawing. A fast level with the
// "sub" filter gives files a little larger in a fraction of the time.
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/graphics/cairo_support.hpp"

namespace brisel::gfx {

namespace {

constexpr int compressionLevel = 1;

// Straight-alpha value of a premultiplied channel `c` under alpha `a`,
// rounded as Cairo rounds it, so files match what Cairo would have written.
struct Unpremultiply {
  std::array<std::uint8_t, 256 * 256> table{};
  Unpremultiply() {
    for (int a = 1; a < 256; ++a)
      for (int c = 0; c <= a; ++c) table[a * 256 + c] = static_cast<std::uint8_t>((c * 255 + a / 2) / a);
  }
  std::uint8_t operator()(std::uint32_t c, std::uint32_t a) const { return table[a * 256 + (c > a ? a : c)]; }
};

// Native-endian premultiplied ARGB words to R, G, B, A bytes in straight
// alpha. A channel above its alpha (which some blend modes leave at
// antialiased edges) counts as full.
void convertRow(const std::uint32_t* in, int width, std::uint8_t* out) {
  static const Unpremultiply unpremultiply;
  for (int x = 0; x < width; ++x, out += 4) {
    const std::uint32_t p = in[x], a = p >> 24;
    if (a == 255) {
      out[0] = static_cast<std::uint8_t>(p >> 16), out[1] = static_cast<std::uint8_t>(p >> 8);
      out[2] = static_cast<std::uint8_t>(p), out[3] = 255;
    } else if (a == 0) {
      out[0] = out[1] = out[2] = out[3] = 0;
    } else {
      out[0] = unpremultiply((p >> 16) & 0xff, a), out[1] = unpremultiply((p >> 8) & 0xff, a);
      out[2] = unpremultiply(p & 0xff, a), out[3] = static_cast<std::uint8_t>(a);
    }
  }
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Native-endian opaque ARGB words to R, G, B bytes.
void convertOpaqueRow(const std::uint32_t* in, int width, std::uint8_t* out) {
  for (int x = 0; x < width; ++x, out += 3) {
    const std::uint32_t p = in[x];
    out[0] = static_cast<std::uint8_t>(p >> 16), out[1] = static_cast<std::uint8_t>(p >> 8);
    out[2] = static_cast<std::uint8_t>(p);
  }
}

struct Rows {
  const unsigned char* data;
  int width, height, stride;
  bool opaque;            // written without an alpha channel
  std::uint8_t* scratch;  // one converted row
  const std::uint32_t* row(int y) const {
    return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
  }
};

bool isOpaque(const Rows& rows) {
  for (int y = 0; y < rows.height; ++y) {
    const std::uint32_t* row = rows.row(y);
    for (int x = 0; x < rows.width; ++x)
      if ((row[x] >> 24) != 255) return false;
  }
  return true;
}

// libpng reports errors by longjmp, so everything this function owns is
// plain: the caller holds the buffers and the file. False on any error.
bool encode(std::FILE* file, const Rows& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, compressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width), static_cast<png_uint_32>(rows.height), 8,
               rows.opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < rows.height; ++y) {
    if (rows.opaque)
      convertOpaqueRow(rows.row(y), rows.width, rows.scratch);
    else
      convertRow(rows.row(y), rows.width, rows.scratch);
    png_write_row(png, rows.scratch);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void writeSurfacePNG(cairo_surface_t* surface, const std::string& path) {
  cairo_surface_flush(surface);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
    throw std::runtime_error("cannot write " + path + ": not a drawable image");
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::runtime_error("cannot write " + path + ": cannot open the file");
  std::vector<std::uint8_t> scratch(static_cast<std::size_t>(width) * 4);
  Rows rows{cairo_image_surface_get_data(surface), width, height, cairo_image_surface_get_stride(surface), false,
            scratch.data()};
  // Like Cairo, a picture without any transparency is written as plain RGB.
  rows.opaque = isOpaque(rows);
  const bool written = encode(file.get(), rows);
  // A full disk may only show when the buffered rest is flushed.
  if (!written || std::fclose(file.release()) != 0) {
    std::remove(path.c_str());
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace brisel::gfx
