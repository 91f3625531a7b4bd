#include "platform/ui/text.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cmath>

#include "platform/foundation/localization.hpp"
#include "platform/foundation/numbers.hpp"

namespace brisel::ui::text {

std::string shownText(const Text::Style& style) {
  std::string text = style.localized ? format(platform::localized(style.text), style.arguments) : style.text;
  return style.uppercase ? uppercase(text) : text;
}

std::string format(const std::string& pattern, const std::vector<std::int64_t>& arguments) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.compare(i, 4, "%lld") == 0) {
      out += next < arguments.size() ? std::to_string(arguments[next]) : std::string("%lld");
      ++next;
      i += 3;
    } else if (pattern.compare(i, 2, "%%") == 0) {
      out += '%';
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string uppercase(const std::string& text) {
  std::string out;
  icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

std::string fontLabel(const gfx::Font& font) {
  static const char* weights[] = {"UltraLight", "Thin", "Light", "Regular", "Medium",
                                  "Semibold",   "Bold", "Heavy", "Black"};
  std::string name = font.name.rfind("AvenirNextCondensed-", 0) == 0
                         ? font.name
                         : (font.name.empty() ? font.family : font.name) + "-" + weights[static_cast<int>(font.weight)];
  // Sizes are computed (14 × 0.7); a thousandth of a point is precision enough.
  return name + " " + platform::shortestRoundTrip(std::round(font.size * 1000) / 1000);
}

}  // namespace brisel::ui::text
