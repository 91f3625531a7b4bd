// Response bodies shaped like the Open-Meteo services' own: local times
// without offsets, unit blocks and other keys the client ignores.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "platform/foundation/http.hpp"
#include "platform/foundation/json.hpp"
#include "platform/foundation/time.hpp"
#include "service/open_meteo.hpp"
#include "support/local_server.hpp"

namespace brisel::testing {

// A forecast for Innsbruck from 00:00 local time (UTC+1) of `firstDay`
// (yyyy-MM-dd): the current block at 09:00, `hours` hourly values and `days`
// daily values. Hour i is i °C below freezing plus a tenth per hour, code 3
// at night and 2 by day (07:00 to 16:00), with probability i % 100.
inline platform::json::Value forecastBody(int hours = 240, int days = 10, const std::string& firstDay = "2026-12-16") {
  using platform::json::Value;
  auto utc = platform::TimeZone::gmt();
  auto stamp = platform::DateFormatter::fixedPattern("yyyy-MM-dd'T'HH:mm", utc, platform::Locale::posix());
  auto dayStamp = platform::DateFormatter::fixedPattern("yyyy-MM-dd", utc, platform::Locale::posix());
  // Local midnight written as if it were UTC: the service's texts carry no offset.
  const platform::Date start = *platform::parseISO8601(firstDay + "T00:00:00Z");

  Value body = {
      {"latitude", 47.26},
      {"longitude", 11.4},
      {"generationtime_ms", 0.21},
      {"utc_offset_seconds", 3600},
      {"timezone", "Europe/Vienna"},
      {"timezone_abbreviation", "GMT+1"},
      {"elevation", 574.0},
      {"current_units", {{"time", "iso8601"}, {"temperature_2m", "°C"}}},
      {"current",
       {{"time", stamp->string(start + 9 * 3600.0)},
        {"interval", 900},
        {"temperature_2m", -2.4},
        {"apparent_temperature", -6.1},
        {"relative_humidity_2m", 81},
        {"dew_point_2m", -5.2},
        {"is_day", 1},
        {"precipitation", 0.3},
        {"weather_code", 71},
        {"cloud_cover", 100},
        {"pressure_msl", 1021.4},
        {"wind_speed_10m", 7.9},
        {"wind_direction_10m", 254},
        {"wind_gusts_10m", 19.8},
        {"visibility", 8400.0},
        {"uv_index", 0.45}}},
  };
  Value time = Value::array(), temperature = Value::array(), code = Value::array(), probability = Value::array(),
        isDay = Value::array();
  for (int i = 0; i < hours; ++i) {
    int hourOfDay = i % 24;
    bool day = hourOfDay >= 7 && hourOfDay < 17;
    time.push_back(stamp->string(start + i * 3600.0));
    temperature.push_back(-10.0 + i * 0.1);
    code.push_back(day ? 2 : 3);
    probability.push_back(i % 100);
    isDay.push_back(day ? 1 : 0);
  }
  body["hourly_units"] = {{"time", "iso8601"}};
  body["hourly"] = {{"time", time},
                    {"temperature_2m", temperature},
                    {"weather_code", code},
                    {"precipitation_probability", probability},
                    {"is_day", isDay}};
  Value dTime = Value::array(), dCode = Value::array(), high = Value::array(), low = Value::array(),
        sunrise = Value::array(), sunset = Value::array(), uv = Value::array(), dProb = Value::array();
  for (int j = 0; j < days; ++j) {
    platform::Date midnight = start + j * 86400.0;
    dTime.push_back(dayStamp->string(midnight));
    dCode.push_back(j % 2 ? 61 : 3);
    high.push_back(1.5 + j);
    low.push_back(-6.5 + j);
    sunrise.push_back(stamp->string(midnight + 7 * 3600 + 43 * 60));
    sunset.push_back(stamp->string(midnight + 16 * 3600 + 22 * 60));
    uv.push_back(0.9 + j * 0.1);
    dProb.push_back(10 * j);
  }
  body["daily"] = {{"time", dTime},
                   {"weather_code", dCode},
                   {"temperature_2m_max", high},
                   {"temperature_2m_min", low},
                   {"sunrise", sunrise},
                   {"sunset", sunset},
                   {"uv_index_max", uv},
                   {"precipitation_probability_max", dProb}};
  return body;
}

// How many places a forecast request's query asks for: the length of its
// comma-separated latitude list.
inline std::size_t placesAsked(const std::string& query) {
  auto start = query.find("latitude=");
  if (start == std::string::npos) return 0;
  auto end = query.find('&', start);
  std::string list = query.substr(start + 9, end == std::string::npos ? std::string::npos : end - start - 9);
  return 1 + static_cast<std::size_t>(std::count(list.begin(), list.end(), ','));
}

// The service's answer with these elements: the object itself for one
// place, else an array in which the second element on carries its index as
// "location_id".
inline std::string answerWith(std::vector<platform::json::Value> elements) {
  if (elements.size() == 1) return elements[0].dump();
  platform::json::Value array = platform::json::Value::array();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i > 0 && elements[i].is_object()) elements[i]["location_id"] = i;
    array.push_back(std::move(elements[i]));
  }
  return array.dump();
}

