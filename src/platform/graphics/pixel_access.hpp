// The pixels of an image lent to code that writes them directly, without
// Cairo: the sky's rasterisers. Whatever Cairo needs done around such
// access (finishing its own drawing before the pixels are read, being told
// afterwards that they changed) is done here, by scoped objects.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/image.hpp"

namespace brisel::gfx {

// Premultiplied ARGB32 pixels: each a native-endian 32-bit word with alpha
// in the top byte, rows `stride` bytes apart. Empty (null data) when there
// are no such pixels to lend.
template <class Byte>
struct BasicPixelView {
  Byte* data = nullptr;
  int width = 0, height = 0;
  int stride = 0;  // bytes from one row to the next

  explicit operator bool() const { return data != nullptr; }
};
using PixelView = BasicPixelView<std::uint8_t>;
using ConstPixelView = BasicPixelView<const std::uint8_t>;

// An image's pixels for reading, with all drawing into them finished; valid
// while the image lives and nothing draws into it. Empty for an empty image
// and for one without alpha (an opaque picture stored as such).
class ReadPixels {
 public:
  explicit ReadPixels(const Image& image);
  ReadPixels(const ReadPixels&) = delete;
  ReadPixels& operator=(const ReadPixels&) = delete;
  const ConstPixelView& view() const { return view_; }

 private:
  ConstPixelView view_;
};

// An image's pixels for changing in place until the scope ends, when they
// are handed back as changed. The image's copies share the pixels, so it
// must be one nothing else is showing or drawing into. Empty as ReadPixels.
class WritePixels {
 public:
  explicit WritePixels(Image& image);
  ~WritePixels();
  WritePixels(const WritePixels&) = delete;
  WritePixels& operator=(const WritePixels&) = delete;
  const PixelView& view() const { return view_; }

 private:
  Image image_;
  PixelView view_;
};

// A new, clear picture of pixels written directly and then handed over as
// an image: no copy is made on the way.
class PixelCanvas {
 public:
  // Invalid when there is no memory for `width` × `height` pixels.
  PixelCanvas(int width, int height);
  ~PixelCanvas();
  PixelCanvas(const PixelCanvas&) = delete;
  PixelCanvas& operator=(const PixelCanvas&) = delete;
  bool isValid() const { return static_cast<bool>(view_); }
  const PixelView& view() const { return view_; }
  // The pixels as an image with `scale` pixels a point; the canvas is
  // invalid afterwards.
  Image takeImage(double scale);

 private:
  struct Surface;
  std::unique_ptr<Surface> surface_;
  PixelView view_;
};

}  // namespace brisel::gfx
