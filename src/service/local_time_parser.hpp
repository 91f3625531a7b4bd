// Reads the service's local times ("2026-12-16T09:00", or "2026-12-16" for a
// day's midnight) in one time zone, as a strict fixed-pattern date formatter
// with the POSIX locale would, only much faster for the usual texts.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/date.hpp"
#include "platform/foundation/time.hpp"

namespace brisel {

class LocalTimeParser {
 public:
  enum class Pattern { dateTime, date };  // "yyyy-MM-dd'T'HH:mm", "yyyy-MM-dd"

  LocalTimeParser(Pattern pattern, platform::TimeZone zone);

  // None when the text does not match the pattern, names no real calendar
  // date or time, or names a local time the zone skips.
  std::optional<platform::Date> date(const std::string& text) const;

 private:
  Pattern pattern_;
  platform::TimeZone zone_;
  // The formatter is the reference for every text the fast path does not
  // settle; made only when first needed.
  mutable std::shared_ptr<const platform::DateFormatter> formatter_;
};

}  // namespace brisel
