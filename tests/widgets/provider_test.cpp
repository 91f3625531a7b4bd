/*
 * Checks how the provider picks places, when it asks to be reloaded and what it shows in a
 * preview. The flag it is built with decides between one place and several, so the tests run both
 * settings on the same input. No test here fetches anything: the forecasts come from the sample
 * entry.
 */
#include <gtest/gtest.h>

#include "platform/foundation/clock.hpp"
#include "support/clock_pin.hpp"
#include "widgets/provider.hpp"

namespace brisel {
namespace {

// P1 lies at 1, 2 and P2 at 2, 4, so each place has its own id for the selection to match.
std::vector<Place> numbered(int n) {
  std::vector<Place> out;
  for (int i = 1; i <= n; ++i)
    out.push_back(Place{"P" + std::to_string(i), std::nullopt, std::nullopt, 1.0 * i, 2.0 * i, false});
  return out;
}

std::vector<std::string> names(const std::vector<Place>& places) {
  std::vector<std::string> out;
  for (const auto& p : places) out.push_back(p.name);
  return out;
}

// `now` lists what the provider built with false chooses, `cities` the one built with true. The
// selected place moves to the front before the list is cut to six: with P7 selected out of eight,
// P6 and P8 drop out. An id that matches nothing falls back to the stored order.
TEST(BriselProviderTest, ChoosesSelectedFirstThenCaps) {
  auto three = numbered(3), eight = numbered(8);
  Place here{"Here", std::nullopt, std::nullopt, 5, 5, true};
  struct Case {
    std::vector<Place> stored;
    std::optional<std::string> selected;
    std::vector<std::string> now, cities;
  } cases[] = {
      {three, three[2].id(), {"P3"}, {"P3", "P1", "P2"}},
      {three, std::nullopt, {"P1"}, {"P1", "P2", "P3"}},
      {three, "99.000,99.000", {"P1"}, {"P1", "P2", "P3"}},
      {eight, eight[6].id(), {"P7"}, {"P7", "P1", "P2", "P3", "P4", "P5"}},
      {eight, std::nullopt, {"P1"}, {"P1", "P2", "P3", "P4", "P5", "P6"}},
      {{}, "current", {}, {}},
      {{three[0], here, three[1]}, "current", {"Here"}, {"Here", "P1", "P2"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names(BriselProvider{false}.choosePlaces(c.stored, c.selected)), c.now);
    EXPECT_EQ(names(BriselProvider{true}.choosePlaces(c.stored, c.selected)), c.cities);
  }
}

TEST(BriselProviderTest, ReloadIntervalDependsOnAnyForecast) {
  testing::ClockPin pin(platform::Date::since1970(1000));
  auto sample = BriselEntry::sample(true);
  BriselEntry none{sample.date, {PlaceWeather{sample.cities[0].place, std::nullopt}}, TempUnit::celsius, false};
  // `one` keeps the city without a forecast and adds one that has it. A single forecast is enough
  // for the long wait: 1000 + 1800 = 2800, against 1000 + 900 = 1900 without any.
  BriselEntry one = none;
  one.cities.push_back(sample.cities[1]);
  EXPECT_EQ(BriselProvider::reloadDate({none}).timeIntervalSince1970, 1900);
  EXPECT_EQ(BriselProvider::reloadDate({one}).timeIntervalSince1970, 2800);
  EXPECT_EQ(BriselProvider::reloadDate({}).timeIntervalSince1970, 1900);
  BriselEntry empty{sample.date, {}, TempUnit::celsius, false};
  EXPECT_EQ(BriselProvider::reloadDate({empty}).timeIntervalSince1970, 1900);
}

TEST(BriselProviderTest, PlaceholderAndPreviewAreTheSampleWithoutIO) {
  wk::TimelineProviderContext preview{true, wk::WidgetFamily::systemSmall};
  EXPECT_EQ(BriselProvider{false}.placeholder(preview).cities.size(), 1u);
  EXPECT_EQ(BriselProvider{true}.placeholder(preview).cities.size(), 4u);
  std::optional<BriselEntry> got;
  // The callback writes to a local variable, so the check below holds only if it ran before
  // `getSnapshot` returned.
  BriselProvider{true}.getSnapshot(preview, [&](BriselEntry e) { got = e; });
  ASSERT_TRUE(got);  // answered at once, on this thread
  EXPECT_TRUE(got->isSample);
  EXPECT_EQ(got->cities.size(), 4u);
}

}  // namespace
}  // namespace brisel
