// Zones from the system's database: every zone the system lists answers as
// glibc does from the same files, and zone names never leave the database.
#include "platform/foundation/zoneinfo.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <set>
#include <sstream>

#include "platform/foundation/time.hpp"
#include "support/support.hpp"

namespace brisel::platform {
namespace {

using testing::ScopedEnv;

// glibc's own reading of a TZ value: a zone name, a file path or a POSIX
// TZ string.
class GlibcZone {
 public:
  explicit GlibcZone(const std::string& tz) : tz_("TZ", tz) { tzset(); }

  std::tm local(std::int64_t t) const {
    std::time_t time = t;
    std::tm tm{};
    localtime_r(&time, &tm);
    return tm;
  }
  long offset(std::int64_t t) const { return local(t).tm_gmtoff; }

  // Moments from `from` to `to` a step apart, plus the last second before
  // and the first second of every change of offset in between (found by a
  // daily walk and bisection).
  std::vector<std::int64_t> samples(std::int64_t from, std::int64_t to, std::int64_t step) const {
    std::set<std::int64_t> out;
    for (std::int64_t t = from; t < to; t += step) out.insert(t);
    for (std::int64_t day = from; day + 86400 <= to; day += 86400) {
      if (offset(day) == offset(day + 86400)) continue;
      std::int64_t lo = day, hi = day + 86400;
      while (hi - lo > 1) {
        std::int64_t mid = lo + (hi - lo) / 2;
        (offset(mid) == offset(lo) ? lo : hi) = mid;
      }
      out.insert(lo);
      out.insert(hi);
    }
    return {out.begin(), out.end()};
  }

 private:
  ScopedEnv tz_;
};

// glibc keeps the zone it read last; read TZ again once the guard is gone.
template <class F>
void withGlibcZone(const std::string& tz, F&& use) {
  {
    GlibcZone zone(tz);
    use(zone);
  }
  tzset();
}

std::vector<std::string> listedZones() {
  std::ifstream in(zoneinfo::root() / "zone1970.tab");
  std::vector<std::string> zones;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string codes, coordinates, name;
    std::getline(fields, codes, '\t');
    std::getline(fields, coordinates, '\t');
    std::getline(fields, name, '\t');
    zones.push_back(name);
  }
  return zones;
}

constexpr std::int64_t k2020 = 1577836800;  // 2020-01-01 00:00 UTC
constexpr std::int64_t k2031 = 1924992000;
// Zone files list transitions up to 2037 at most; later moments come from
// each file's footer rule.
constexpr std::int64_t k2039 = 2177452800;
constexpr std::int64_t k2043 = 2303683200;

struct Comparison {
  int zones = 0;
  long moments = 0;
};

// Offsets, calendar fields and formatted local times of `zone` against
// glibc's, at moments spread over each range and around every change there.
void expectSameAsGlibc(const std::string& tz, const TimeZone& zone,
                       std::initializer_list<std::pair<std::int64_t, std::int64_t>> ranges, Comparison& count) {
  SCOPED_TRACE(tz);
  auto formatter = DateFormatter::fixedPattern("yyyy-MM-dd HH:mm:ss", zone, Locale::posix());
  Calendar calendar(zone);
  withGlibcZone(tz, [&](const GlibcZone& glibc) {
    int failures = 0;
    for (auto [from, to] : ranges) {
      for (std::int64_t t : glibc.samples(from, to, 37 * 86400)) {
        std::tm tm = glibc.local(t);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
        Date d = Date::since1970(static_cast<double>(t));
        auto fields = calendar.fields(d);
        bool same = zone.secondsFromGMT(d) == tm.tm_gmtoff && formatter->string(d) == text &&
                    fields.day == tm.tm_mday && fields.hour == tm.tm_hour && fields.minute == tm.tm_min;
        EXPECT_TRUE(same) << "at " << t << ": offset " << zone.secondsFromGMT(d) << " vs " << tm.tm_gmtoff << ", "
                          << formatter->string(d) << " vs " << text;
        // A zone whose rules went wrong shows it in its first few moments.
        if (!same && ++failures == 3) return;
        ++count.moments;
      }
    }
  });
  ++count.zones;
}

TEST(SystemZones, EveryListedZoneAnswersAsTheSystemDoes) {
  auto zones = listedZones();
  ASSERT_GT(zones.size(), 300u) << "no zone1970.tab under " << zoneinfo::root();
  Comparison count;
  for (const auto& name : zones) {
    auto zone = TimeZone::named(name);
    ASSERT_TRUE(zone) << name;
    EXPECT_EQ(zone->identifier(), name);
    expectSameAsGlibc(name, *zone, {{k2020, k2031}, {k2039, k2043}}, count);
  }
  RecordProperty("moments", std::to_string(count.moments));
  std::cout << "compared " << zones.size() << " zones at " << count.moments << " moments\n";
}

// The footer rules alone, as a TZ string: the form the rules take after a
// zone file's last transition, and the form $TZ may hold.
TEST(SystemZones, EveryFooterRuleAnswersAsTheSystemDoes) {
  std::set<std::string> footers;
  for (const auto& name : listedZones()) {
    std::ifstream in(zoneinfo::root() / name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 2u);
    auto start = bytes.rfind('\n', bytes.size() - 2);
    footers.insert(bytes.substr(start + 1, bytes.size() - start - 2));
  }
  Comparison count;
  for (const auto& footer : footers) {
    ScopedEnv tz("TZ", footer);
    TimeZone zone = TimeZone::current();
    EXPECT_EQ(zone.identifier(), footer);
    expectSameAsGlibc(footer, zone, {{k2020, k2031}}, count);
  }
  std::cout << "compared " << footers.size() << " footer rules at " << count.moments << " moments\n";
}

// A compiled zone file made in the test: version 2 or 3 with 64-bit times
// and a footer, or version 1 with 32-bit times only.
struct TzifFile {
  struct Type {
    std::int32_t offset;
    std::uint8_t isDaylight;
    std::string abbreviation;
  };
  char version = '2';
  std::vector<Type> types{{3600, 0, "CET"}};
  std::vector<std::pair<std::int64_t, std::uint8_t>> transitions;
  std::string footer = "CET-1CEST,M3.5.0,M10.5.0/3";
  std::uint32_t leapSeconds = 0;

