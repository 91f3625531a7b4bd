/*
 * Converts between civil dates and day counts, and reads zone rules from POSIX TZ strings and from
 * TZif files. parseTzif walks the file with a ByteReader and hands its footer to parsePosixRule,
 * which walks that text with a PosixReader; both readers only move forward. PosixRule::Change::at
 * then uses the date functions to turn a yearly rule into a moment in seconds since 1970 UTC.
 * Offsets are kept in seconds east of GMT, and malformed input gives none.
 */
#include "platform/foundation/zone_rules.hpp"

#include <limits>

namespace brisel::platform::tz {

// Counts days from 1970-01-01, which gives 0. That date falls in March-based year 1969: era 4,
// year 369 of the era and day 306 of the year, together 719468 days, which the final constant
// takes away.
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
  // H. Hinnant's algorithm: years start on 1 March so the leap day is last.
  year -= month <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down: year -1
  // gives era -1 and year 399 of it, keeping yoe within 0 to 399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yoe = static_cast<unsigned>(year - era * 400);
  // March counts as month 0 and February as 11. The factor 153/5 follows the month lengths, as
  // five months from March hold 153 days.
  const unsigned doy = (153 * static_cast<unsigned>(month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil, working in the same 400-year eras of 146097 days.
CivilDate civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  // Takes out the leap days before dividing by 365. On an era's last day, 146096, this is (146096
  // - 100 + 4 - 1) / 365 = 399; without the corrections it would be 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year before, so the civil year is one higher
  // for them.
  return {static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2), month, day};
}

int yearOf(std::int64_t seconds) {
  // Moments before 1970 must round down to their day: second -1 divides to day 0, and the
  // subtraction makes it day -1, in 1969.
  return static_cast<int>(civilFromDays(seconds / 86400 - (seconds % 86400 < 0)).year);
}

namespace {

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

// The month must be 1 to 12, as it indexes the table unchecked.
int daysInMonth(std::int64_t y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

namespace {

// Reads a TZ string from left to right; every step fails without moving on
// text it does not accept.
class PosixReader {
 public:
  // Keeps a view and no copy, so the text must outlive the reader.
  explicit PosixReader(std::string_view text) : s_(text) {}

  bool done() const { return i_ == s_.size(); }
  bool peek(char c) const { return i_ < s_.size() && s_[i_] == c; }
  bool take(char c) {
    if (!peek(c)) return false;
    ++i_;
    return true;
  }

  // "EST" (three or more letters) or "<+0330>" (three or more letters,
  // digits and signs in angle brackets).
  std::optional<std::string> abbreviation() {
    std::size_t start = i_;
    if (take('<')) {
      while (i_ < s_.size() && (isAlnum(s_[i_]) || s_[i_] == '+' || s_[i_] == '-')) ++i_;
      std::size_t end = i_;
      // The length leaves out both brackets: in "<+0330>" start is 0 and end is 6, which gives
      // five characters.
      if (!take('>') || end - start - 1 < 3) return std::nullopt;
      return std::string(s_.substr(start + 1, end - start - 1));
    }
    while (i_ < s_.size() && isAlpha(s_[i_])) ++i_;
    if (i_ - start < 3) return std::nullopt;
    return std::string(s_.substr(start, i_ - start));
  }

  // [+-]h[h…][:mm[:ss]] in seconds, with at most `maxHours` hours.
  std::optional<std::int32_t> duration(int maxHours) {
    int sign = 1;
    if (take('-'))
      sign = -1;
    else
      take('+');
    // The limit applies to the hours alone, so 24:59:59 passes a limit of 24.
    auto hours = number(3);
    if (!hours || *hours > maxHours) return std::nullopt;
    std::int32_t seconds = *hours * 3600;
    if (take(':')) {
      auto minutes = number(2);
      if (!minutes || *minutes > 59) return std::nullopt;
      seconds += *minutes * 60;
      if (take(':')) {
        auto secs = number(2);
        if (!secs || *secs > 59) return std::nullopt;
        seconds += *secs;
      }
    }
    // The sign covers minutes and seconds too: "-3:30" is -(10800 + 1800) = -12600.
    return sign * seconds;
  }

  // Reads one yearly change in the forms Mm.w.d, Jn or n, with an optional time. When no "/"
  // follows, the time keeps the default that Change gives it.
  std::optional<PosixRule::Change> change() {
    using Day = PosixRule::Change::Day;
    PosixRule::Change c;
    if (take('M')) {
      auto month = number(2);
      if (!month || *month < 1 || *month > 12 || !take('.')) return std::nullopt;
      auto week = number(1);
      if (!week || *week < 1 || *week > 5 || !take('.')) return std::nullopt;
      auto weekday = number(1);
      if (!weekday || *weekday > 6) return std::nullopt;
      c.day = Day::monthWeekDay;
      c.month = *month;
      c.week = *week;
      c.weekday = *weekday;
    } else if (take('J')) {
      auto n = number(3);
      if (!n || *n < 1 || *n > 365) return std::nullopt;
      c.day = Day::julian;
      c.number = *n;
    } else {
      // Counts from 0 with 29 February included, so 365 is 31 December in a leap year and runs
      // into 1 January in others.
      auto n = number(3);
      if (!n || *n > 365) return std::nullopt;
      c.day = Day::zeroBased;
      c.number = *n;
    }
    if (take('/')) {
      // Zone files may name times from -167 to 167 hours (RFC 8536).
      auto time = duration(167);
      if (!time) return std::nullopt;
      c.time = *time;
    }
    return c;
  }

 private:
  static bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool isAlnum(char c) { return isAlpha(c) || (c >= '0' && c <= '9'); }

  // The digit limit keeps the value below 1000, so it cannot overflow. Digits beyond it stay
  // unread and fail the next step: "M123.1.0" reads 12 and then finds "3" instead of ".".
  std::optional<int> number(std::size_t maxDigits) {
    std::size_t start = i_;
    int value = 0;
    while (i_ < s_.size() && i_ - start < maxDigits && s_[i_] >= '0' && s_[i_] <= '9')
      value = value * 10 + (s_[i_++] - '0');
    if (i_ == start) return std::nullopt;
    return value;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

// Gives the moment of the change in the given year. The rule's time is on the wall clock in force
// before the change, so the caller passes that clock's offset: standard for the start, daylight
// for the end.
std::int64_t PosixRule::Change::at(int year, std::int32_t offsetBefore) const {
  std::int64_t day = daysFromCivil(year, 1, 1);
  switch (this->day) {
    case Day::julian:
      // 29 February is never counted, so day 60 is always 1 March.
      day += number - 1 + (isLeap(year) && number >= 60);
      break;
    case Day::zeroBased: day += number; break;
    case Day::monthWeekDay: {
      std::int64_t first = daysFromCivil(year, month, 1);
      // Sunday is 0. The second % 7 keeps the result from 0 to 6 for days before 1970, where the
      // first remainder can be negative.
      int firstWeekday = static_cast<int>(((first + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
      // Week 5 means the last such weekday, so a day past the month's end steps back a week. For
      // the last Sunday of October 2024, the 1st is a Tuesday: 5 + 28 = 33 days on is too far, and
      // 26 days on gives the 27th.
      day = first + (weekday - firstWeekday + 7) % 7 + (week - 1) * 7;
      while (day >= first + daysInMonth(year, month)) day -= 7;
      break;
    }
  }
  // Subtracting the offset turns wall time into UTC: 02:00 at -18000 is 7200 + 18000 = 25200, or
  // 07:00 UTC.
  return day * 86400 + time - offsetBefore;
}

// Recognises rules whose daylight time ends just as the next year's begins, so that standard time
// is never in force.
bool PosixRule::daylightAllYear() const {
  if (!daylight) return false;
  const Change& s = daylight->start;
  const Change& e = daylight->end;
  bool startsNewYear =
      ((s.day == Change::Day::julian && s.number == 1) || (s.day == Change::Day::zeroBased && s.number == 0)) &&
      s.time == 0;
  // The end is told in daylight time and the next start in standard time, so the end must lie past
  // midnight by their difference. "EST5EDT,0/0,J365/25" fits: 86400 + 3600 = 90000 seconds, or 25
  // hours.
  bool endsAtNextStart = e.day == Change::Day::julian && e.number == 365 && e.time == 86400 + daylight->offset - offset;
  return startsNewYear && endsAtNextStart;
}

std::optional<PosixRule> parsePosixRule(std::string_view text) {
  PosixReader r(text);
  PosixRule rule;
  auto name = r.abbreviation();
  auto west = name ? r.duration(24) : std::nullopt;
  if (!west) return std::nullopt;
  rule.abbreviation = *name;
  // POSIX counts hours west of GMT as positive, so the sign is turned: "CET-1" gives 3600.
  rule.offset = -*west;
  if (r.done()) return rule;

  PosixRule::Daylight dst;
  auto dstName = r.abbreviation();
  if (!dstName) return std::nullopt;
  dst.abbreviation = *dstName;
  // Daylight time is one hour ahead of standard time unless the string gives its own offset.
  dst.offset = rule.offset + 3600;
  if (!r.done() && !r.peek(',')) {
    auto dstWest = r.duration(24);
    if (!dstWest) return std::nullopt;
    dst.offset = -*dstWest;
  }
  if (r.done()) {
    // Without explicit changes glibc applies the United States' rules.
    dst.start = {PosixRule::Change::Day::monthWeekDay, 0, 3, 2, 0, 7200};
    dst.end = {PosixRule::Change::Day::monthWeekDay, 0, 11, 1, 0, 7200};
  } else {
    std::optional<PosixRule::Change> start, end;
    // The reads depend on || running from left to right and stopping at the first failure. The
    // last test refuses text left over after the second change.
    if (!r.take(',') || !(start = r.change()) || !r.take(',') || !(end = r.change()) || !r.done()) return std::nullopt;
    dst.start = *start;
    dst.end = *end;
  }
  rule.daylight = std::move(dst);
  return rule;
}

namespace {

class ByteReader {
 public:
  // The read methods do not check bounds; callers must ask has() for the bytes first.
  explicit ByteReader(std::string_view bytes) : b_(bytes) {}

  // Compares with what is left instead of adding to the position, so a huge count cannot wrap
  // round.
  bool has(std::uint64_t n) const { return n <= b_.size() - i_; }
  std::size_t position() const { return i_; }
  void skip(std::size_t n) { i_ += n; }
  std::string_view view(std::size_t n) const { return b_.substr(i_, n); }

  // The cast stops a byte above 127 from being sign-extended and overwriting the higher bits in
  // u32 and i64.
  std::uint8_t u8() { return static_cast<std::uint8_t>(b_[i_++]); }
  // The most significant byte comes first: 00 00 0E 10 is 3600.
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = (v << 8) | u8();
    return v;
  }
  std::int64_t i64() {
    std::uint64_t v = 0;
    for (int k = 0; k < 8; ++k) v = (v << 8) | u8();
    return static_cast<std::int64_t>(v);
  }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

 private:
  std::string_view b_;
  std::size_t i_ = 0;
};

struct Header {
  char version;
  std::uint32_t isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt;

  // Bytes of the data block that follows, with times of `timeSize` bytes.
  std::uint64_t blockSize(unsigned timeSize) const {
    // Widened to 64 bits before multiplying, since the counts come from the file and could
    // overflow 32 bits. With 8-byte times, 2 transitions, 2 types and 8 characters take 18 + 12 +
    // 8 = 38 bytes.
    return std::uint64_t{timecnt} * (timeSize + 1) + std::uint64_t{typecnt} * 6 + charcnt +
           std::uint64_t{leapcnt} * (timeSize + 4) + isstdcnt + isutcnt;
  }
};

std::optional<Header> readHeader(ByteReader& r) {
  // The 44 bytes are the magic, the version, 15 bytes passed over and six 4-byte counts, so this
  // one test covers the reads below.
  if (!r.has(44) || r.view(4) != "TZif") return std::nullopt;
  r.skip(4);
  Header h{};
  h.version = static_cast<char>(r.u8());
  if (h.version != 0 && (h.version < '2' || h.version > '9')) return std::nullopt;
  r.skip(15);
  h.isutcnt = r.u32();
  h.isstdcnt = r.u32();
  h.leapcnt = r.u32();
  h.timecnt = r.u32();
  h.typecnt = r.u32();
  h.charcnt = r.u32();
  return h;
}

std::optional<ZoneRules> readBlock(ByteReader& r, const Header& h, unsigned timeSize) {
  // This test must come before the resizes and reads: it bounds the counts by the bytes really
  // present and covers the unchecked reads that follow.
  if (!r.has(h.blockSize(timeSize)) || h.typecnt == 0 || h.charcnt == 0 ||
      (h.isstdcnt != 0 && h.isstdcnt != h.typecnt) || (h.isutcnt != 0 && h.isutcnt != h.typecnt))
    return std::nullopt;
  // A file that counts leap seconds numbers its moments on another clock.
  if (h.leapcnt != 0) return std::nullopt;

  ZoneRules rules;
  rules.transitions.resize(h.timecnt);
  for (std::size_t i = 0; i < h.timecnt; ++i) {
    rules.transitions[i].at = timeSize == 8 ? r.i64() : r.i32();
    // Moments must strictly increase; equal ones are refused as well.
    if (i > 0 && rules.transitions[i].at <= rules.transitions[i - 1].at) return std::nullopt;
  }
  for (auto& t : rules.transitions) {
    t.type = r.u8();
    // Each transition names its type by index, so an accepted file has no index outside
    // rules.types.
    if (t.type >= h.typecnt) return std::nullopt;
  }
  std::vector<std::uint8_t> designations(h.typecnt);
  rules.types.resize(h.typecnt);
  for (std::size_t i = 0; i < h.typecnt; ++i) {
    auto& type = rules.types[i];
    type.offset = r.i32();
    std::uint8_t isDaylight = r.u8();
    designations[i] = r.u8();
    // The smallest 32-bit offset is refused because it cannot be negated in 32 bits.
    if (type.offset == std::numeric_limits<std::int32_t>::min() || isDaylight > 1 || designations[i] >= h.charcnt)
      return std::nullopt;
    type.isDaylight = isDaylight == 1;
  }
  std::string_view chars = r.view(h.charcnt);
  for (std::size_t i = 0; i < h.typecnt; ++i) {
    // The search starts at the type's own index, so names may share an ending: index 1 into "AEST"
    // gives "EST". A name without a closing zero byte fails the file.
    std::size_t end = chars.find('\0', designations[i]);
    if (end == std::string_view::npos) return std::nullopt;
    rules.types[i].abbreviation = std::string(chars.substr(designations[i], end - designations[i]));
  }
  // The two indicator arrays are passed over unread, which leaves the reader at the end of the
  // block, where parseTzif expects the footer.
  r.skip(h.charcnt + h.isstdcnt + h.isutcnt);
  return rules;
}

}  // namespace

std::optional<ZoneRules> parseTzif(std::string_view bytes) {
  ByteReader r(bytes);
  auto first = readHeader(r);
  if (!first) return std::nullopt;
  // Version 1 has only the 32-bit block and no footer.
  if (first->version == 0) return readBlock(r, *first, 4);

  // Version 2 and later repeat the data with 64-bit times after the 32-bit
  // block, then add the footer.
  if (!r.has(first->blockSize(4))) return std::nullopt;
  r.skip(first->blockSize(4));
  auto second = readHeader(r);
  if (!second || second->version != first->version) return std::nullopt;
  auto rules = readBlock(r, *second, 8);
  if (!rules) return std::nullopt;

  // The footer stands between two newlines, and both must be present even when it is empty. Bytes
  // after the second are ignored.
  std::string_view rest = bytes.substr(r.position());
  if (rest.empty() || rest[0] != '\n') return std::nullopt;
  std::size_t end = rest.find('\n', 1);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view footer = rest.substr(1, end - 1);
  // An empty footer means the last transition's type holds for ever; one
  // that does not parse is read the same way.
  if (!footer.empty()) rules->footer = parsePosixRule(footer);
  return rules;
}

}  // namespace brisel::platform::tz
