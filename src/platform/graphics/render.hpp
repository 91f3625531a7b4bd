// Rendering drawings off screen: an image surface in pixels with a context
// in points, and PNG output.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/graphics_context.hpp"

namespace brisel::gfx {

using DrawingFunction = std::function<void(GraphicsContext&, Size)>;

// The largest canvas: 32767 pixels a side (Cairo's limit) and 33,554,432
// pixels (128 MiB) in all, room for the biggest contact sheet we draw.
inline constexpr int maxCanvasSide = 32767;
inline constexpr double maxCanvasPixels = 33554432;

// A transparent raster of size × scale pixels (rounded up) whose context
// draws in points. Throws std::runtime_error when the surface cannot be made
// (zero, negative, non-finite sizes, or beyond the limits above).
class Canvas {
 public:
  // Where the pixels live. `scratch` is memory the thread keeps for the next
  // canvas, for pictures drawn, written out and dropped one after another
  // (fresh memory costs a page fault for every 4 KiB of it); it stays with
  // the thread, mapped at the size of the largest such canvas and resident
  // as far as the last one reached. Two scratch canvases at a time per
  // thread (a picture and one measured beside it): a third gets memory of
  // its own.
  enum class Memory { own, scratch };
  Canvas(Size size, double scale, Memory memory = Memory::own);
  ~Canvas();

  Size size() const { return size_; }
  double scale() const { return scale_; }
  // A context in points; every context of one canvas draws on the same pixels.
  GraphicsContext context();
  // Makes every pixel transparent again, so one canvas can draw frame after frame.
  void clear();
  // The pixels drawn so far, independent of later drawing.
  Image image() const;
  // The pixels as they are now, without a copy, for handing to a toolkit
  // that takes raw memory: premultiplied 32-bit words in native byte order
  // (B, G, R, A bytes on a little-endian machine), `stride` bytes a row.
  // Valid until the next drawing or clear().
  struct Pixels {
    const unsigned char* data;
    int width;
    int height;
    int stride;
  };
  Pixels pixels() const;
  // Lets `change` alter the pixels in place, laid out as pixels() gives
  // them; drawing afterwards sees what it left.
  void changePixels(const std::function<void(unsigned char* data, int width, int height, int stride)>& change);
  // Throws std::runtime_error when the file cannot be written.
  void writePNG(const std::string& path) const;
  // The same for a canvas that is done with: the file is encoded in the
  // canvas's own memory, so the canvas is spent and must not be used again.
  void intoPNG(const std::string& path) &&;
  // The pixels as an image, without copying them unless they are scratch
  // memory; the canvas is spent and must not be drawn on again.
  Image intoImage() &&;

 private:
  struct Target;  // the surface and its context
  Size size_;
  double scale_;
  std::unique_ptr<Target> target_;
};

// Draws `draw` on a canvas of `size` points at `scale` and writes it as PNG.
void renderPNG(Size size, double scale, const DrawingFunction& draw, const std::string& path);
// The same, kept in memory.
Image renderImage(Size size, double scale, const DrawingFunction& draw);
// Draws `draw` as vector graphics into an SVG file of `size` points (for
// icons that must stay sharp at every size). Throws std::runtime_error when
// the file cannot be written.
void renderSVG(Size size, const DrawingFunction& draw, const std::string& path);

}  // namespace brisel::gfx
