/*
 * Checks how raw metric values become display text and how the shared formatters are handed out.
 * Table tests cover rounding, unit conversion and compass sectors at their exact boundaries. The
 * formatter tests compare shared pointers, so they check for the same object and not merely for
 * equal output, from one thread and then from eight at once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <thread>
#include <vector>

#include "model/units.hpp"

namespace brisel {
namespace {

using platform::Date;

const TempUnit C = TempUnit::celsius, F = TempUnit::fahrenheit;

TEST(TempUnitTest, TemperatureRounding) {
  // Halves round away from zero, so -0.5 becomes -1 and -21.5 becomes -22. Fahrenheit is rounded
  // after conversion: 22 gives 71.6, then 72.
  struct Case {
    TempUnit unit;
    double celsius;
    std::int64_t expected;
  } cases[] = {{C, 21.5, 22}, {C, -0.5, -1}, {F, 22, 72}, {C, -40, -40}, {F, -40, -40}, {F, 0, 32}, {C, -21.5, -22}};
  for (const auto& c : cases) EXPECT_EQ(c.unit.temp(c.celsius), c.expected) << c.celsius;
}

TEST(TempUnitTest, WindAndDistance) {
  EXPECT_EQ(C.wind(10), (TempUnit::Measure{"10", "km/h"}));
  EXPECT_EQ(F.wind(10), (TempUnit::Measure{"6", "mph"}));
  // Below 10 the distance keeps one decimal, and the choice is made before rounding: 9.96 km
  // prints as "10.0", while 10.04 km prints as "10".
  EXPECT_EQ(C.distance(9960), (TempUnit::Measure{"10.0", "km"}));
  EXPECT_EQ(C.distance(10040), (TempUnit::Measure{"10", "km"}));
  EXPECT_EQ(F.distance(24000), (TempUnit::Measure{"15", "mi"}));
  EXPECT_EQ(C.distance(1260), (TempUnit::Measure{"1.3", "km"}));
  // Not-a-number input neither crashes nor hangs.
  EXPECT_NO_THROW(C.distance(std::nan("")));
  EXPECT_NO_THROW(F.wind(INFINITY));
}

TEST(TempUnitTest, RawValuesAndSymbols) {
  EXPECT_EQ(TempUnit::fromRaw("celsius"), C);
  EXPECT_EQ(TempUnit::fromRaw("fahrenheit"), F);
  // Raw values are matched with case.
  EXPECT_FALSE(TempUnit::fromRaw("Celsius"));
  EXPECT_FALSE(TempUnit::fromRaw("kelvin"));
  EXPECT_EQ(C.symbol(), "°C");
  EXPECT_EQ(F.symbol(), "°F");
  EXPECT_EQ(TempUnit::allCases().front(), C);
}

TEST(FmtTest, Compass) {
  // Eight sectors of 45 degrees are centred on their points, and each includes its lower edge:
  // 22.5 is already NE, while -22.5, the same as 337.5, is still N. Angles outside 0 to 360 wrap,
  // so 725 counts as 5.
  struct Case {
    double degrees;
    const char* point;
  } cases[] = {{0, "N"},   {359, "N"}, {-10, "N"}, {360, "N"},  {22.5, "NE"}, {22.49, "N"},
               {180, "S"}, {-90, "W"}, {725, "N"}, {315, "NW"}, {-22.5, "N"}, {-22.51, "NW"}};
  for (const auto& c : cases) EXPECT_EQ(Fmt::compass(c.degrees), c.point) << c.degrees;
  EXPECT_NO_THROW(Fmt::compass(std::nan("")));
}

TEST(FmtTest, FormattersAreSharedPerKey) {
  auto zone = *platform::TimeZone::named("Europe/Vienna");
  EXPECT_EQ(Fmt::time(zone), Fmt::time(zone));
  EXPECT_NE(Fmt::time(zone), Fmt::hour(zone));
  EXPECT_NE(Fmt::time(zone), Fmt::time(*platform::TimeZone::named("Asia/Tokyo")));
  Date t = Date::since1970(1772607600);  // 07:00 in Vienna
  // The timestamp is 07:00 UTC and Vienna is one hour ahead in March before summer time, hence
  // "08".
  EXPECT_EQ(Fmt::hour(zone)->string(t), "08");
}

TEST(FmtTest, ConcurrentLookupsAgreeOnOneFormatter) {
  auto zone = *platform::TimeZone::named("America/Chicago");
  std::vector<std::shared_ptr<const platform::DateFormatter>> seen(8);
  std::vector<std::thread> threads;
  // Each thread writes only its own preallocated slot, so the vector needs no lock; i is captured
  // by value because the loop goes on changing it.
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      seen[i] = Fmt::weekday(zone);
      (void)seen[i]->string(Date::since1970(1772607600.0 + i));
    });
  // All slots must be written before they are compared below.
  for (auto& t : threads) t.join();
  for (auto& f : seen) EXPECT_EQ(f, seen[0]);
}

TEST(SafeTest, IndexOutsideGivesNone) {
  std::vector<int> list{1, 2, 3};
  EXPECT_EQ(safe(list, 0), 1);
  // 3 is the first index past the end of three elements, and a negative index is refused in the
  // same way.
  EXPECT_EQ(safe(list, 3), std::nullopt);
  EXPECT_EQ(safe(list, -1), std::nullopt);
}

}  // namespace
}  // namespace brisel
