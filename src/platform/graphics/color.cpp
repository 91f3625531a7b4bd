#include "platform/graphics/color.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace brisel::gfx {

std::string RGBA::hexString() const {
  auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  char out[16];
  std::snprintf(out, sizeof out, "#%02X%02X%02X%02X", byte(red), byte(green), byte(blue), byte(alpha));
  return out;
}

Color Color::opacity(double factor) const {
  Color c = *this;
  c.light_.alpha *= factor;
  if (c.dark_) c.dark_->alpha *= factor;
  return c;
}

}  // namespace brisel::gfx
