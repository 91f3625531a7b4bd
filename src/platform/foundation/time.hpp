// Time zones, the Gregorian calendar, locales and date formatters, on ICU
// with the zone rules of the system's time-zone database. All types are
// values that are cheap to copy; formatters are shared and thread-safe.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/date.hpp"

namespace brisel::platform {

class TimeZone {
 public:
  // A zone of the system's database ("Europe/Vienna", "UTC"), else one only
  // ICU's own data knows (its aliases, or any zone when no tzdata is
  // installed); none for a name neither has. A zone's rules are read once
  // and kept for the life of the process.
  static std::optional<TimeZone> named(const std::string& identifier);
  // A zone with a fixed offset from GMT; none outside ±18 hours.
  static std::optional<TimeZone> fixedOffset(int secondsFromGMT);
  // The user's zone: $TZ (a zone name, a zone file's path or a POSIX TZ
  // string, as glibc reads it), else /etc/localtime, else GMT. Read anew on
  // each call.
  static TimeZone current();
  static TimeZone gmt();

  const std::string& identifier() const;
  int secondsFromGMT(Date at) const;

  bool operator==(const TimeZone& other) const { return identifier() == other.identifier(); }

  struct Impl;
  const Impl& impl() const { return *impl_; }

 private:
  explicit TimeZone(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Impl> impl_;
};

// A locale by ICU/BCP-47 style identifier ("de_DE", "en_US_POSIX").
struct Locale {
  std::string identifier;
  // The user's locale from LC_ALL, LC_TIME or LANG (in that order), with the
  // encoding and modifier stripped; "C", "POSIX" or nothing give en_US_POSIX.
  static Locale current();
  // The language of messages, chosen as gettext does: the first entry of
  // LANGUAGE, then LC_ALL, LC_MESSAGES or LANG; LANGUAGE counts only when
  // that locale is not plain "C" or "POSIX".
  static Locale messages();
  static Locale posix() { return Locale{"en_US_POSIX"}; }
  // The language subtag ("de" for de_AT); none when the identifier has none.
  std::optional<std::string> languageCode() const;
};

// Calendar questions in one time zone, Gregorian rules.
class Calendar {
 public:
  explicit Calendar(TimeZone zone) : zone_(std::move(zone)) {}
  static Calendar current() { return Calendar(TimeZone::current()); }

  const TimeZone& timeZone() const { return zone_; }
  bool isDate(Date a, Date inSameDayAs) const;
  Date startOfDay(Date d) const;
  Date startOfHour(Date d) const;
  // The first moment after `d` whose minute and second are zero.
  Date nextTopOfHour(Date d) const;

  struct Fields {
    int year, month, day, hour, minute, second;
  };
  Fields fields(Date d) const;

 private:
  TimeZone zone_;
};

class DateFormatter {
 public:
  // A fixed pattern ("HH", "yyyy-MM-dd'T'HH:mm") used as it stands.
  static std::shared_ptr<const DateFormatter> fixedPattern(const std::string& pattern, const TimeZone& zone,
                                                           const Locale& locale);
  // A Unicode date-field skeleton ("jjmm", "EEE") turned into the locale's
  // best matching pattern.
  static std::shared_ptr<const DateFormatter> localizedTemplate(const std::string& skeleton, const TimeZone& zone,
                                                                const Locale& locale);

  std::string string(Date d) const;
  // Strict parse of the whole text; none when it does not match the pattern.
  std::optional<Date> date(const std::string& text) const;
  // The pattern in use (after template resolution).
  const std::string& pattern() const;

  struct Impl;
  explicit DateFormatter(std::unique_ptr<Impl> impl);
  ~DateFormatter();

 private:
  std::unique_ptr<Impl> impl_;
};

// ISO 8601 in UTC with milliseconds and "Z": 2026-12-16T08:00:00.000Z.
std::string iso8601(Date d);
// Parses ISO 8601 with a zone designator ("Z" or ±HH:MM) and optional
// fractional seconds; a text without a designator is read as UTC.
std::optional<Date> parseISO8601(const std::string& text);

}  // namespace brisel::platform
