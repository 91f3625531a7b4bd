#include "platform/foundation/zoneinfo.hpp"

#include <unicode/dtrule.h>
#include <unicode/rbtz.h>
#include <unicode/tzrule.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <map>
#include <tuple>
#include <vector>

#include "platform/foundation/files.hpp"

namespace brisel::platform::zoneinfo {

using tz::PosixRule;
using tz::ZoneRules;

std::filesystem::path root() {
  const char* dir = std::getenv("TZDIR");
  if (dir && dir[0] == '/') return dir;
  return "/usr/share/zoneinfo";
}

bool isZoneName(std::string_view name) {
  // The longest names of the database are about 30 characters.
  if (name.empty() || name.size() > 128) return false;
  bool partStart = true;
  for (char c : name) {
    bool upper = c >= 'A' && c <= 'Z';
    bool letterOrDigit = upper || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (partStart) {
      if (!upper) return false;
      partStart = false;
    } else if (c == '/') {
      partStart = true;
    } else if (!letterOrDigit && c != '.' && c != '-' && c != '_' && c != '+') {
      return false;
    }
  }
  return !partStart;
}

std::optional<ZoneRules> rulesAt(const std::filesystem::path& file) {
  auto bytes = files::readFile(file);
  if (!bytes) return std::nullopt;
  return tz::parseTzif(*bytes);
}

std::optional<ZoneRules> rules(std::string_view name) {
  if (!isZoneName(name)) return std::nullopt;
  return rulesAt(root() / std::string(name));
}

std::optional<std::string> linkedZoneName(const std::filesystem::path& link) {
  std::error_code error;
  std::string target = std::filesystem::read_symlink(link, error).string();
  if (error) return std::nullopt;
  constexpr std::string_view marker = "zoneinfo/";
  auto at = target.rfind(marker);
  if (at == std::string::npos) return std::nullopt;
  std::string name = target.substr(at + marker.size());
  if (!isZoneName(name)) return std::nullopt;
  return name;
}

namespace {

// ICU keeps a standard offset and a daylight saving amount; zone files keep
// their sum and a daylight flag. Only the sum decides any moment, so a
// daylight type takes the nearest standard time around it as its standard
// offset, and one that is not ahead of that (Ireland's winter time) counts
// as standard time.
struct Split {
  std::int32_t raw = 0, dst = 0;
};

Split split(std::int32_t offset, std::optional<std::int32_t> standard) {
  if (!standard || offset <= *standard) return {offset, 0};
  return {*standard, offset - *standard};
}

// The split of the initial type (index 0) and of every transition (i + 1).
std::vector<Split> splits(const ZoneRules& r) {
  std::vector<std::size_t> sequence{0};
  for (const auto& t : r.transitions) sequence.push_back(t.type);
  std::vector<std::optional<std::int32_t>> before(sequence.size()), after(sequence.size());
  std::optional<std::int32_t> last;
  for (std::size_t k = 0; k < sequence.size(); ++k) {
    const auto& type = r.types[sequence[k]];
    if (!type.isDaylight) last = type.offset;
    before[k] = last;
  }
  last.reset();
  for (std::size_t k = sequence.size(); k-- > 0;) {
    const auto& type = r.types[sequence[k]];
    if (!type.isDaylight) last = type.offset;
    after[k] = last;
  }
  std::vector<Split> out;
  for (std::size_t k = 0; k < sequence.size(); ++k) {
    const auto& type = r.types[sequence[k]];
    out.push_back(type.isDaylight ? split(type.offset, before[k] ? before[k] : after[k]) : Split{type.offset, 0});
  }
  return out;
}

bool sameTime(const ZoneRules::Type& a, const ZoneRules::Type& b) {
  return a.offset == b.offset && a.isDaylight == b.isDaylight && a.abbreviation == b.abbreviation;
}

std::size_t typeIndex(ZoneRules& r, const ZoneRules::Type& type) {
  for (std::size_t i = 0; i < r.types.size(); ++i)
    if (sameTime(r.types[i], type)) return i;
  r.types.push_back(type);
  return r.types.size() - 1;
}

// Transitions that change nothing (zic writes one in 2038 for 32-bit
// readers) would hide where the footer's yearly rules take over.
void dropTransitionsThatChangeNothing(ZoneRules& r) {
  std::vector<ZoneRules::Transition> kept;
  const ZoneRules::Type* current = &r.types[0];
  for (const auto& t : r.transitions) {
    if (sameTime(r.types[t.type], *current)) continue;
    kept.push_back(t);
    current = &r.types[t.type];
  }
  r.transitions = std::move(kept);
}

// The footer's two changes of `year` in the order they happen.
std::array<ZoneRules::Transition, 2> footerChanges(ZoneRules& r, int year) {
  const PosixRule& f = *r.footer;
  const auto& d = *f.daylight;
  ZoneRules::Transition start{d.start.at(year, f.offset), typeIndex(r, {d.offset, true, d.abbreviation})};
  ZoneRules::Transition end{d.end.at(year, d.offset), typeIndex(r, {f.offset, false, f.abbreviation})};
  if (end.at < start.at) std::swap(start, end);
  return {start, end};
}

// Hands the years at the end of the list that repeat the footer's yearly
// changes to ICU's yearly rules, and returns the first year those rules
// cover. Zone files often list the changes up to 2037 for old readers, and
// ICU recomputes every listed transition each time a zone is copied. ICU's
// yearly rules start on 1 January while the footer takes over right after
// the last transition, so the footer's changes in the rest of that year are
// listed instead.
int leaveYearlyChangesToFooter(ZoneRules& r) {
  auto& list = r.transitions;
  const int lastYear = tz::yearOf(list.back().at);
  int year = lastYear;
  std::size_t kept = list.size();
  auto repeatsFooter = [&](const ZoneRules::Transition& listed, const ZoneRules::Transition& footer) {
    return listed.at == footer.at && tz::yearOf(listed.at) == year &&
           sameTime(r.types[listed.type], r.types[footer.type]);
  };
  while (kept >= 2) {
    auto changes = footerChanges(r, year);
    if (!repeatsFooter(list[kept - 2], changes[0]) || !repeatsFooter(list[kept - 1], changes[1]) ||
        (kept > 2 && tz::yearOf(list[kept - 3].at) >= year))
      break;
    kept -= 2;
    --year;
  }
  if (kept < list.size()) {
    // The yearly rules must begin in the time the footer leaves a year in.
    const auto& yearEnd = r.types[footerChanges(r, year)[1].type];
    if (!sameTime(kept == 0 ? r.types[0] : r.types[list[kept - 1].type], yearEnd)) {
      kept += 2;
      ++year;
    }
  }
  if (kept < list.size()) {
    list.resize(kept);
    return year + 1;
  }
  for (const auto& t : footerChanges(r, lastYear))
    if (t.at > list.back().at) list.push_back(t);
  return lastYear + 1;
}

// The yearly date and wall-clock time of a footer change as ICU states it;
// none for a zero-based day after February, which moves with leap years.
std::optional<icu::DateTimeRule> dateRule(const PosixRule::Change& c) {
  using Day = PosixRule::Change::Day;
  const std::int32_t millis = c.time * 1000;
  if (c.day == Day::monthWeekDay)
    return icu::DateTimeRule(c.month - 1, c.week == 5 ? -1 : c.week, UCAL_SUNDAY + c.weekday, millis,
                             icu::DateTimeRule::WALL_TIME);
  if (c.day == Day::zeroBased && c.number >= 59) return std::nullopt;
  // Both remaining forms name a fixed day of a year without 29 February.
  int dayOfYear = c.day == Day::julian ? c.number : c.number + 1;
  static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  while (dayOfYear > monthDays[month]) dayOfYear -= monthDays[month++];
  return icu::DateTimeRule(month, dayOfYear, millis, icu::DateTimeRule::WALL_TIME);
}

constexpr int lastListedYear = 2100;
constexpr int firstListedYear = 1800;

// Changes before firstListedYear only say which time held then: the last of
// them becomes the time before the first change. (Some files begin with a
// change at -2^59 s; a year that far back would not fit an int, and yearly
// rules would start from it.)
void foldAncientTransitions(ZoneRules& r) {
  const std::int64_t cutoff = tz::daysFromCivil(firstListedYear, 1, 1) * 86400;
  auto firstKept = std::find_if(r.transitions.begin(), r.transitions.end(),
                                [&](const ZoneRules::Transition& t) { return t.at >= cutoff; });
  if (firstKept == r.transitions.begin()) return;
  const ZoneRules::Type initial = r.types[std::prev(firstKept)->type];
  r.transitions.erase(r.transitions.begin(), firstKept);
  r.types.insert(r.types.begin(), initial);
  for (auto& t : r.transitions) ++t.type;
}

icu::UnicodeString unicode(const std::string& s) { return icu::UnicodeString::fromUTF8(s); }

}  // namespace

std::unique_ptr<icu::TimeZone> icuZone(const std::string& identifier, const ZoneRules& input) {
  ZoneRules r = input;
  foldAncientTransitions(r);
  if (r.types.empty() && !r.footer) return nullptr;
  const PosixRule* footer = r.footer ? &*r.footer : nullptr;
  std::optional<icu::DateTimeRule> start, end;
  if (footer && footer->daylight && !footer->daylightAllYear()) {
    start = dateRule(footer->daylight->start);
    end = dateRule(footer->daylight->end);
  }
  const bool yearly = start && end;
  if (r.transitions.empty() && footer) {
    // Without transitions the footer alone describes the zone.
    bool allYear = footer->daylightAllYear();
    r.types = {{allYear ? footer->daylight->offset : footer->offset, allYear,
                allYear ? footer->daylight->abbreviation : footer->abbreviation}};
  }
  dropTransitionsThatChangeNothing(r);
  // ICU lists every yearly change from the rules' first year up to the last
  // listed moment when it completes a zone: a damaged file with a moment
  // millions of years ahead would make it list millions. The database's
  // files end their lists in 2037.
  // (Compared in seconds: a year of such a moment would not fit an int.)
  if (!r.transitions.empty() && r.transitions.back().at >= tz::daysFromCivil(lastListedYear + 1, 1, 1) * 86400)
    return nullptr;
  // A zone without transitions follows its footer's yearly rules from long
  // before any moment this program asks about.
  int firstRuleYear = 1900;
  if (!r.transitions.empty())
    firstRuleYear = yearly ? leaveYearlyChangesToFooter(r) : tz::yearOf(r.transitions.back().at) + 1;

  auto parts = splits(r);
  const auto& initialType = r.types[0];
  auto zone = std::make_unique<icu::RuleBasedTimeZone>(
      unicode(identifier),
      new icu::InitialTimeZoneRule(unicode(initialType.abbreviation), parts[0].raw * 1000, parts[0].dst * 1000));
  // One rule per distinct abbreviation and split, holding all its moments.
  std::map<std::tuple<std::string, std::int32_t, std::int32_t>, std::vector<UDate>> groups;
  for (std::size_t i = 0; i < r.transitions.size(); ++i) {
    const auto& t = r.transitions[i];
    groups[{r.types[t.type].abbreviation, parts[i + 1].raw, parts[i + 1].dst}].push_back(static_cast<UDate>(t.at) *
                                                                                         1000.0);
  }
  UErrorCode status = U_ZERO_ERROR;
  for (const auto& [key, moments] : groups) {
    const auto& [abbreviation, raw, dst] = key;
    zone->addTransitionRule(
        new icu::TimeArrayTimeZoneRule(unicode(abbreviation), raw * 1000, dst * 1000, moments.data(),
                                       static_cast<int32_t>(moments.size()), icu::DateTimeRule::UTC_TIME),
        status);
  }

  if (yearly) {
    const auto& d = *footer->daylight;
    Split daylight = split(d.offset, footer->offset);
    zone->addTransitionRule(
        new icu::AnnualTimeZoneRule(unicode(d.abbreviation), daylight.raw * 1000, daylight.dst * 1000, *start,
                                    firstRuleYear, icu::AnnualTimeZoneRule::MAX_YEAR),
        status);
    zone->addTransitionRule(new icu::AnnualTimeZoneRule(unicode(footer->abbreviation), footer->offset * 1000, 0, *end,
                                                        firstRuleYear, icu::AnnualTimeZoneRule::MAX_YEAR),
                            status);
  }
  zone->complete(status);
  if (U_FAILURE(status)) return nullptr;
  return zone;
}

}  // namespace brisel::platform::zoneinfo
