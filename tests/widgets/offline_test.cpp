// A long-lived host's last good forecasts: what a reload whose fetch fails
// shows instead of the placeholder.
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "platform/foundation/clock.hpp"
#include "support/clock_pin.hpp"
#include "widgets/provider.hpp"

namespace brisel {
namespace {

const Place kA{"A", std::nullopt, std::nullopt, 10, 20, false};
const Place kB{"B", std::nullopt, std::nullopt, 30, 40, false};

Forecast fetchedAt(double seconds, double temperature = 5) {
  Forecast f;
  f.fetchedAt = Date::since1970(seconds);
  f.current.temperature = temperature;
  return f;
}

TEST(ForecastMemoryTest, RecallsAForecastYoungerThan12Hours) {
  ForecastMemory memory;
  memory.remember(kA, fetchedAt(1000, 7));
  struct Case {
    double now;
    bool kept;
  } cases[] = {{1000, true},
               {1000 + 3600, true},
               {1000 + 12 * 3600 - 1, true},
               {1000 + 12 * 3600, false},
               {1000 + 30 * 3600, false}};
  // The limit itself is out: 43199 s after the fetch the forecast is still given, at 43200 s it is
  // not.
  for (const auto& c : cases) {
    auto got = memory.recall(kA, Date::since1970(c.now));
    ASSERT_EQ(got.has_value(), c.kept) << c.now;
    if (got) {
      EXPECT_EQ(got->current.temperature, 7);
    }
  }
  EXPECT_FALSE(memory.recall(kB, Date::since1970(1000)));
  // The latest success is the one kept.
  memory.remember(kA, fetchedAt(5000, 9));
  // This moment, 48199, lies past the first record's limit of 44200, so only the second one, with
  // its own fetch time, can answer.
  EXPECT_EQ(memory.recall(kA, Date::since1970(5000 + 12 * 3600 - 1))->current.temperature, 9);
}

// Fetches answer from a table that each step of a test rewrites.
struct FakeService {
  std::mutex mutex;
  std::map<std::string, bool> up;  // by place name
  OpenMeteo::Forecasts operator()(const std::vector<Place>& places) {
    // Held for the whole call, since up[...] adds a false entry for a name it does not know.
    std::lock_guard lock(mutex);
    OpenMeteo::Forecasts out;
    for (const auto& place : places) {
      OpenMeteo::PlaceForecast got;
      // A place that is down gets an error in its own result and nothing is thrown, so one place
      // can fail while another succeeds. A success is stamped with the pinned time, which is the
      // number the steps expect after the @.
      if (up[place.name])
        got.forecast = fetchedAt(platform::Clock::now().timeIntervalSince1970);
      else
        got.error = std::make_exception_ptr(std::runtime_error("offline"));
      out.places.push_back(std::move(got));
    }
    return out;
  }
};

// Turns a result into name, state and fetch time, such as A:stale@1000000, for a step to compare.
std::string describe(const PlaceWeather& city) {
  if (!city.forecast) return city.place.name + ":none";
  return city.place.name + (city.isStale ? ":stale@" : ":fresh@") +
         std::to_string(long(city.forecast->fetchedAt.timeIntervalSince1970));
}

TEST(OfflineFallbackTest, FailedFetchesShowTheLastGoodForecastForTwelveHours) {
  BriselProvider provider{true, std::make_shared<ForecastMemory>()};
  FakeService service;
  // The mutex makes FakeService impossible to copy, so a lambda that refers to it is handed over
  // instead.
  auto fetch = [&](const std::vector<Place>& p) { return service(p); };
  const double t0 = 1'000'000;
  struct Step {
    double at;
    bool aUp, bUp;
    std::vector<std::string> cities;
    double reloadAfter;
  } steps[] = {
      {t0, true, true, {"A:fresh@1000000", "B:fresh@1000000"}, 1800},
      // A fails after a success: its old forecast, marked stale; B fresh.
      {t0 + 3600, false, true, {"A:stale@1000000", "B:fresh@1003600"}, 1800},
      // Both fail: nothing was fetched, so the retry comes after 900 s.
      {t0 + 7200, false, false, {"A:stale@1000000", "B:stale@1003600"}, 900},
      // Twelve hours after A's last success it is no better than none.
      {t0 + 12 * 3600, false, false, {"A:none", "B:stale@1003600"}, 900},
      {t0 + 13 * 3600, true, false, {"A:fresh@1046800", "B:none"}, 1800},
  };
  // The steps share one memory and must run in this order. At +12 h A's success is 43200 s old and
  // gone, while B's, from 1003600, is 39600 s old; an hour later B reaches 43200 s too.
  for (const auto& s : steps) {
    testing::ClockPin clock(Date::since1970(s.at));
    service.up = {{"A", s.aUp}, {"B", s.bUp}};
    auto cities = provider.fetchAll({kA, kB}, fetch).cities;
    std::vector<std::string> got;
    for (const auto& c : cities) got.push_back(describe(c));
    EXPECT_EQ(got, s.cities) << "at +" << s.at - t0;
    BriselEntry entry{platform::Clock::now(), cities, TempUnit::celsius, false};
    // With the clock pinned the difference is exact. One fresh forecast among the cities is enough
    // for the 1800 s.
    EXPECT_EQ(BriselProvider::reloadDate({entry}) - platform::Clock::now(), s.reloadAfter) << "at +" << s.at - t0;
  }
}

TEST(OfflineFallbackTest, WithoutMemoryAFailedFetchHasNoForecast) {
  testing::ClockPin clock(Date::since1970(1000));
  BriselProvider provider{false};
  FakeService service;
  service.up = {{"A", true}};
  auto fetch = [&](const std::vector<Place>& p) { return service(p); };
  // This success is what a memory would have kept; the second fetch must not bring it back.
  ASSERT_TRUE(provider.fetchAll({kA}, fetch).cities[0].forecast);
  service.up = {{"A", false}};
  auto again = provider.fetchAll({kA}, fetch).cities;
  EXPECT_FALSE(again[0].forecast);
  EXPECT_FALSE(again[0].isStale);
}

}  // namespace
}  // namespace brisel
