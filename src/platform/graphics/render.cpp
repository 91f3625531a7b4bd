#include "platform/graphics/render.hpp"

#include <cairo-svg.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "platform/graphics/cairo_drawing.hpp"
#include "platform/graphics/cairo_support.hpp"

namespace brisel::gfx {

namespace {

// The pixel memory a thread keeps for its scratch canvases, mapped by
// itself so that the pages a smaller canvas leaves unused can be handed
// back: a thread that alternates a large and a small canvas keeps only the
// pages it is using.
struct Scratch {
  unsigned char* data = nullptr;
  std::size_t bytes = 0;  // mapped, whole pages
  bool inUse = false;

  Scratch() = default;
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    if (data) munmap(data, bytes);
  }

  // Memory for `needed` bytes, or null when it is in use or cannot be had.
  unsigned char* take(std::size_t needed) {
    if (inUse) return nullptr;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t pages = (needed + page - 1) / page * page;
    if (pages > bytes) {
      if (data) munmap(data, bytes);
      data = nullptr;
      bytes = 0;
      void* mapped = mmap(nullptr, pages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (mapped == MAP_FAILED) return nullptr;
      data = static_cast<unsigned char*>(mapped);
      bytes = pages;
    } else if (pages < bytes) {
      madvise(data + pages, bytes - pages, MADV_DONTNEED);
    }
    inUse = true;
    return data;
  }
};

// Two blocks: a picture being drawn, and what is measured or encoded while
// it is (the contrast measure, the compressed file).
thread_local Scratch scratch[2];

// Memory for `needed` bytes from the first free block, and that block.
std::pair<unsigned char*, Scratch*> takeScratch(std::size_t needed) {
  for (Scratch& block : scratch)
    if (!block.inUse) return {block.take(needed), &block};
  return {nullptr, nullptr};
}

}  // namespace

struct Canvas::Target {
  CairoSurface surface;
  CairoContext cr;
  Scratch* scratch = nullptr;  // the block its pixels are in, if any

  ~Target() {
    // A context copied out of the canvas may outlive it; a finished surface
    // turns its drawing into no-ops instead of writes into memory that the
    // thread's next scratch canvas uses.
    if (scratch && surface) cairo_surface_finish(surface.get());
    cr.reset();
    surface.reset();
    if (scratch) scratch->inUse = false;
  }
};

Canvas::Canvas(Size size, double scale, Memory memory) : size_(size), scale_(scale) {
  const double pw = std::ceil(size.width * scale), ph = std::ceil(size.height * scale);
  if (!(size.width > 0 && size.height > 0 && scale > 0 && std::isfinite(pw) && std::isfinite(ph)))
    throw std::runtime_error("cannot make a canvas of that size");
  if (!(pw <= maxCanvasSide && ph <= maxCanvasSide && pw * ph <= maxCanvasPixels)) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "a canvas of %.0f by %.0f pixels is too large: at most %d pixels a side and %.0f in all", pw, ph,
                  maxCanvasSide, maxCanvasPixels);
    throw std::runtime_error(text);
  }
  const int w = static_cast<int>(pw), h = static_cast<int>(ph);
  target_ = std::make_unique<Target>();
  if (memory == Memory::scratch) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    const auto [data, block] = stride > 0 ? takeScratch(std::size_t(stride) * std::size_t(h))
                                          : std::pair<unsigned char*, Scratch*>{nullptr, nullptr};
    if (data) {
      target_->scratch = block;
      target_->surface.reset(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, w, h, stride));
    }
  }
  if (!target_->scratch) target_->surface = makeImageSurface(w, h);
  if (!target_->surface || cairo_surface_status(target_->surface.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("out of memory for a canvas of that size");
  target_->cr.reset(cairo_create(target_->surface.get()));
  // Cleared through Cairo, which then knows the surface is clear, as it
  // knows of a new one: its first drawing takes the same shortcuts, so a
  // scratch canvas gives the very pixels a canvas of its own would.
  if (target_->scratch) clear();
  cairo_scale(target_->cr.get(), scale, scale);
}

Canvas::~Canvas() = default;

GraphicsContext Canvas::context() { return GraphicsContext(std::make_shared<CairoBackend>(target_->cr.get())); }

void Canvas::clear() {
  cairo_t* cr = target_->cr.get();
  CairoSavedState saved(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
}

Image Canvas::image() const { return ImageAccess::copy(target_->surface.get(), scale_); }

Image Canvas::intoImage() && {
  if (target_->scratch) {
    Image image = ImageAccess::copy(target_->surface.get(), scale_);
    target_.reset();
    return image;
  }
  target_->cr.reset();
  cairo_surface_flush(target_->surface.get());
  Image image = ImageAccess::adopt(std::move(target_->surface), scale_);
  target_.reset();
  return image;
}

Canvas::Pixels Canvas::pixels() const {
  cairo_surface_t* surface = target_->surface.get();
  cairo_surface_flush(surface);
  return {cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
          cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface)};
}

void Canvas::changePixels(const std::function<void(unsigned char*, int, int, int)>& change) {
  cairo_surface_t* surface = target_->surface.get();
  cairo_surface_flush(surface);
  change(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
         cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface));
  cairo_surface_mark_dirty(surface);
}

void Canvas::writePNG(const std::string& path) const { writeSurfacePNG(target_->surface.get(), path); }

void Canvas::intoPNG(const std::string& path) && {
  // Whatever happens, the pixels are gone.
  const std::unique_ptr<Target> target = std::move(target_);
  // The compressed file goes into the thread's scratch memory, which the
  // pictures drawn before left resident: no fresh pages, and no more memory
  // than a scratch canvas already took.
  struct Lease {
    Scratch* held = nullptr;
    ~Lease() {
      if (held) held->inUse = false;
    }
  } lease;
  writeSurfacePNG(target->surface.get(), path, true, [&lease](std::size_t bytes) {
    const auto [room, block] = takeScratch(bytes);
    if (room) lease.held = block;
    return room;
  });
}

void renderPNG(Size size, double scale, const DrawingFunction& draw, const std::string& path) {
  Canvas canvas(size, scale);
  GraphicsContext ctx = canvas.context();
  draw(ctx, size);
  std::move(canvas).intoPNG(path);
}

Image renderImage(Size size, double scale, const DrawingFunction& draw) {
  Canvas canvas(size, scale);
  GraphicsContext ctx = canvas.context();
  draw(ctx, size);
  return std::move(canvas).intoImage();
}

void renderSVG(Size size, const DrawingFunction& draw, const std::string& path) {
  CairoSurface surface(cairo_svg_surface_create(path.c_str(), size.width, size.height));
  {
    CairoContext cr(cairo_create(surface.get()));
    GraphicsContext ctx(std::make_shared<CairoBackend>(cr.get()));
    draw(ctx, size);
  }
  cairo_surface_finish(surface.get());
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + path);
}

}  // namespace brisel::gfx
