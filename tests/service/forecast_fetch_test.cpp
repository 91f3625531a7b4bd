// A timeline's forecasts as the service sees them: one request for all
// places, refusals retried as asked and within the time limit, never more
// than two requests of the process at once, and the shared cache in front.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "fixtures.hpp"
#include "model/entry.hpp"
#include "platform/foundation/clock.hpp"
#include "platform/foundation/files.hpp"
#include "platform/foundation/settings.hpp"
#include "service/forecast_batch.hpp"
#include "service/forecast_cache.hpp"
#include "service/forecast_fetch.hpp"
#include "support/clock_pin.hpp"
#include "support/local_server.hpp"
#include "support/support.hpp"

namespace brisel {
namespace {

using namespace std::chrono_literals;
using platform::json::Value;
using testing::CountingService;
using testing::LocalServer;
using testing::RecordedRequest;
using testing::Reply;

// Latitude 40 + i and longitude 10.5 * i make each place recognisable in a query: P1 is 41.0 and
// 10.5, P3 is 43.0 and 31.5.
std::vector<Place> numbered(int n) {
  std::vector<Place> out;
  for (int i = 1; i <= n; ++i)
    out.push_back(Place{"P" + std::to_string(i), std::nullopt, std::nullopt, 40.0 + i, 10.5 * i, false});
  return out;
}

// "yes" / "no" / "earlier" per place.
std::vector<std::string> shown(const OpenMeteo::Forecasts& got) {
  std::vector<std::string> out;
  for (const auto& p : got.places) out.push_back(!p.forecast ? "no" : p.isEarlier ? "earlier" : "yes");
  return out;
}

// Each test has a server and a folder of its own, so no cached forecast or counted request carries
// over. Typically a test puts a CountingService or a fixed reply on the server, calls fetch and
// compares the outcome with what the server saw.
class ForecastFetch : public ::testing::Test {
 protected:
  OpenMeteo::Forecasts fetch(const std::vector<Place>& places, std::chrono::milliseconds limit = 10s,
                             bool cached = true) {
    OpenMeteo::FetchOptions options;
    options.endpoint = server.url("/v1/forecast");
    options.timeLimit = limit;
    if (cached) options.cacheFolder = cacheDir();
    return OpenMeteo::forecasts(places, options);
  }
  std::filesystem::path cacheDir() const { return dir.path() / "forecasts"; }

