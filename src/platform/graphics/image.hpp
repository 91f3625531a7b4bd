// Raster images and the bitmap contexts they are drawn in: 8-bit
// premultiplied RGBA in sRGB, with a scale factor from pixels to points.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/color.hpp"
#include "platform/graphics/geometry.hpp"

namespace brisel::gfx {

// An immutable image. Copies share the pixels; two images are the same
// object when `sameObject` says so.
class Image {
 public:
  Image() = default;

  bool isEmpty() const { return !storage_; }
  int pixelWidth() const;
  int pixelHeight() const;
  double scale() const { return scale_; }
  Size size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }
  bool sameObject(const Image& other) const { return storage_ == other.storage_; }
  // Premultiplied pixels as R, G, B, A bytes, row by row (for tests and output).
  std::vector<std::uint8_t> rgbaBytes() const;
  // The inverse of rgbaBytes (pictures taken elsewhere, such as a screen);
  // empty when the bytes do not fill pixelWidth × pixelHeight.
  static Image fromRGBABytes(int pixelWidth, int pixelHeight, const std::vector<std::uint8_t>& bytes, double scale = 1);
  // Black at each pixel's alpha (0 to 255, row by row): a mask of a
  // quarter of the bytes of the same picture in RGBA. Empty when the bytes
  // do not fill pixelWidth × pixelHeight.
  static Image fromAlpha(int pixelWidth, int pixelHeight, const std::vector<std::uint8_t>& alpha, double scale = 1);
  // Throws std::runtime_error when the file cannot be written.
  void writePNG(const std::string& path) const;
  // The same pixels in an image that says it has no alpha when every pixel
  // is opaque (compositing it is then a copy, not a blend), else this one.
  Image withoutAlphaWhenOpaque() const;

 private:
  friend struct ImageAccess;
  struct Storage;
  std::shared_ptr<const Storage> storage_;
  double scale_ = 1;
};

// A drawing surface of whole pixels with the origin at the top-left corner
// and y growing downwards (the orientation every sprite is laid out in).
class BitmapContext {
 public:
  BitmapContext(int pixelWidth, int pixelHeight);
  ~BitmapContext();

  bool isValid() const;
  void translateBy(double x, double y);
  void scaleBy(double x, double y);
  void saveGState();
  void restoreGState();
  // A radial gradient between two circles at `center`; nothing is drawn
  // beyond the end circle. `colors` pairs with `locations`.
  void drawRadialGradient(const std::vector<RGBA>& colors, const std::vector<double>& locations, Point center,
                          double startRadius, double endRadius);
  // The pixels drawn so far as an image with the given scale factor; empty
  // when the bitmap could not be created.
  Image makeImage(double scale);

 private:
  // The surface and its context, both owned (null when the size was impossible).
  struct Target;
  std::unique_ptr<Target> target_;
};

}  // namespace brisel::gfx
