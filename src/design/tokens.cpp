#include "design/tokens.hpp"

namespace brisel {

namespace V3 {
// Function-local statics: built once on first use, thread-safe.
const gfx::Color& desk() {
  static const auto c = dynamic(0xECECE8, 0x060607);
  return c;
}
const gfx::Color& paper() {
  static const auto c = dynamic(0xFEFEFE, 0x111113);
  return c;
}
const gfx::Color& paperSoft() {
  static const auto c = dynamic(0xF6F6F3, 0x19191C);
  return c;
}
const gfx::Color& ink() {
  static const auto c = dynamic(0x0A0A0B, 0xF3F3F0);
  return c;
}
const gfx::Color& mute() {
  static const auto c = dynamic(0x0A0A0B, 0xF3F3F0, 0.48, 0.52);
  return c;
}
const gfx::Color& whisper() {
  static const auto c = dynamic(0x0A0A0B, 0xF3F3F0, 0.28, 0.3);
  return c;
}
const gfx::Color& line() {
  static const auto c = dynamic(0x0A0A0B, 0xF3F3F0, 0.11, 0.1);
  return c;
}
const gfx::Color& lineStrong() {
  static const auto c = dynamic(0x0A0A0B, 0xF3F3F0, 0.23, 0.22);
  return c;
}
const gfx::Color& inverse() {
  static const auto c = dynamic(0xFEFEFE, 0x0A0A0B);
  return c;
}
const gfx::Color& signal() {
  static const auto c = dynamic(0xF2C500, 0xF5CC1A);
  return c;
}
const gfx::Color& signalWash() {
  static const auto c = dynamic(0xFFFBE6, 0x2A2508);
  return c;
}
const gfx::Color& done() {
  static const auto c = dynamic(0xD94B3D, 0xEE6A5C);
  return c;
}
const gfx::Color& night() {
  static const gfx::Color c = gfx::Color::rgb(0.035, 0.035, 0.04);
  return c;
}

namespace Motion {
const Animation& fast() {
  static const Animation a{Animation::Curve::easeOut, 0.12};
  return a;
}
const Animation& base() {
  static const Animation a{Animation::Curve::easeOut, 0.2};
  return a;
}
const Animation& slow() {
  static const Animation a{Animation::Curve::timingCurve, 0.4, 0.16, 1, 0.3, 1};
  return a;
}
}  // namespace Motion
}  // namespace V3

namespace V3Font {

std::string rawValue(Weight weight) {
  switch (weight) {
    case Weight::ultraLight: return "UltraLight";
    case Weight::regular: return "Regular";
    case Weight::medium: return "Medium";
    case Weight::demiBold: return "DemiBold";
  }
  return "Regular";
}

std::optional<Weight> weightFromRaw(const std::string& raw) {
  for (Weight w : {Weight::ultraLight, Weight::regular, Weight::medium, Weight::demiBold})
    if (rawValue(w) == raw) return w;
  return std::nullopt;
}

gfx::Font mono(double size, gfx::FontWeight weight) {
  gfx::Font f;
  f.family = "JetBrains Mono";
  f.weight = weight;
  f.size = size;
  f.name = "SystemMono";
  return f;
}

gfx::Font condensed(double size, Weight weight) {
  static constexpr gfx::FontWeight substitute[] = {gfx::FontWeight::ultraLight, gfx::FontWeight::regular,
                                                   gfx::FontWeight::medium, gfx::FontWeight::semibold};
  gfx::Font f;
  f.family = "Noto Sans";
  f.stretch = gfx::FontStretch::condensed;
  f.weight = substitute[static_cast<int>(weight)];
  f.size = size;
  f.name = "AvenirNextCondensed-" + rawValue(weight);
  return f;
}

}  // namespace V3Font
}  // namespace brisel
