// Colours in the sRGB colour space with a separate opacity, optionally with a
// second variant for the dark appearance, resolved when drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brisel::gfx {

enum class Appearance { light, dark, unspecified };

// One resolved colour: sRGB components and opacity, each 0 to 1 (not premultiplied).
struct RGBA {
  double red = 0, green = 0, blue = 0, alpha = 1;
  bool operator==(const RGBA&) const = default;
  RGBA withAlpha(double a) const { return {red, green, blue, a}; }
  // "#RRGGBBAA", each channel rounded to 8 bits.
  std::string hexString() const;
};

class Color {
 public:
  Color() = default;
  Color(RGBA rgba) : light_(rgba) {}  // NOLINT: a plain colour converts implicitly
  Color(RGBA light, RGBA dark) : light_(light), dark_(dark) {}

  static Color rgb(double r, double g, double b, double a = 1) { return Color(RGBA{r, g, b, a}); }
  static Color clear() { return Color(RGBA{0, 0, 0, 0}); }
  static Color white(double a = 1) { return Color(RGBA{1, 1, 1, a}); }
  static Color black(double a = 1) { return Color(RGBA{0, 0, 0, a}); }

  // The dark variant for the dark appearance; the light one for any other.
  RGBA resolved(Appearance appearance) const { return appearance == Appearance::dark && dark_ ? *dark_ : light_; }
  bool isDynamic() const { return dark_.has_value(); }
  // Multiplies the opacity of both variants.
  Color opacity(double factor) const;
  // The colour `t` of the way from this one to `to` (0 gives this one, 1
  // gives `to`), components and opacity mixed straight in sRGB, per variant.
  Color mixed(const Color& to, double t) const;

  bool operator==(const Color&) const = default;

 private:
  RGBA light_;
  std::optional<RGBA> dark_;
};

// A colour from 0xRRGGBB (bits above 23 ignored) and an opacity used as given.
Color hex(std::uint32_t rgb, double alpha = 1);
// A colour that resolves to `light` or `dark` per appearance; the dark variant
// takes `darkAlpha` when given, else `alpha`.
Color dynamic(std::uint32_t light, std::uint32_t dark, double alpha = 1,
              std::optional<double> darkAlpha = std::nullopt);

}  // namespace brisel::gfx