  // Declared above pin, which is built from it. Cache ages and retryAt are reckoned from this
  // moment, so they don't drift while a test runs.
  const Date now = testing::at("2026-12-16T10:20:00Z");
  testing::ClockPin pin{now};
  testing::TempDir dir;
  LocalServer server;
};

TEST(ForecastRequest, PlacesGoInOneRequestAsCommaSeparatedLists) {
  const std::string endpoint = "https://example.org/v1/forecast";
  // The parameters are the same for one place and for several; only the two coordinate lists grow,
  // in the order of the places. A whole degree is written with its decimal, as 41.0.
  const std::string rest = "&" + OpenMeteo::forecastParameters();
  struct Case {
    std::vector<Place> places;
    std::string coordinates;
  } cases[] = {
      {{WidgetDefaults::fallbackPlace()}, "latitude=47.2692&longitude=11.4041"},
      {numbered(3), "latitude=41.0,42.0,43.0&longitude=10.5,21.0,31.5"},
      {{Place{"S", std::nullopt, std::nullopt, -33.8688, -0.12, false}, WidgetDefaults::fallbackPlace()},
       "latitude=-33.8688,47.2692&longitude=-0.12,11.4041"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OpenMeteo::forecastURL(c.places, endpoint), endpoint + "?" + c.coordinates + rest);
  // One place asks exactly as a single request does.
  EXPECT_EQ(OpenMeteo::forecastURL({WidgetDefaults::fallbackPlace()}, endpoint),
            OpenMeteo::forecastURL(WidgetDefaults::fallbackPlace(), endpoint));
}

TEST(ForecastBatch, EachElementDecodesOnItsOwnAndFindsItsPlace) {
  const Value good = testing::forecastBody(24, 2);
  auto numberedAs = [&](int id) {
    Value v = good;
    v["location_id"] = id;
    return v;
  };
  // Valid JSON with no forecast in it, so it fails when the element is decoded and not when the
  // body is parsed.
  const Value broken = {{"timezone", "UTC"}};
  struct Case {
    const char* what;
    std::string body;
    std::size_t count;
    std::vector<bool> decoded;
  } cases[] = {
      {"one place, the object itself", good.dump(), 1, {true}},
      {"one place in an array", Value::array({good}).dump(), 1, {true}},
      {"in order", testing::answerFor(3, good), 3, {true, true, true}},
      {"one broken element", testing::answerWith({good, broken, good}), 3, {true, false, true}},
      {"an element that is no object", Value::array({good, 7, numberedAs(2)}).dump(), 3, {true, false, true}},
      {"last first, by location_id", Value::array({numberedAs(2), numberedAs(1), good}).dump(), 3, {true, true, true}},
      {"too few", testing::answerFor(2, good), 3, {true, true, false}},
      {"an id out of range and a repeated one",
       Value::array({good, numberedAs(9), numberedAs(0)}).dump(),
       2,
       {true, false}},
      {"without ids, by position", Value::array({good, broken}).dump(), 2, {true, false}},
  };
  for (const auto& c : cases) {
    // The result is laid out by place and has one element for each place asked for, however many
    // arrive. With three elements for two places, id 9 names no place and the second claim on
    // place 0 doesn't slide on to place 1, which stays without a forecast.
    auto elements = OpenMeteo::decodeBatch(c.body, c.count);
    ASSERT_EQ(elements.size(), c.count) << c.what;
    for (std::size_t i = 0; i < c.count; ++i) {
      // A place has either both the decoded dto and its json, or an error, never a mix.
      EXPECT_EQ(elements[i].dto.has_value(), c.decoded[i]) << c.what << " #" << i;
      EXPECT_EQ(elements[i].json.has_value(), c.decoded[i]) << c.what << " #" << i;
      EXPECT_EQ(elements[i].error != nullptr, !c.decoded[i]) << c.what << " #" << i;
    }
  }
  // The body as a whole must be JSON, and an array for several places.
  for (const std::string& body : {std::string("not json"), good.dump(), std::string("[")})
    EXPECT_THROW(OpenMeteo::decodeBatch(body, 2), platform::json::DecodingError) << body;
}

TEST_F(ForecastFetch, SixPlacesAreOneRequest) {
  CountingService service(server);
  auto got = fetch(numbered(6));
  EXPECT_EQ(shown(got), std::vector<std::string>(6, "yes"));
  EXPECT_EQ(service.requests(), 1);
  EXPECT_EQ(service.places(), 6);
  EXPECT_FALSE(got.retryAt);
}

TEST_F(ForecastFetch, RefusedCombinedRequestFallsBackToOnePlaceAtATime) {
  // A list of places is refused with 400, a single place is answered. The 50 ms delay keeps each
  // request open long enough for overlapping ones to show in mostAtOnce.
  CountingService service(
      server,
      [](const RecordedRequest& r, int) {
        return testing::placesAsked(r.query) > 1 ? Reply{400, R"({"error":true,"reason":"lists"})"}
                                                 : CountingService::everyPlace(r, 1);
      },
      50ms);
  auto got = fetch(numbered(4));
  EXPECT_EQ(shown(got), std::vector<std::string>(4, "yes"));
  EXPECT_EQ(service.requests(), 5);  // the combined one, then each place
  EXPECT_EQ(service.mostAtOnce(), 1);
  auto requests = server.requests();
  // Starts at 1 to skip the combined request, which makes i the number of the place as well. The
  // "&" right after the latitude shows that there is no list: request 2 begins with
  // "latitude=42.0&".
  for (std::size_t i = 1; i < requests.size(); ++i)
    EXPECT_EQ(requests[i].query.rfind("latitude=" + std::to_string(40 + i) + ".0&", 0), 0u) << requests[i].query;
}

TEST_F(ForecastFetch, RetriesWhatTheServiceAsksToRetryAndNothingElse) {
  struct Case {
    const char* what;
    std::vector<Reply> replies;  // in turn; the last repeats
    std::vector<std::string> shown;
    int requests;
    // A lower bound only: the shortest waits of the third case, 0.5 s and 1 s, make 1.5. An upper
    // bound would fail on a busy machine.
    double atLeastSeconds;  // between the first request and the last
  } cases[] = {
      {"429 with Retry-After",
       {Reply{429, ""}.withHeader("Retry-After", "1"), Reply{200, testing::answerFor(2)}},
       {"yes", "yes"},
       2,
       1.0},
      {"503 with Retry-After",
       {Reply{503, ""}.withHeader("Retry-After", "1"), Reply{200, testing::answerFor(2)}},
       {"yes", "yes"},
       2,
       1.0},
      // Waits of 0.5-1.5 s, then 1-3 s.
      {"429 without it, growing waits",
       {Reply{429, "Too many concurrent requests"}, Reply{429, ""}, Reply{200, testing::answerFor(2)}},
       {"yes", "yes"},
       3,
       1.5},
      {"403 over quota", {Reply{403, R"({"error":true})"}, Reply{200, testing::answerFor(2)}}, {"no", "no"}, 1, 0},
      {"503 without Retry-After", {Reply{503, ""}, Reply{200, testing::answerFor(2)}}, {"no", "no"}, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new server for each case starts its list of requests at zero, and no cache folder is set
    // below, so no case is answered from the one before.
    LocalServer local;
    // The server may run the handler on a thread of its own, hence the atomic; it is shared so
    // that copies of the handler count together.
    auto turn = std::make_shared<std::atomic<std::size_t>>(0);
    local.on("/v1/forecast", [&c, turn](const RecordedRequest&) {
      // fetch_add gives 0, 1, 2 and so on, and min holds it at the last reply. In the cases that
      // must not be retried that reply is a 200, so a wrong retry would show as "yes".
      return c.replies[std::min(turn->fetch_add(1), c.replies.size() - 1)];
    });
    OpenMeteo::FetchOptions options;
    options.endpoint = local.url("/v1/forecast");
    options.timeLimit = 15s;
    auto got = OpenMeteo::forecasts(numbered(2), options);
    EXPECT_EQ(shown(got), c.shown);
    auto requests = local.requests();
    ASSERT_EQ(static_cast<int>(requests.size()), c.requests);
    EXPECT_GE(std::chrono::duration<double>(requests.back().received - requests.front().received).count(),
              c.atLeastSeconds);
    EXPECT_FALSE(got.retryAt);
  }
}

TEST_F(ForecastFetch, NeverWaitsPastTheTimeLimitAndSaysWhenToComeBack) {
  CountingService service(server, [](const RecordedRequest&, int) {
    return Reply{429, ""}.withHeader("Retry-After", "120");
  });
  // Real time, which the pin doesn't touch. A wait of 120 s can't fit into 2 s, so fetch has to
  // give up early and not sleep until the limit.
  auto started = std::chrono::steady_clock::now();
  auto got = fetch(numbered(2), 2s);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  EXPECT_EQ(shown(got), (std::vector<std::string>{"no", "no"}));
  EXPECT_EQ(service.requests(), 1);
  ASSERT_TRUE(got.retryAt);
  // The pinned time plus the 120 s asked for, with up to a second of slack. The later pin at now +
  // 121 lies at the far end of that range, so the wait is over by then in any case.
  EXPECT_GE(*got.retryAt - now, 120);
  EXPECT_LE(*got.retryAt - now, 121);
  // Every program honours the wait: the next fetch does not ask.
  got = fetch(numbered(2), 2s);
  EXPECT_EQ(service.requests(), 1);
  EXPECT_TRUE(got.retryAt);
  // Once it has passed, they ask again.
  testing::ClockPin later(now + 121);
  CountingService recovered(server);
  EXPECT_EQ(shown(fetch(numbered(2))), (std::vector<std::string>{"yes", "yes"}));
  EXPECT_EQ(recovered.requests(), 1);
}

TEST_F(ForecastFetch, AtMostTwoRequestsOfTheProcessAreInFlight) {
  // 150 ms for each answer makes the six threads pile up. Checking for exactly 2 at once rules out
  // both a missing limit and requests sent one by one.
  CountingService service(server, CountingService::everyPlace, 150ms);
  std::vector<std::thread> timelines;
  std::atomic<int> complete{0};
  for (int i = 0; i < 6; ++i)
    timelines.emplace_back([&, i] {
      // Without the cache: each thread's place is its own request.
      auto got = fetch({numbered(6)[i]}, 10s, false);
      complete += got.places[0].forecast.has_value();
    });
  for (auto& t : timelines) t.join();
  EXPECT_EQ(complete, 6);
  EXPECT_EQ(service.requests(), 6);
  EXPECT_EQ(service.mostAtOnce(), 2);
}

TEST_F(ForecastFetch, TheCacheAnswersForFifteenMinutesAndStandsInForTwelveHours) {
  const auto places = numbered(2);
  CountingService service(server);
  ASSERT_EQ(shown(fetch(places)), (std::vector<std::string>{"yes", "yes"}));
  ASSERT_EQ(service.requests(), 1);

  // Both limits are exclusive. At 899 s the entry is still fresh; from 900 s the service is asked
  // and the entry stands in as "earlier", up to 43199 s; at 43200 s it no longer counts.
  struct Case {
    double after;
    int status;  // of the service then
    std::vector<std::string> shown;
    int requests;  // new ones
  } cases[] = {
      {60, 500, {"yes", "yes"}, 0},
      {15 * 60 - 1, 500, {"yes", "yes"}, 0},
      {15 * 60, 500, {"earlier", "earlier"}, 1},
      {12 * 3600 - 1, 500, {"earlier", "earlier"}, 1},
      {12 * 3600, 500, {"no", "no"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    testing::ClockPin later(now + c.after);
    // The service fails from here on, so a forecast shown can only come from the cache.
    server.on("/v1/forecast", Reply{c.status, ""});
    auto before = server.requests().size();
    auto got = fetch(places);
    EXPECT_EQ(shown(got), c.shown);
    EXPECT_EQ(static_cast<int>(server.requests().size() - before), c.requests);
    for (const auto& p : got.places)
      if (p.forecast) {
        // A failed refresh must not renew the entry, otherwise the ages in the later cases would
        // count from the wrong moment.
        EXPECT_EQ(p.forecast->fetchedAt, now);
      }
  }
}

TEST_F(ForecastFetch, OnlyPlacesTheCacheLacksAreAskedFor) {
  CountingService service(server);
  auto all = numbered(3);
  ASSERT_EQ(shown(fetch({all[1]})), std::vector<std::string>{"yes"});
  auto got = fetch(all);
  EXPECT_EQ(shown(got), (std::vector<std::string>{"yes", "yes", "yes"}));
  EXPECT_EQ(service.requests(), 2);
  EXPECT_EQ(service.places(), 3);
  // Place 2, at 42.0 and 21.0, came from the cache and is missing from both lists. The second
  // element of this answer therefore belongs to the third place.
  EXPECT_EQ(server.requests().back().query.rfind("latitude=41.0,43.0&longitude=10.5,31.5&", 0), 0u);
}

TEST_F(ForecastFetch, ACacheFolderThatCannotBeMadeOnlyGoesWithoutTheCache) {
  CountingService service(server);
  testing::writeText(dir.path() / "file", "");
  OpenMeteo::FetchOptions options;
  options.endpoint = server.url("/v1/forecast");
  // A regular file stands where the parent folder should be, so the folder can't be created. The
  // second round then has nothing to read and asks again: two fetches, two requests.
  options.cacheFolder = dir.path() / "file" / "forecasts";
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(shown(OpenMeteo::forecasts(numbered(2), options)), (std::vector<std::string>{"yes", "yes"}));
  EXPECT_EQ(service.requests(), 2);
}

TEST_F(ForecastFetch, ABrokenEntryIsIgnoredAndReplaced) {
  CountingService service(server);
  const Place place = numbered(1)[0];
  OpenMeteo::ForecastCache cache(cacheDir());
  const auto file = cache.fileFor(server.url("/v1/forecast"), OpenMeteo::ForecastCache::request(place));
  // In turn: JSON cut short, an array, an object without fields, the right request with a body
  // that is no forecast, and a proper forecast stored for another request. The last one shows that
  // the request inside the entry counts, not only the file name.
  for (const std::string& broken :
       {std::string("{\"request\":"), std::string("[]"), std::string("{}"),
        OpenMeteo::encodeCacheEntry({OpenMeteo::ForecastCache::request(place), now, Value{{"timezone", "UTC"}}}),
        OpenMeteo::encodeCacheEntry({"latitude=1&longitude=2", now, testing::forecastBody(24, 2)})}) {
    SCOPED_TRACE(broken.substr(0, 40));
    // On the first round nothing has been stored yet, so the folder may not exist. Later rounds
    // overwrite the good entry that the round before left behind.
    platform::files::createDirectories(cacheDir());
    testing::writeText(file, broken);
    auto before = service.requests();
    EXPECT_EQ(shown(fetch({place})), std::vector<std::string>{"yes"});
    EXPECT_EQ(service.requests(), before + 1);
    auto entry = OpenMeteo::decodeCacheEntry(testing::readText(file));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->request, OpenMeteo::ForecastCache::request(place));
  }
}

TEST_F(ForecastFetch, TheCacheStaysWithinItsSizeDroppingTheOldestFirst) {
  OpenMeteo::ForecastCache cache(cacheDir());
  const Value big = testing::forecastBody(240, 10);
  const std::size_t entrySize = OpenMeteo::encodeCacheEntry({"x", now, big}).size();
  // As many entries as fit, plus five, so the limit is passed whatever the size of the fixture: if
  // ten fit, fifteen are stored.
  const int count = static_cast<int>(OpenMeteo::ForecastCache::maxTotalBytes / entrySize) + 5;
  std::vector<std::filesystem::path> files;
  for (int i = 0; i < count; ++i) {
    Place p{"P", std::nullopt, std::nullopt, 1.0 + i, 2, false};
    ASSERT_TRUE(cache.store("e", p, big, now));
    // Below, file i is made count - i seconds old: the first is the oldest, the last is one second
    // old. This happens right after each store, so the next store already sees the order.
    files.push_back(cache.fileFor("e", OpenMeteo::ForecastCache::request(p)));
    // Entries written in one tick of the file clock would tie.
    std::filesystem::last_write_time(files.back(),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::seconds(count - i));
  }
  std::uintmax_t total = 0;
  for (const auto& e : std::filesystem::directory_iterator(cacheDir()))
    if (e.path().extension() == ".json") total += e.file_size();
  EXPECT_LE(total, OpenMeteo::ForecastCache::maxTotalBytes);
  EXPECT_FALSE(std::filesystem::exists(files.front()));
  EXPECT_TRUE(std::filesystem::exists(files.back()));
}

TEST_F(ForecastFetch, TheKeyGoesInAHeaderAndNowhereElse) {
  const std::string key = "sk-test-8f1c2d3e4f";
  platform::settings::install({std::nullopt, std::nullopt, key});
  // Requests fail, then succeed: the key must not show in any error either.
  server.on("/v1/forecast", Reply{500, ""});
  auto failed = fetch(numbered(2), 2s, false);
  for (const auto& p : failed.places) {
    auto outcome = testing::outcomeOf([&] { std::rethrow_exception(p.error); });
    EXPECT_EQ(outcome.message.find(key), std::string::npos) << outcome.message;
  }
  CountingService service(server);
  fetch(numbered(2));
  platform::settings::install({});
  // The key is gone from the settings by now. The third place is asked for because the first two
  // are in the cache and would send no request.
  fetch({numbered(3)[2]});
  auto requests = server.requests();
  // One that failed, one with the key and one without. The indexes below rely on the 500 not being
  // retried.
  ASSERT_EQ(requests.size(), 3u);
  auto keyOf = [](const RecordedRequest& r) -> std::optional<std::string> {
    for (const auto& [name, value] : r.headers)
      if (name == "x-api-key" || name == "X-Api-Key") return value;
    return std::nullopt;
  };
  EXPECT_EQ(keyOf(requests[1]), key);
  EXPECT_EQ(requests[1].query.find(key), std::string::npos);
  EXPECT_FALSE(keyOf(requests[2]));
  for (const auto& e : std::filesystem::recursive_directory_iterator(cacheDir())) {
    EXPECT_EQ(e.path().string().find(key), std::string::npos);
    if (e.is_regular_file()) {
      EXPECT_EQ(testing::readText(e.path()).find(key), std::string::npos) << e.path();
    }
  }
}

TEST(RetryAfter, SecondsOrAnHTTPDate) {
  const Date now = testing::at("2026-12-16T10:20:00Z");
  struct Case {
    const char* value;
    std::optional<double> seconds;
  } cases[] = {
      {"1", 1},
      {"120 ", 120},
      {"0", 0},
      {"Wed, 16 Dec 2026 10:21:30 GMT", 90},
      {"Wed, 16 Dec 2026 10:00:00 GMT", 0},  // already past
      {"", std::nullopt},
      {"-5", std::nullopt},
      {"1.5", std::nullopt},
      {"soon", std::nullopt},
      {"99999999999999", std::nullopt},
  };
  // A date becomes seconds from now: 10:21:30 less 10:20:00 is 90, and a date gone by gives 0, not
  // a negative wait. A sign, a fraction or a count far too large gives nullopt, the same as no
  // usable value.
  for (const auto& c : cases) EXPECT_EQ(OpenMeteo::retryAfterSeconds(c.value, now), c.seconds) << c.value;
}

}  // namespace
}  // namespace brisel
