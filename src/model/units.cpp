#include "model/units.hpp"

#include <cmath>
#include <map>
#include <mutex>

#include "platform/foundation/localization.hpp"
#include "platform/foundation/numbers.hpp"

namespace brisel {

using platform::decimalText;
using platform::roundHalfAwayFromZero;

const std::vector<TempUnit>& TempUnit::allCases() {
  static const std::vector<TempUnit> all{celsius, fahrenheit};
  return all;
}

std::string TempUnit::rawValue() const { return value == celsius ? "celsius" : "fahrenheit"; }

std::optional<TempUnit> TempUnit::fromRaw(std::string_view raw) {
  if (raw == "celsius") return TempUnit(celsius);
  if (raw == "fahrenheit") return TempUnit(fahrenheit);
  return std::nullopt;
}

std::string TempUnit::symbol() const { return platform::localized(value == celsius ? N_("°C") : N_("°F")); }

std::int64_t TempUnit::temp(double c) const {
  double x = value == celsius ? c : c * 9 / 5 + 32;
  return roundHalfAwayFromZero(x);
}

TempUnit::Measure TempUnit::wind(double kmh) const {
  if (value == fahrenheit) return {decimalText(roundHalfAwayFromZero(kmh * 0.621371)), platform::localized("mph")};
  return {decimalText(roundHalfAwayFromZero(kmh)), platform::localized("km/h")};
}

TempUnit::Measure TempUnit::distance(double metres) const {
  double d = value == fahrenheit ? metres / 1609.34 : metres / 1000;
  std::string unit = platform::localized(value == fahrenheit ? N_("mi") : N_("km"));
  if (d >= 10) return {decimalText(roundHalfAwayFromZero(d)), unit};
  return {platform::formatFixed(d, 1), unit};
}

namespace Fmt {
namespace {

// Formatters are costly to make; they are shared for the life of the process.
// The widget host renders from several threads, hence the lock.
std::mutex gMutex;
std::map<std::string, std::shared_ptr<const platform::DateFormatter>> gCache;

enum class Kind { fixed, localizedTemplate };

std::shared_ptr<const platform::DateFormatter> cached(const std::string& prefix, const char* pattern, Kind kind,
                                                      const platform::TimeZone& zone) {
  std::string key = prefix + zone.identifier();
  std::lock_guard lock(gMutex);
  if (auto it = gCache.find(key); it != gCache.end()) return it->second;
  auto locale = platform::Locale::current();
  auto formatter = kind == Kind::fixed ? platform::DateFormatter::fixedPattern(pattern, zone, locale)
                                       : platform::DateFormatter::localizedTemplate(pattern, zone, locale);
  gCache.emplace(key, formatter);
  return formatter;
}

}  // namespace

std::shared_ptr<const platform::DateFormatter> time(const platform::TimeZone& zone) {
  return cached("time", "jjmm", Kind::localizedTemplate, zone);
}
std::shared_ptr<const platform::DateFormatter> hour(const platform::TimeZone& zone) {
  return cached("hour", "HH", Kind::fixed, zone);
}
std::shared_ptr<const platform::DateFormatter> weekday(const platform::TimeZone& zone) {
  return cached("weekday", "EEE", Kind::localizedTemplate, zone);
}

std::string compass(double degrees) {
  static const char* const names[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
  if (!std::isfinite(degrees)) return names[0];
  double x = (std::fmod(degrees, 360.0) + 360.0 + 22.5) / 45.0;
  auto i = static_cast<long long>(x) % 8;
  return names[i];
}

}  // namespace Fmt
}  // namespace brisel
