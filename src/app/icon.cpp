#include "app/icon.hpp"

#include <algorithm>

#include "design/tokens.hpp"
#include "platform/ui/symbols/symbols.hpp"

namespace brisel::app {

void drawIcon(gfx::GraphicsContext& ctx, gfx::Size size) {
  const double side = std::min(size.width, size.height);
  // The usual icon grid: the plate leaves a sixteenth free on each side.
  const double inset = side / 16;
  const gfx::Rect plate{inset, inset, side - 2 * inset, side - 2 * inset};
  const double corner = plate.width * 0.22;
  const auto sky = gfx::Gradient::evenly({hex(0x2B4C7E), hex(0x5C8FC7), hex(0xA9CBEA)});
  ctx.fill(gfx::Path::roundedRect(plate, {corner, corner}),
           gfx::Shading::linear(sky, {plate.x, plate.y}, {plate.x, plate.y + plate.height}));
  const gfx::RGBA cloud{1, 1, 1, 1};
  const gfx::RGBA sun = V3::signal().resolved(gfx::Appearance::light);
  const double w = plate.width * 0.78;
  const gfx::Size box = ui::symbols::size("cloud.sun.fill", w / 1.2);
  const double h = w * box.height / box.width;
  ui::symbols::draw(ctx, "cloud.sun.fill", {plate.midX() - w / 2, plate.midY() - h / 2, w, h}, cloud, sun);
}

}  // namespace brisel::app
