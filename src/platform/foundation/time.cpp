#include "platform/foundation/time.hpp"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string_view>
#include <tuple>

#include "platform/foundation/zone_rules.hpp"
#include "platform/foundation/zoneinfo.hpp"

namespace brisel::platform {

struct TimeZone::Impl {
  std::unique_ptr<icu::TimeZone> zone;
  std::string identifier;
  // One calendar per zone, made on first use and shared under the lock: ICU
  // calendars are not thread-safe, and copying a zone built from the
  // system's rules recomputes all its transitions.
  mutable std::mutex calendarMutex;
  mutable std::unique_ptr<icu::Calendar> calendar;
};

namespace {

std::string toUtf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

std::shared_ptr<const TimeZone::Impl> makeImpl(std::unique_ptr<icu::TimeZone> zone, std::string identifier) {
  auto impl = std::make_shared<TimeZone::Impl>();
  impl->zone = std::move(zone);
  impl->identifier = std::move(identifier);
  return impl;
}

std::shared_ptr<const TimeZone::Impl> makeImpl(std::unique_ptr<icu::TimeZone> zone) {
  icu::UnicodeString id;
  zone->getID(id);
  return makeImpl(std::move(zone), toUtf8(id));
}

UDate toUDate(Date d) { return d.timeIntervalSince1970 * 1000.0; }
Date fromUDate(UDate u) { return Date::since1970(u / 1000.0); }

template <class F>
auto withCalendar(const TimeZone& zone, F&& use) {
  const auto& impl = zone.impl();
  std::lock_guard lock(impl.calendarMutex);
  if (!impl.calendar) {
    UErrorCode status = U_ZERO_ERROR;
    impl.calendar = std::make_unique<icu::GregorianCalendar>(impl.zone->clone(), icu::Locale::getRoot(), status);
    if (U_FAILURE(status)) std::abort();
  }
  return use(*impl.calendar);
}

// A zone the system's database describes, else one only ICU's own copy knows
// (its aliases, or any zone where no tzdata is installed); none otherwise.
std::shared_ptr<const TimeZone::Impl> loadNamed(const std::string& identifier) {
  if (auto rules = zoneinfo::rules(identifier))
    if (auto zone = zoneinfo::icuZone(identifier, *rules)) return makeImpl(std::move(zone), identifier);
  icu::UnicodeString id = icu::UnicodeString::fromUTF8(identifier);
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString canonical;
  UBool isSystem = false;
  icu::TimeZone::getCanonicalID(id, canonical, isSystem, status);
  if (U_FAILURE(status) || !isSystem) return nullptr;
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
  if (!zone || *zone == icu::TimeZone::getUnknown()) return nullptr;
  return makeImpl(std::move(zone));
}

std::shared_ptr<const TimeZone::Impl> fromRules(const std::string& identifier, const tz::ZoneRules& rules) {
  auto zone = zoneinfo::icuZone(identifier, rules);
  if (!zone) return nullptr;
  return makeImpl(std::move(zone), identifier);
}

}  // namespace

std::optional<TimeZone> TimeZone::named(const std::string& identifier) {
  if (identifier.empty()) return std::nullopt;
  // Parsed zones live as long as the process. Only names that name a zone
  // are kept, so names from outside cannot make the cache grow without end.
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const Impl>, std::less<>> cache;
  {
    std::lock_guard lock(mutex);
    if (auto it = cache.find(identifier); it != cache.end()) return TimeZone(it->second);
  }
  auto impl = loadNamed(identifier);
  if (!impl) return std::nullopt;
  std::lock_guard lock(mutex);
  return TimeZone(cache.try_emplace(identifier, std::move(impl)).first->second);
}

std::optional<TimeZone> TimeZone::fixedOffset(int secondsFromGMT) {
  if (std::abs(secondsFromGMT) > 18 * 3600) return std::nullopt;
  int total = std::abs(secondsFromGMT);
  char name[32];
  if (total % 60 == 0) {
    std::snprintf(name, sizeof name, "GMT%c%02d%02d", secondsFromGMT < 0 ? '-' : '+', total / 3600, (total / 60) % 60);
  } else {
    std::snprintf(name, sizeof name, "GMT%c%02d%02d%02d", secondsFromGMT < 0 ? '-' : '+', total / 3600,
                  (total / 60) % 60, total % 60);
  }
  if (secondsFromGMT == 0) std::snprintf(name, sizeof name, "GMT");
  return TimeZone(
      makeImpl(std::make_unique<icu::SimpleTimeZone>(secondsFromGMT * 1000, icu::UnicodeString::fromUTF8(name))));
}

TimeZone TimeZone::current() {
  // Read anew on each call, so a change of $TZ or /etc/localtime shows at
  // once; the rules of each named zone are parsed only once.
  if (const char* value = std::getenv("TZ"); value && *value) {
    // glibc's forms: a zone name or file path (either may start with ":"),
    // else a POSIX TZ string.
    std::string tz(value[0] == ':' ? value + 1 : value);
    if (auto zone = named(tz)) return *zone;
    if (!tz.empty() && tz[0] == '/') {
      std::filesystem::path path(tz), base = zoneinfo::root();
      auto relative = path.lexically_relative(base).string();
      if (zoneinfo::isZoneName(relative))
        if (auto zone = named(relative)) return *zone;
      if (auto rules = zoneinfo::rulesAt(path))
        if (auto impl = fromRules(tz, *rules)) return TimeZone(impl);
    } else if (auto rule = tz::parsePosixRule(tz)) {
      tz::ZoneRules rules;
      rules.footer = *rule;
      if (auto impl = fromRules(tz, rules)) return TimeZone(impl);
    }
    return gmt();
  }
  const std::filesystem::path localtime = "/etc/localtime";
  if (auto name = zoneinfo::linkedZoneName(localtime))
    if (auto zone = named(*name)) return *zone;
  if (auto rules = zoneinfo::rulesAt(localtime))
    if (auto impl = fromRules("localtime", *rules)) return TimeZone(impl);
  return gmt();
}

TimeZone TimeZone::gmt() {
  static const std::shared_ptr<const Impl> impl(
      makeImpl(std::unique_ptr<icu::TimeZone>(icu::TimeZone::getGMT()->clone())));
  return TimeZone(impl);
}

const std::string& TimeZone::identifier() const { return impl_->identifier; }

int TimeZone::secondsFromGMT(Date at) const {
  int32_t raw = 0, dst = 0;
  UErrorCode status = U_ZERO_ERROR;
  impl_->zone->getOffset(toUDate(at), false, raw, dst, status);
  if (U_FAILURE(status)) return 0;
  return (raw + dst) / 1000;
}

namespace {

// The first of the variables that is set and not empty, as the C library
// resolves a locale category.
std::string firstSet(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (const char* v = std::getenv(name); v && *v) return v;
  return {};
}

// A POSIX locale name ("de_AT.UTF-8@euro") without encoding and modifier;
// "C", "POSIX" and nothing are the POSIX locale.
Locale fromPosixName(const std::string& name) {
  std::string id = name.substr(0, name.find_first_of(".@"));
  if (id.empty() || id == "C" || id == "POSIX") return Locale::posix();
  return Locale{id};
}

}  // namespace

Locale Locale::current() { return fromPosixName(firstSet({"LC_ALL", "LC_TIME", "LANG"})); }

Locale Locale::messages() {
  std::string locale = firstSet({"LC_ALL", "LC_MESSAGES", "LANG"});
  // gettext ignores LANGUAGE while the messages locale is plain "C"
  // (where programs must print what POSIX says), but not for "C.UTF-8".
  if (!locale.empty() && locale != "C" && locale != "POSIX") {
    const std::string languages = firstSet({"LANGUAGE"});
    std::string_view list = languages;
    while (!list.empty()) {
      auto entry = list.substr(0, list.find(':'));
      if (!entry.empty()) return fromPosixName(std::string(entry));
      list.remove_prefix(1);
    }
  }
  return fromPosixName(locale);
}

std::optional<std::string> Locale::languageCode() const {
  icu::Locale locale(identifier.c_str());
  if (locale.isBogus()) return std::nullopt;
  std::string language = locale.getLanguage();
  if (language.empty()) return std::nullopt;
  return language;
}

bool Calendar::isDate(Date a, Date inSameDayAs) const {
  auto fa = fields(a), fb = fields(inSameDayAs);
  return fa.year == fb.year && fa.month == fb.month && fa.day == fb.day;
}

Calendar::Fields Calendar::fields(Date d) const {
  return withCalendar(zone_, [&](icu::Calendar& cal) {
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(toUDate(d), status);
    Fields f{};
    f.year = cal.get(UCAL_EXTENDED_YEAR, status);
    f.month = cal.get(UCAL_MONTH, status) + 1;
    f.day = cal.get(UCAL_DATE, status);
    f.hour = cal.get(UCAL_HOUR_OF_DAY, status);
    f.minute = cal.get(UCAL_MINUTE, status);
    f.second = cal.get(UCAL_SECOND, status);
    return f;
  });
}

Date Calendar::startOfDay(Date d) const {
  return withCalendar(zone_, [&](icu::Calendar& cal) {
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(toUDate(d), status);
    cal.set(UCAL_HOUR_OF_DAY, 0);
    cal.set(UCAL_MINUTE, 0);
    cal.set(UCAL_SECOND, 0);
    cal.set(UCAL_MILLISECOND, 0);
    // A day that starts inside a skipped hour (a DST jump at midnight) starts
    // at the first valid moment, which ICU's lenient resolution gives.
    return fromUDate(cal.getTime(status));
  });
}

Date Calendar::startOfHour(Date d) const {
  auto [minute, second, ms] = withCalendar(zone_, [&](icu::Calendar& cal) {
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(toUDate(d), status);
    return std::tuple{cal.get(UCAL_MINUTE, status), cal.get(UCAL_SECOND, status), cal.get(UCAL_MILLISECOND, status)};
  });
  // Subtract rather than set fields, so a repeated hour at the end of DST
  // keeps the instant's own offset.
  double back = minute * 60.0 + second + ms / 1000.0;
  double frac = d.timeIntervalSince1970 * 1000.0 - std::floor(d.timeIntervalSince1970 * 1000.0);
  return Date::since1970(d.timeIntervalSince1970 - back - frac / 1000.0);
}

Date Calendar::nextTopOfHour(Date d) const {
  // Zones with half-hour offsets still have tops of hours at minute zero
  // local time; step forward in whole local hours from this hour's start.
  Date start = startOfHour(d);
  Date next = start + 3600;
  auto f = fields(next);
  if (f.minute != 0) next = startOfHour(next + 1800);
  return next;
}

struct DateFormatter::Impl {
  std::mutex mutex;  // ICU formatters mutate their calendar while formatting
  std::unique_ptr<icu::SimpleDateFormat> format;
  std::string pattern;
};

DateFormatter::DateFormatter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DateFormatter::~DateFormatter() = default;

namespace {
std::shared_ptr<const DateFormatter> makeFormatter(const icu::UnicodeString& pattern, const TimeZone& zone,
                                                   const icu::Locale& locale) {
  // A new formatter starts on a calendar in ICU's default zone, which ICU
  // would find by reading the host's settings and its own zone tables, only
  // for the calendar to be replaced below. Every zone here is given
  // explicitly, so ICU's default is set to GMT once instead.
  static std::once_flag defaultZone;
  std::call_once(defaultZone, [] { icu::TimeZone::adoptDefault(icu::TimeZone::getGMT()->clone()); });
  UErrorCode status = U_ZERO_ERROR;
  auto impl = std::make_unique<DateFormatter::Impl>();
  impl->format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    impl->format = std::make_unique<icu::SimpleDateFormat>(pattern, icu::Locale::getRoot(), status);
  }
  // The calendar carries the zone; setting the zone again would copy it twice.
  impl->format->adoptCalendar(new icu::GregorianCalendar(zone.impl().zone->clone(), locale, status));
  impl->format->setLenient(false);
  impl->pattern = toUtf8(pattern);
  return std::make_shared<const DateFormatter>(std::move(impl));
}
}  // namespace

