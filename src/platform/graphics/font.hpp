// A font request: family, weight, stretch and size, matched by fontconfig.
#pragma once

#include <string>

namespace brisel::gfx {

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };
enum class FontStretch { normal, condensed };

struct Font {
  std::string family;  // fontconfig family name, e.g. "Noto Sans"
  FontWeight weight = FontWeight::regular;
  FontStretch stretch = FontStretch::normal;
  double size = 12;  // points
  std::string name;  // the name the design asked for, for display and tests
  bool monospacedDigits = false;

  bool operator==(const Font&) const = default;
};

// CSS-style numeric weight (100 to 900).
int numericWeight(FontWeight weight);

}  // namespace brisel::gfx
