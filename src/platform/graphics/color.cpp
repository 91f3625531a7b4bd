/*
 * Builds colours from packed 24-bit numbers and derives faded, mixed and printed forms of them.
 * Each derivation returns a new value and leaves its inputs alone. Only printing clamps channels;
 * elsewhere they pass through as given.
 */
#include "platform/graphics/color.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace brisel::gfx {

namespace {
RGBA rgba(std::uint32_t rgb, double alpha) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}
}  // namespace

Color hex(std::uint32_t rgb, double alpha) { return Color(rgba(rgb, alpha)); }

Color dynamic(std::uint32_t light, std::uint32_t dark, double alpha, std::optional<double> darkAlpha) {
  return Color(rgba(light, alpha), rgba(dark, darkAlpha.value_or(alpha)));
}

std::string RGBA::hexString() const {
  // Clamping first keeps out-of-range channels to two digits; 0.5 becomes 127.5, rounds to 128 and
  // prints as 80.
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

Color Color::mixed(const Color& to, double t) const {
  if (t <= 0) return *this;
  if (t >= 1) return to;
  auto mix = [t](const RGBA& a, const RGBA& b) {
    return RGBA{a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t,
                a.alpha + (b.alpha - a.alpha) * t};
  };
  const RGBA light = mix(light_, to.light_);
  if (!dark_ && !to.dark_) return Color(light);
  // A side without a dark variant joins in with its light colour, so one dynamic end makes the
  // result dynamic.
  return Color(light, mix(resolved(Appearance::dark), to.resolved(Appearance::dark)));
}

}  // namespace brisel::gfx
