// The Cairo side of the graphics layer: owning handles for Cairo objects, a
// scoped saver of a context's state, a scoped group, and the way in to an
// image's surface. Internal to the graphics layer.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/image.hpp"

namespace brisel::gfx {

struct CairoContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoPatternDeleter {
  void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
using CairoContext = std::unique_ptr<cairo_t, CairoContextDeleter>;
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using CairoPattern = std::unique_ptr<cairo_pattern_t, CairoPatternDeleter>;

// A transparent ARGB32 image surface; null when Cairo cannot make it.
CairoSurface makeImageSurface(int pixelWidth, int pixelHeight);

// Saves the context's state and restores it when the scope ends, also when
// drawing in between throws.
class CairoSavedState {
 public:
  explicit CairoSavedState(cairo_t* cr) : cr_(cr) { cairo_save(cr_); }
  ~CairoSavedState() { cairo_restore(cr_); }
  CairoSavedState(const CairoSavedState&) = delete;
  CairoSavedState& operator=(const CairoSavedState&) = delete;

 private:
  cairo_t* cr_;
};

// Sends drawing into an offscreen group (as large as the clip) until it is
// popped; a group the scope leaves unpopped is dropped unseen.
class CairoGroup {
 public:
  explicit CairoGroup(cairo_t* cr) : cr_(cr) { cairo_push_group(cr_); }
  ~CairoGroup() {
    if (cr_) cairo_pattern_destroy(cairo_pop_group(cr_));
  }
  CairoGroup(const CairoGroup&) = delete;
  CairoGroup& operator=(const CairoGroup&) = delete;

  // Ends the group; the result lines up with where it was drawn.
  CairoPattern pop() {
    cairo_t* cr = cr_;
    cr_ = nullptr;
    return CairoPattern(cairo_pop_group(cr));
  }

 private:
  cairo_t* cr_;
};

// What the graphics layer's Cairo code needs of an image's private storage.
struct ImageAccess {
  static cairo_surface_t* surface(const Image& image);
  static Image adopt(CairoSurface surface, double scale);
  // An image of the surface's current pixels, independent of later drawing.
  static Image copy(cairo_surface_t* surface, double scale);
};

// Throws std::runtime_error when the file cannot be written. With `spend`
// the encoder works in the surface's own pixel memory, which holds no
// picture afterwards: for a surface written as it is dropped. `room`, when
// given, offers memory of at least the bytes asked for (or null) for the
// compressed file, valid until the call returns.
void writeSurfacePNG(cairo_surface_t* surface, const std::string& path, bool spend = false,
                     const std::function<unsigned char*(std::size_t)>& room = {});

}  // namespace brisel::gfx