std::shared_ptr<const DateFormatter> DateFormatter::fixedPattern(const std::string& pattern, const TimeZone& zone,
                                                                 const Locale& locale) {
  return makeFormatter(icu::UnicodeString::fromUTF8(pattern), zone, icu::Locale(locale.identifier.c_str()));
}

std::shared_ptr<const DateFormatter> DateFormatter::localizedTemplate(const std::string& skeleton, const TimeZone& zone,
                                                                      const Locale& locale) {
  icu::Locale loc(locale.identifier.c_str());
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> gen(icu::DateTimePatternGenerator::createInstance(loc, status));
  icu::UnicodeString pattern = icu::UnicodeString::fromUTF8(skeleton);
  if (U_SUCCESS(status)) {
    icu::UnicodeString best = gen->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
    if (U_SUCCESS(status)) pattern = best;
  }
  return makeFormatter(pattern, zone, loc);
}

std::string DateFormatter::string(Date d) const {
  std::lock_guard lock(impl_->mutex);
  icu::UnicodeString out;
  impl_->format->format(toUDate(d), out);
  return toUtf8(out);
}

std::optional<Date> DateFormatter::date(const std::string& text) const {
  std::lock_guard lock(impl_->mutex);
  icu::UnicodeString in = icu::UnicodeString::fromUTF8(text);
  icu::ParsePosition pos(0);
  UDate result = impl_->format->parse(in, pos);
  if (pos.getErrorIndex() >= 0 || pos.getIndex() != in.length()) return std::nullopt;
  return fromUDate(result);
}

