// The forecast operation against a real HTTP server on 127.0.0.1: what it
// asks for, what it returns, and every way the exchange can fail.
#include <gtest/gtest.h>

#include <thread>

#include "fixtures.hpp"
#include "model/entry.hpp"
#include "platform/foundation/clock.hpp"
#include "service/open_meteo.hpp"
#include "support/clock_pin.hpp"
#include "support/local_server.hpp"

namespace brisel {
namespace {

using testing::at;
using testing::forecastBody;
using testing::LocalServer;
using testing::outcomeOf;
using testing::Reply;

// The rest of the query after the coordinates. The tests compare it as one exact string, so the
// order of the fields counts as well as their names: a field added, dropped or moved in the client
// must change here too. Ten forecast days match the fixture's default body of 240 hours and 10
// days.
constexpr const char* kFields =
    "&current=temperature_2m,apparent_temperature,relative_humidity_2m,dew_point_2m,is_day,precipitation,"
    "weather_code,cloud_cover,pressure_msl,wind_speed_10m,wind_direction_10m,wind_gusts_10m,visibility,uv_index"
    "&hourly=temperature_2m,weather_code,precipitation_probability,is_day"
    "&daily=weather_code,temperature_2m_max,temperature_2m_min,sunrise,sunset,uv_index_max,"
    "precipitation_probability_max&timezone=auto&forecast_days=10";

// Googletest builds a fresh fixture for each test, so each starts with its own server and an empty
// list of requests, which the request counts below rely on.
class ForecastClient : public ::testing::Test {
 protected:
  Forecast fetch(const Place& place = WidgetDefaults::fallbackPlace()) {
    return OpenMeteo::forecast(place, server.url("/v1/forecast"), std::chrono::seconds(5));
  }