  std::string bytes() const {
    std::string chars;
    std::vector<std::size_t> designations;
    for (const auto& t : types) {
      designations.push_back(chars.size());
      chars += t.abbreviation + '\0';
    }
    std::string out;
    auto be = [&](std::uint64_t v, int size) {
      for (int k = size - 1; k >= 0; --k) out += static_cast<char>((v >> (8 * k)) & 0xff);
    };
    auto block = [&](int timeSize) {
      out += "TZif";
      out += version == '1' ? '\0' : version;
      out += std::string(15, '\0');
      for (std::uint64_t count :
           {std::uint64_t{0}, std::uint64_t{0}, std::uint64_t{leapSeconds}, std::uint64_t{transitions.size()},
            std::uint64_t{types.size()}, std::uint64_t{chars.size()}})
        be(count, 4);
      for (const auto& t : transitions) be(static_cast<std::uint64_t>(t.first), timeSize);
      for (const auto& t : transitions) out += static_cast<char>(t.second);
      for (std::size_t i = 0; i < types.size(); ++i) {
        be(static_cast<std::uint32_t>(types[i].offset), 4);
        out += static_cast<char>(types[i].isDaylight);
        out += static_cast<char>(designations[i]);
      }
      out += chars;
      for (std::uint32_t i = 0; i < leapSeconds; ++i) {
        be(static_cast<std::uint64_t>(78796800 + i * 31536000LL), timeSize);
        be(i + 1, 4);
      }
    };
    block(4);
    if (version == '1') return out;
    block(8);
    return out + "\n" + footer + "\n";
  }
};

// Central Europe as a zone file lists it when it stops as soon as its
// footer can take over: the last transition starts summer time in 2021, so
// the end of that summer and everything later come from the footer.
TzifFile slimCentralEurope() {
  TzifFile f;
  f.types = {{4200, 0, "LMT"}, {3600, 0, "CET"}, {7200, 1, "CEST"}};
  f.transitions = {{-1577923200, 1}, {1616893200, 2}};  // 1920-01-01, 2021-03-28 01:00 UTC
  return f;
}

TEST(ZoneFiles, ReadsTheRulesOfEveryVersion) {
  TzifFile v3 = slimCentralEurope();
  v3.version = '3';
  v3.footer = "<-02>2<-01>,M3.5.0/-1,M10.5.0/0";
  auto rules = tz::parseTzif(v3.bytes());
  ASSERT_TRUE(rules);
  ASSERT_EQ(rules->types.size(), 3u);
  EXPECT_EQ(rules->types[0].offset, 4200);
  EXPECT_EQ(rules->types[2].abbreviation, "CEST");
  EXPECT_TRUE(rules->types[2].isDaylight);
  ASSERT_EQ(rules->transitions.size(), 2u);
  EXPECT_EQ(rules->transitions[1].at, 1616893200);
  EXPECT_EQ(rules->transitions[1].type, 2u);
  ASSERT_TRUE(rules->footer && rules->footer->daylight);
  EXPECT_EQ(rules->footer->offset, -7200);
  EXPECT_EQ(rules->footer->daylight->start.time, -3600);

  TzifFile v1 = slimCentralEurope();
  v1.version = '1';
  rules = tz::parseTzif(v1.bytes());
  ASSERT_TRUE(rules);
  EXPECT_EQ(rules->transitions.size(), 2u);
  EXPECT_FALSE(rules->footer);
}

TEST(ZoneFiles, RefusesWhatIsNotAWellFormedZoneFile) {
  struct FileChange {
    const char* what;
    std::function<void(TzifFile&)> change;
  } fileChanges[] = {
      {"unknown version", [](TzifFile& f) { f.version = 'x'; }},
      {"a type index past the types", [](TzifFile& f) { f.transitions[1].second = 3; }},
      {"transitions out of order", [](TzifFile& f) { std::swap(f.transitions[0], f.transitions[1]); }},
      {"no types",
       [](TzifFile& f) {
         f.types.clear();
         f.transitions.clear();
       }},
      {"a daylight flag that is not 0 or 1", [](TzifFile& f) { f.types[2].isDaylight = 2; }},
      {"leap seconds (a right/ zone)", [](TzifFile& f) { f.leapSeconds = 2; }},
  };
  for (const auto& c : fileChanges) {
    TzifFile f = slimCentralEurope();
    c.change(f);
    EXPECT_FALSE(tz::parseTzif(f.bytes())) << c.what;
  }

  struct ByteChange {
    const char* what;
    std::function<std::string(std::string)> change;
  } byteChanges[] = {
      {"empty", [](std::string) { return std::string(); }},
      {"another magic", [](std::string b) { return b.replace(3, 1, "F"); }},
      {"cut inside the header", [](std::string b) { return b.substr(0, 40); }},
      {"cut inside the data", [](std::string b) { return b.substr(0, b.size() - 40); }},
      {"no footer line", [](std::string b) { return b.substr(0, b.rfind('\n', b.size() - 2)); }},
      {"an abbreviation without its end",
       [](std::string b) { return b.replace(b.rfind(std::string("CEST\0", 5)) + 4, 1, "X"); }},
  };
  for (const auto& c : byteChanges) EXPECT_FALSE(tz::parseTzif(c.change(slimCentralEurope().bytes()))) << c.what;
}

// A damaged file whose last change lies millions of years ahead once made
// the ICU zone list every yearly change up to it, gigabytes of them.
TEST(ZoneFiles, AChangeFarAheadGivesNoZoneRatherThanMillionsOfChanges) {
  TzifFile f = slimCentralEurope();
  f.transitions.push_back({std::int64_t{1} << 40, 1});  // some 35,000 years ahead
  auto rules = tz::parseTzif(f.bytes());
  ASSERT_TRUE(rules);
  EXPECT_EQ(zoneinfo::icuZone("Damaged/Zone", *rules), nullptr);
  // So far ahead that its year would not fit an int.
  f.transitions.back().first = std::int64_t{6773413838801080984};
  rules = tz::parseTzif(f.bytes());
  ASSERT_TRUE(rules);
  EXPECT_EQ(zoneinfo::icuZone("Damaged/Zone", *rules), nullptr);
  // The database's own files stay as they were.
  auto vienna = zoneinfo::rules("Europe/Vienna");
  ASSERT_TRUE(vienna);
  EXPECT_NE(zoneinfo::icuZone("Europe/Vienna", *vienna), nullptr);
}

// A change long before any clock was set by the zone, as at -2^59 s in some
// files: the time it starts holds from the beginning, and the zone answers
// as without it.
TEST(ZoneFiles, AChangeInTheDistantPastOnlySaysWhatHeldBefore) {
  TzifFile f = slimCentralEurope();
  f.transitions.insert(f.transitions.begin(), {-(std::int64_t{1} << 59), 0});
  auto rules = tz::parseTzif(f.bytes());
  ASSERT_TRUE(rules);
  auto zone = zoneinfo::icuZone("Ancient/Zone", *rules);
  auto slim = tz::parseTzif(slimCentralEurope().bytes());
  ASSERT_TRUE(zone && slim);
  auto plain = zoneinfo::icuZone("Slim/Zone", *slim);
  for (double seconds : {-3e9, -1.6e9, 0.0, 1.6e9, 1.9e9}) {
    int32_t raw = 0, dst = 0, plainRaw = 0, plainDst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(seconds * 1000, false, raw, dst, status);
    plain->getOffset(seconds * 1000, false, plainRaw, plainDst, status);
    EXPECT_EQ(raw + dst, plainRaw + plainDst) << seconds;
  }

  // Every later change the same as the first: what once made yearly rules
  // start billions of years ago.
  TzifFile same;
  same.types = {{38144, 0, "LMT"}, {0, 0, "X"}};
  same.footer = "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0";
  same.transitions = {{-71493546936993828, 1}, {352216800, 1}, {372785400, 1}};
  rules = tz::parseTzif(same.bytes());
  ASSERT_TRUE(rules);
  EXPECT_NE(zoneinfo::icuZone("Same/Zone", *rules), nullptr);
}

TEST(ZoneFiles, TheFooterTakesOverRightAfterTheLastTransition) {
  testing::TempDir dir;
  struct Case {
    const char* name;
    TzifFile file;
  } cases[] = {
      {"Slim", slimCentralEurope()},
      {"NoFooter",
       [] {
         auto f = slimCentralEurope();
         f.footer = "";
         return f;
       }()},
      {"Version1",
       [] {
         auto f = slimCentralEurope();
         f.version = '1';
         return f;
       }()},
  };
  Comparison count;
  for (const auto& c : cases) {
    auto path = dir.path() / c.name;
    testing::writeText(path, c.file.bytes());
    ScopedEnv tz("TZ", path.string());
    TimeZone zone = TimeZone::current();
    EXPECT_EQ(zone.identifier(), path.string());
    expectSameAsGlibc(path.string(), zone, {{k2020, k2031}}, count);
  }
}

TEST(PosixRules, FormsZoneFilesDoNotUseAnswerAsGlibcDoes) {
  const char* rules[] = {
      "XXX3YYY,J60/2,J300/2",  // Julian days: day 60 is 1 March in every year
      "XXX3YYY,40/2,J300/2",   // a zero-based day before the leap day
      "<+0530>-5:30<+0630>-6:30:15,M1.2.0/-3,M11.5.6/100",
      "ABC+12:34:56",
  };
  Comparison count;
  for (const char* rule : rules) {
    ScopedEnv tz("TZ", rule);
    expectSameAsGlibc(rule, TimeZone::current(), {{k2020, k2031}}, count);
  }
}

TEST(PosixRules, DaylightSavingTimeAllYear) {
  // Zone files write it as daylight time from 1 January 00:00 to 31 December
  // 25:00; glibc leaves the first hours of each year in standard time, the
  // form's own definition does not.
  ScopedEnv tz("TZ", "EST5EDT,0/0,J365/25");
  TimeZone zone = TimeZone::current();
  for (std::int64_t t : {k2020 - 1, k2020, k2020 + 4 * 3600 + 59 * 60, k2020 + 180 * 86400, k2031})
    EXPECT_EQ(zone.secondsFromGMT(Date::since1970(static_cast<double>(t))), -4 * 3600) << t;
}

TEST(PosixRules, WithoutChangesDaylightTimeFollowsTheUnitedStatesRules) {
  // What the reference tz code assumes; glibc's guess from its posixrules
  // file ends summer time hours early.
  ScopedEnv tz("TZ", "XST5XDT");
  TimeZone zone = TimeZone::current();
  struct Case {
    const char* at;
    int offset;
  } cases[] = {{"2020-03-08T06:59:59Z", -5},
               {"2020-03-08T07:00:00Z", -4},
               {"2020-11-01T05:59:59Z", -4},
               {"2020-11-01T06:00:00Z", -5}};
  for (const auto& c : cases) EXPECT_EQ(zone.secondsFromGMT(*parseISO8601(c.at)), c.offset * 3600) << c.at;
}

TEST(PosixRules, RefusesMalformedRules) {
  const char* rules[] = {
      "",
      "EST",
      "ES5",
      "EST5x",
      "<+05-5",
      "<+5>-5",
      "EST25",
      "EST5ED",
      "EST5EDT,",
      "EST5EDT,M3.2.0",
      "EST5EDT,M13.2.0,M11.1.0",
      "EST5EDT,M3.6.0,M11.1.0",
      "EST5EDT,M3.2.7,M11.1.0",
      "EST5EDT,J0,J365",
      "EST5EDT,366,J365",
      "EST5EDT,M3.2.0/168,M11.1.0",
      "EST5EDT,M3.2.0/2:60,M11.1.0",
      "EST5EDT,M3.2.0,M11.1.0,",
  };
  for (const char* rule : rules) EXPECT_FALSE(tz::parsePosixRule(rule)) << rule;
}

TEST(ZoneNames, OnlyPlainZoneNamesBecomePaths) {
  const char* valid[] = {"Europe/Vienna", "America/Argentina/Buenos_Aires", "Etc/GMT+5", "Etc/GMT-14", "UTC",
                         "EST5EDT",       "America/Port-au-Prince"};
  for (const char* name : valid) EXPECT_TRUE(zoneinfo::isZoneName(name)) << name;
  const std::string invalid[] = {
      "",
      "/etc/passwd",
      "../etc/passwd",
      "Europe/../../etc/passwd",
      "Europe//Vienna",
      "Europe/",
      "./UTC",
      "right/Europe/Vienna",
      "posix/UTC",
      "localtime",
      "posixrules",
      "zone.tab",
      "Europe\\Vienna",
      "Europe/Vienna ",
      "\xC3\x89urope/Vienna",
      std::string("UTC\0/x", 6),
      std::string(200, 'A'),
  };
  for (const auto& name : invalid) EXPECT_FALSE(zoneinfo::isZoneName(name)) << name;
}

TEST(ZoneNames, ANameFromOutsideNeverReadsAFileOutsideTheDatabase) {
  // Every file here is a good zone file; only the ones the database holds
  // under a plain name may be found.
  testing::TempDir dir;
  const std::string zone = slimCentralEurope().bytes();
  testing::writeText(dir.path() / "zoneinfo" / "Test" / "Inside", zone);
  testing::writeText(dir.path() / "zoneinfo" / "lowercase", zone);
  testing::writeText(dir.path() / "secret" / "Zone", zone);
  ScopedEnv tzdir("TZDIR", (dir.path() / "zoneinfo").string());

  EXPECT_TRUE(TimeZone::named("Test/Inside"));
  for (const std::string& name : {std::string("../secret/Zone"), (dir.path() / "secret" / "Zone").string(),
                                  std::string("Test/../../secret/Zone"), std::string("lowercase")})
    EXPECT_FALSE(TimeZone::named(name)) << name;
}

TEST(ZoneNames, NamesOnlyICUKnowsStillWork) {
  // "AET" is ICU's old alias of Sydney; the system's database has no such file.
  auto zone = TimeZone::named("AET");
  ASSERT_TRUE(zone);
  EXPECT_EQ(zone->secondsFromGMT(Date::since1970(k2020)), 11 * 3600);
  EXPECT_FALSE(TimeZone::named("Mars/Olympus_Mons"));
}

TEST(ZoneNames, TheUsersZoneFromTZ) {
  struct Case {
    const char* tz;
    const char* identifier;
    int offset;  // on 2020-01-01
  } cases[] = {
      {":Asia/Almaty", "Asia/Almaty", 6 * 3600},
      {"/usr/share/zoneinfo/Asia/Tokyo", "Asia/Tokyo", 9 * 3600},
      {"<+0330>-3:30", "<+0330>-3:30", 12600},
      {"Not a zone!", "GMT", 0},
  };
  for (const auto& c : cases) {
    ScopedEnv tz("TZ", c.tz);
    TimeZone zone = TimeZone::current();
    EXPECT_EQ(zone.identifier(), c.identifier) << c.tz;
    EXPECT_EQ(zone.secondsFromGMT(Date::since1970(k2020)), c.offset) << c.tz;
  }
}

TEST(ZoneNames, TheZoneALinkNames) {
  testing::TempDir dir;
  struct Case {
    const char* target;
    std::optional<std::string> name;
  } cases[] = {
      {"/usr/share/zoneinfo/Europe/Vienna", "Europe/Vienna"},
      {"../usr/share/zoneinfo/America/Argentina/Salta", "America/Argentina/Salta"},
      {"/usr/share/zoneinfo/right/Europe/Vienna", std::nullopt},
      {"/opt/zones/Vienna", std::nullopt},
  };
  for (const auto& c : cases) {
    auto link = dir.path() / "localtime";
    std::filesystem::remove(link);
    std::filesystem::create_symlink(c.target, link);
    EXPECT_EQ(zoneinfo::linkedZoneName(link), c.name) << c.target;
  }
  testing::writeText(dir.path() / "file", "");
  EXPECT_EQ(zoneinfo::linkedZoneName(dir.path() / "file"), std::nullopt);
}

}  // namespace
}  // namespace brisel::platform