// The answer to a request for `count` places, each with the same forecast.
inline std::string answerFor(std::size_t count, const platform::json::Value& element = forecastBody(48, 3)) {
  return answerWith(std::vector<platform::json::Value>(count, element));
}

// A forecast service on a LocalServer that counts what it is asked: the
// requests, the places they name and the most requests in flight at once.
// Each reply is `answer`'s, sent after holding the request for `hold`, as a
// service busy with the work would.
class CountingService {
 public:
  // The reply to a request; `inFlight` counts it and those beside it.
  using Answer = std::function<Reply(const RecordedRequest&, int inFlight)>;

  static Reply everyPlace(const RecordedRequest& r, int) { return Reply{200, answerFor(placesAsked(r.query))}; }

  explicit CountingService(LocalServer& server, Answer answer = everyPlace,
                           std::chrono::milliseconds hold = std::chrono::milliseconds(0))
      : state_(std::make_shared<State>()) {
    server.on("/v1/forecast", [state = state_, answer, hold](const RecordedRequest& r) {
      int now;
      {
        std::lock_guard lock(state->mutex);
        now = ++state->inFlight;
        state->most = std::max(state->most, now);
        ++state->requests;
        state->places += static_cast<int>(placesAsked(r.query));
      }
      Reply reply = answer(r, now);
      std::this_thread::sleep_for(hold);
      std::lock_guard lock(state->mutex);
      --state->inFlight;
      return reply;
    });
  }
  int requests() const { return read(&State::requests); }
  int places() const { return read(&State::places); }
  int mostAtOnce() const { return read(&State::most); }

 private:
  struct State {
    std::mutex mutex;
    int inFlight = 0, most = 0, requests = 0, places = 0;
  };
  int read(int State::*field) const {
    std::lock_guard lock(state_->mutex);
    return (*state_).*field;
  }
  std::shared_ptr<State> state_;
};

// The instant of an ISO 8601 text with an offset, for expectations.
inline platform::Date at(const std::string& iso) { return *platform::parseISO8601(iso); }

// Which of the client's three error types a call threw, with its message.
struct Outcome {
  std::string kind;  // "ok", "transport", "badResponse", "decoding", or "other: <type>"
  std::string message;
};

template <class F>
Outcome outcomeOf(F&& call) {
  try {
    call();
    return {"ok", ""};
  } catch (const platform::http::TransportError& e) {
    return {"transport", e.what()};
  } catch (const OpenMeteo::Failure& e) {
    return {"badResponse", e.what()};
  } catch (const platform::json::DecodingError& e) {
    return {"decoding", e.what()};
  } catch (const std::exception& e) {
    return {std::string("other: ") + typeid(e).name(), e.what()};
  }
}

}  // namespace brisel::testing