  // Must stay above the pin, since members are initialised in the order they are declared and the
  // pin reads it. It lies ten minutes after the current block's 08:00Z, so a fetch time taken from
  // the body by mistake would show.
  const platform::Date fetchTime = at("2026-12-16T08:10:00Z");
  testing::ClockPin pin_{fetchTime};
  LocalServer server;
};

TEST_F(ForecastClient, AsksForEverythingInOneRequestAndConvertsTheAnswer) {
  server.on("/v1/forecast", Reply(200, forecastBody().dump()));

  Forecast f = fetch();

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/v1/forecast");
  EXPECT_EQ(requests[0].query, std::string("latitude=47.2692&longitude=11.4041") + kFields);

  EXPECT_EQ(f.timeZone.identifier(), "Europe/Vienna");
  // The body says 09:00 with no offset; the client has to take away the 3600 seconds of
  // utc_offset_seconds to reach this instant.
  EXPECT_EQ(f.current.time, at("2026-12-16T08:00:00Z"));  // 09:00 local, UTC+1
  EXPECT_EQ(f.current.temperature, -2.4);
  EXPECT_EQ(f.current.apparent, -6.1);
  EXPECT_EQ(f.current.humidity, 81);
  EXPECT_EQ(f.current.dewPoint, -5.2);
  EXPECT_TRUE(f.current.isDay);
  EXPECT_EQ(f.current.precipitation, 0.3);
  EXPECT_EQ(f.current.code, 71);
  EXPECT_EQ(f.current.cloudCover, 100);
  EXPECT_EQ(f.current.pressure, 1021.4);
  EXPECT_EQ(f.current.windSpeed, 7.9);
  EXPECT_EQ(f.current.windDirection, 254);
  EXPECT_EQ(f.current.windGusts, 19.8);
  EXPECT_EQ(f.current.visibility, 8400);
  EXPECT_EQ(f.current.uvIndex, 0.45);

  ASSERT_EQ(f.hours.size(), 240u);
  // Local midnight on the 16th is 23:00Z on the 15th, so the first hour falls on the previous UTC
  // day.
  EXPECT_EQ(f.hours[0], (Forecast::Hour{at("2026-12-15T23:00:00Z"), -10.0, 3, 0, false}));
  // The temperature is written as the same sum the fixture computes, because the comparison is
  // exact and a rounded literal could differ in the last bit. Hour 8 is 08:00 local, inside the
  // fixture's daytime, hence code 2 and true.
  EXPECT_EQ(f.hours[8], (Forecast::Hour{at("2026-12-16T07:00:00Z"), -10.0 + 8 * 0.1, 2, 8, true}));
  // 239 is 9 * 24 + 23, so this is 23:00 local on the 25th, or 22:00Z.
  EXPECT_EQ(f.hours[239].date, at("2026-12-25T22:00:00Z"));

  ASSERT_EQ(f.days.size(), 10u);
  // Sunrise at 07:43 and sunset at 16:22 local each move back one hour, as midnight does.
  EXPECT_EQ(f.days[0], (Forecast::Day{at("2026-12-15T23:00:00Z"), 3, 1.5, -6.5, at("2026-12-16T06:43:00Z"),
                                      at("2026-12-16T15:22:00Z"), 0.9, 0}));
  EXPECT_EQ(f.days[9].date, at("2026-12-24T23:00:00Z"));
  // The fixture gives odd days code 61 and even days code 3, so day 9 also shows that codes stay
  // with their own day.
  EXPECT_EQ(f.days[9].code, 61);
  // Comes from the pinned clock; the body carries no such time.
  EXPECT_EQ(f.fetchedAt, fetchTime);
}

TEST_F(ForecastClient, WritesCoordinatesAsTheShortestTextThatReadsBack) {
  server.on("/v1/forecast", Reply(200, forecastBody(1, 1).dump()));
  // The cases cover a whole number, which keeps its ".0", a sum that needs 17 significant digits
  // to read back as the same double, and small values, which are written out in full rather than
  // with an exponent.
  struct Case {
    double latitude, longitude;
    const char* query;
  } cases[] = {
      {47.2692, 11.4041, "latitude=47.2692&longitude=11.4041"},
      {51.5, -0.12, "latitude=51.5&longitude=-0.12"},
      {-33.0, 11.0, "latitude=-33.0&longitude=11.0"},
      {0.1 + 0.2, -180, "latitude=0.30000000000000004&longitude=-180.0"},
      {0.00001, 1e-7, "latitude=0.00001&longitude=0.0000001"},
  };
  for (const auto& c : cases) fetch(Place{"X", std::nullopt, std::nullopt, c.latitude, c.longitude, false});

  auto requests = server.requests();
  // The calls run one after another, so request i belongs to case i.
  ASSERT_EQ(requests.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(requests[i].query, std::string(cases[i].query) + kFields);
}

TEST_F(ForecastClient, AcceptsOnlyStatus200) {
  // A complete, valid forecast body: only the status may decide.
  const std::string body = forecastBody(2, 1).dump();
  // Other 2xx codes are refused as well, even with a body that would decode. 204 and 304 are sent
  // empty because HTTP allows them no body.
  for (int status : {201, 203, 204, 206, 304, 400, 404, 429, 500, 503}) {
    SCOPED_TRACE(status);
    // Each call to on() for the same path has to replace the reply before it; the loop and several
    // later tests depend on that.
    server.on("/v1/forecast", Reply(status, status == 204 || status == 304 ? "" : body));
    auto outcome = outcomeOf([&] { fetch(); });
    EXPECT_EQ(outcome.kind, "badResponse");
    EXPECT_EQ(outcome.message, "Open-Meteo returned an unexpected response.");
  }
  // outcomeOf keeps just the kind and the message, so the exception is caught directly here to
  // read its value and status.
  try {
    server.on("/v1/forecast", Reply(500, body));
    fetch();
    FAIL() << "status 500 was accepted";
  } catch (const OpenMeteo::Failure& failure) {
    EXPECT_EQ(failure.value(), OpenMeteo::Failure::badResponse);
    EXPECT_EQ(failure.status(), 500);
    EXPECT_EQ(failure.errorDescription(), "Open-Meteo returned an unexpected response.");
  }
}

TEST_F(ForecastClient, FollowsRedirectsToTheForecast) {
  // The Location is a bare path, to be resolved against the server, and has a query of its own.
  server.on("/moved", Reply(301, "", "text/plain").withHeader("Location", "/v1/forecast?from=redirect"));
  server.on("/v1/forecast", Reply(200, forecastBody(3, 1).dump()));

  Forecast f = OpenMeteo::forecast(WidgetDefaults::fallbackPlace(), server.url("/moved"), std::chrono::seconds(5));

  EXPECT_EQ(f.hours.size(), 3u);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  // The redirect's query stands alone: the coordinates and fields of the first request are not
  // appended to it.
  EXPECT_EQ(requests[1].query, "from=redirect");
}

TEST_F(ForecastClient, TransportFailuresComeBackAsTransportErrorsNamingTheURL) {
  auto refused = LocalServer::refusedURL("/v1/forecast");
  try {
    OpenMeteo::forecast(WidgetDefaults::fallbackPlace(), refused, std::chrono::seconds(5));
    FAIL() << "a refused connection gave a forecast";
  } catch (const platform::http::TransportError& e) {
    EXPECT_EQ(e.kind(), platform::http::TransportError::Kind::cannotConnect);
    // rfind from position 0 matches at the start or not at all, so this is a prefix test: the
    // error's URL must be the full request with its query, not just the endpoint.
    EXPECT_EQ(e.url().rfind(refused + "?latitude=47.2692&", 0), 0u) << e.url();
    EXPECT_NE(std::string(e.what()).find(refused), std::string::npos) << e.what();
  }

  // A server that takes far longer than the client is willing to wait.
  server.on("/v1/forecast", Reply(200, forecastBody(1, 1).dump()).delayed(std::chrono::seconds(30)));
  // Calls the client directly because fetch() would wait five seconds; 200 milliseconds keeps the
  // test short and still far below the delay.
  try {
    OpenMeteo::forecast(WidgetDefaults::fallbackPlace(), server.url("/v1/forecast"), std::chrono::milliseconds(200));
    FAIL() << "a server that never answered gave a forecast";
  } catch (const platform::http::TransportError& e) {
    EXPECT_EQ(e.kind(), platform::http::TransportError::Kind::timedOut) << e.what();
  }

  // The connection drops halfway through the body.
  std::string body = forecastBody().dump();
  // Half the body is also broken JSON, so a client that decoded whatever arrived would report a
  // decoding error instead of the lost connection expected here.
  server.on("/v1/forecast", Reply(200, body).droppedAfter(body.size() / 2));
  try {
    fetch();
    FAIL() << "a cut transfer gave a forecast";
  } catch (const platform::http::TransportError& e) {
    EXPECT_EQ(e.kind(), platform::http::TransportError::Kind::connectionLost) << e.what();
  }
}

TEST_F(ForecastClient, BodiesThatAreNotTheDocumentedShapeFailToDecode) {
  using platform::json::Value;
  // 24 hours and 2 days are enough for every index used below, such as /hourly/temperature_2m/5
  // and /daily/sunset/1, to name an element that already exists.
  const Value valid = forecastBody(24, 2);
  const std::string text = valid.dump();
  struct Case {
    const char* name;
    std::string body;
  };
  // Returns the valid body with one change, made on a copy so that cases don't affect each other.
  // std::nullopt removes the key, while nullptr becomes a JSON null stored at that place. Removal
  // goes through the parent, so "/current/time" erases "time" from "current"; it works for object
  // keys, not array elements.
  auto with = [&](const char* pointer, std::optional<Value> value) {
    Value v = valid;
    Value::json_pointer p(pointer);
    if (value)
      v[p] = *value;
    else
      v[p.parent_pointer()].erase(p.back());
    return v.dump();
  };
  // Apart from the first four, each body differs from a valid one in a single place, so the
  // failure can come from nothing else. Near misses count as failures: 3600.5 is not cut to an
  // integer, true is not read as 1, and "81" is not read as a number.
  const Case cases[] = {
      {"not JSON", "<html><body>Bad gateway</body></html>"},
      {"empty", ""},
      {"truncated", text.substr(0, text.size() / 2)},
      {"an array", "[]"},
      {"timezone missing", with("/timezone", std::nullopt)},
      {"timezone null", with("/timezone", nullptr)},
      {"offset not an integer", with("/utc_offset_seconds", 3600.5)},
      {"current missing", with("/current", std::nullopt)},
      {"current null", with("/current", nullptr)},
      {"current a string", with("/current", "now")},
      {"hourly missing", with("/hourly", std::nullopt)},
      {"daily missing", with("/daily", std::nullopt)},
      {"current time missing", with("/current/time", std::nullopt)},
      {"current temperature null", with("/current/temperature_2m", nullptr)},
      {"current apparent missing", with("/current/apparent_temperature", std::nullopt)},
      {"current humidity text", with("/current/relative_humidity_2m", "81")},
      {"current is_day boolean", with("/current/is_day", true)},
      {"current code fractional", with("/current/weather_code", 2.5)},
      {"current wind missing", with("/current/wind_speed_10m", std::nullopt)},
      {"current direction null", with("/current/wind_direction_10m", nullptr)},
      {"optional of the wrong type", with("/current/dew_point_2m", "cold")},
      {"hourly time element null", with("/hourly/time/3", nullptr)},
      {"hourly temperatures missing", with("/hourly/temperature_2m", std::nullopt)},
      {"hourly codes null", with("/hourly/weather_code", nullptr)},
      {"hourly is_day missing", with("/hourly/is_day", std::nullopt)},
      {"hourly temperature text", with("/hourly/temperature_2m/5", "warm")},
      {"hourly probability fractional", with("/hourly/precipitation_probability/1", 12.5)},
      {"daily time element null", with("/daily/time/0", nullptr)},
      {"daily codes missing", with("/daily/weather_code", std::nullopt)},
      {"daily max missing", with("/daily/temperature_2m_max", std::nullopt)},
      {"daily min an object", with("/daily/temperature_2m_min", Value::object())},
      {"daily sunrise missing", with("/daily/sunrise", std::nullopt)},
      {"daily sunset element a number", with("/daily/sunset/1", 1700000000)},
      {"daily uv element text", with("/daily/uv_index_max/0", "high")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("/v1/forecast", Reply(200, c.body));
    auto outcome = outcomeOf([&] { fetch(); });
    EXPECT_EQ(outcome.kind, "decoding") << outcome.message;
  }
}

TEST_F(ForecastClient, NamesWhereTheBodyWentWrong) {
  auto body = forecastBody(2, 1);
  body["hourly"].erase("is_day");
  server.on("/v1/forecast", Reply(200, body.dump()));
  auto outcome = outcomeOf([&] { fetch(); });
  EXPECT_EQ(outcome.kind, "decoding");
  // Looks for the dotted path alone, leaving the rest of the message free to change.
  EXPECT_NE(outcome.message.find("hourly.is_day"), std::string::npos) << outcome.message;
}

TEST_F(ForecastClient, ConcurrentCallsAreIndependent) {
  // Each place gets an answer in its own zone, so a mix-up would show.
  server.on("/v1/forecast", [](const testing::RecordedRequest& r) {
    auto body = forecastBody(48, 2);
    // The handler tells callers apart by latitude, relying on 1.0 being written with its ".0".
    body["timezone"] = r.query.rfind("latitude=1.0&", 0) == 0 ? "Asia/Tokyo" : "America/New_York";
    // The delay holds the replies back so that the calls overlap.
    return Reply(200, body.dump(), "application/json").delayed(std::chrono::milliseconds(50));
  });
  std::vector<std::thread> threads;
  // Sized before any thread starts and not resized afterwards: each thread writes its own element,
  // so no lock is needed.
  std::vector<std::string> zones(6);
  for (int i = 0; i < 6; ++i)
    threads.emplace_back([&, i] {
      // Odd threads ask for latitude 1.0 and even ones for 2.0, three of each.
      Place place{"P", std::nullopt, std::nullopt, i % 2 ? 1.0 : 2.0, 3.0, false};
      zones[i] = OpenMeteo::forecast(place, server.url("/v1/forecast"), std::chrono::seconds(5)).timeZone.identifier();
    });
  // Joining comes before the checks, so all writes to zones are finished when they are read.
  for (auto& t : threads) t.join();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(zones[i], i % 2 ? "Asia/Tokyo" : "America/New_York") << i;
  // Threads with the same place still make a request each; none is shared or answered from an
  // earlier reply.
  EXPECT_EQ(server.requests().size(), 6u);
}

// Needs no server, so it stands outside the fixture. A malformed endpoint arrives as the same
// exception type as a network failure, and only its kind tells them apart.
TEST(ForecastEndpoint, AnEndpointThatIsNotAURLFailsAsABadURL) {
  try {
    OpenMeteo::forecast(WidgetDefaults::fallbackPlace(), "no scheme here", std::chrono::seconds(1));
    FAIL();
  } catch (const platform::http::TransportError& e) {
    EXPECT_EQ(e.kind(), platform::http::TransportError::Kind::badURL) << e.what();
  }
}

}  // namespace
}  // namespace brisel