const std::string& DateFormatter::pattern() const { return impl_->pattern; }

namespace {

constexpr std::int64_t msPerDay = 86'400'000;

// `count` decimal digits at `at`, or nothing.
std::optional<int> digitsAt(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

// Both are fixed numeric forms in UTC, so they are written and read here
// rather than by ICU formatters, which would load a locale and, for the zone
// designator, ICU's tables of zone names.
std::string iso8601(Date d) {
  const auto ms = static_cast<std::int64_t>(std::round(d.timeIntervalSince1970 * 1000.0));
  const std::int64_t days = ms / msPerDay - (ms % msPerDay < 0);
  const std::int64_t inDay = ms - days * msPerDay;
  const tz::CivilDate date = tz::civilFromDays(days);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d.%03dZ", static_cast<long long>(date.year),
                date.month, date.day, static_cast<int>(inDay / 3'600'000), static_cast<int>(inDay / 60'000 % 60),
                static_cast<int>(inDay / 1000 % 60), static_cast<int>(inDay % 1000));
  return text;
}

std::optional<Date> parseISO8601(const std::string& input) {
  // yyyy-MM-ddTHH:mm, then optionally :ss with an optional fraction, then
  // optionally "Z" or an offset ±HH:MM.
  const std::string_view text = input;
  auto year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
  auto hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2);
  if (!year || !month || !day || !hour || !minute || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
      text[13] != ':')
    return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > tz::daysInMonth(*year, *month) || *hour > 23 || *minute > 59)
    return std::nullopt;
  std::size_t at = 16;
  int second = 0, ms = 0;
  if (at < text.size() && text[at] == ':') {
    auto s = digitsAt(text, at + 1, 2);
    if (!s || *s > 59) return std::nullopt;
    second = *s;
    at += 3;
    if (at < text.size() && text[at] == '.') {
      // Milliseconds: further digits are cut off, fewer are scaled up.
      std::size_t digits = 0;
      for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits)
        if (digits < 3) ms = ms * 10 + (text[at] - '0');
      if (digits == 0) return std::nullopt;
      for (std::size_t i = digits; i < 3; ++i) ms *= 10;
    }
  }
  int offset = 0;
  if (at < text.size() && text[at] == 'Z') {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    auto h = digitsAt(text, at + 1, 2), m = digitsAt(text, at + 4, 2);
    if (!h || !m || text[at + 3] != ':' || *h > 23 || *m > 59) return std::nullopt;
    offset = (text[at] == '-' ? -1 : 1) * (*h * 3600 + *m * 60);
    at += 6;
  }
  if (at != text.size()) return std::nullopt;
  const std::int64_t seconds =
      tz::daysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + second - offset;
  return Date::since1970(static_cast<double>(seconds * 1000 + ms) / 1000.0);
}

}  // namespace brisel::platform
