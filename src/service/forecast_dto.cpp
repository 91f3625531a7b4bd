#include "service/forecast_dto.hpp"

#include <cstdint>
#include <limits>

#include "model/units.hpp"
#include "platform/foundation/clock.hpp"
#include "platform/foundation/time.hpp"
#include "service/local_time_parser.hpp"

namespace brisel {

namespace json = platform::json;
using json::optional;
using json::required;

namespace {

// A nested object that must be present and not null.
const json::Value& requiredObject(const json::Value& parent, const char* key) {
  auto it = parent.find(key);
  if (it == parent.end()) json::valueNotFound(key, "a key");
  if (it->is_null()) json::valueNotFound(key, "a value");
  return json::object(*it, key);
}

// The parallel arrays are the bulk of a response. Their elements are read
// directly when they have the expected type; only an unexpected one goes
// through the platform decoder, which accepts it or names where it failed.
template <class E>
struct Unwrapped {
  using type = E;
};
template <class E>
struct Unwrapped<std::optional<E>> {
  using type = E;
};

template <class E>
std::vector<E> array(const json::Value& v, const std::string& path) {
  if (v.is_null()) json::valueNotFound(path, "a value");
  if (!v.is_array()) json::typeMismatch(path, "an array", v);
  std::vector<E> out;
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    const json::Value& e = v[i];
    if constexpr (json::IsOptional<E>::value) {
      if (e.is_null()) {
        out.emplace_back();
        continue;
      }
    }
    using T = typename Unwrapped<E>::type;
    if constexpr (std::is_same_v<T, double>) {
      if (e.is_number()) {
        out.emplace_back(e.get<double>());
        continue;
      }
    } else if constexpr (std::is_same_v<T, int>) {
      // Non-negative integers arrive as unsigned.
      constexpr auto intMax = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
      if (e.is_number_unsigned() && e.get<std::uint64_t>() <= intMax) {
        out.emplace_back(static_cast<int>(e.get<std::uint64_t>()));
        continue;
      }
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (e.is_string()) {
        out.emplace_back(e.get_ref<const std::string&>());
        continue;
      }
    }
    out.push_back(json::decode<E>(e, path + "[" + std::to_string(i) + "]"));
  }
  return out;
}

template <class E>
std::vector<E> requiredArray(const json::Value& obj, const char* key, const std::string& path) {
  std::string keyPath = path + "." + key;
  auto it = obj.find(key);
  if (it == obj.end()) json::valueNotFound(keyPath, "a key");
  return array<E>(*it, keyPath);
}

template <class E>
std::optional<std::vector<E>> optionalArray(const json::Value& obj, const char* key, const std::string& path) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return std::nullopt;
  return array<E>(*it, path + "." + key);
}

// What the service can plausibly report. A value outside its range is a
// broken answer, not weather: it counts as missing, so a required one fails
// the decoding and an optional one or an array element reads as null.
struct Range {
  double low, high;
  bool holds(double value) const { return value >= low && value <= high; }
};
constexpr Range temperatures{-100, 70};  // °C
constexpr Range percentages{0, 100};
constexpr Range dayFlags{0, 1};
constexpr Range windSpeeds{0, 500};  // km/h
constexpr Range directions{0, 360};
constexpr Range pressures{800, 1200};     // hPa
constexpr Range precipitations{0, 1000};  // mm in an hour
constexpr Range visibilities{0, 1e6};     // m
constexpr Range uvIndices{0, 40};

template <class T>
T requiredIn(const json::Value& v, const char* key, const std::string& path, Range range) {
  T value = required<T>(v, key, path);
  if (!range.holds(static_cast<double>(value)))
    throw json::DecodingError(path + "." + key, "Value " + std::to_string(value) + " is outside " +
                                                    std::to_string(range.low) + "…" + std::to_string(range.high));
  return value;
}

template <class T>
std::optional<T> optionalIn(const json::Value& v, const char* key, const std::string& path, Range range) {
  auto value = optional<T>(v, key, path);
  if (value && !range.holds(static_cast<double>(*value))) return std::nullopt;
  return value;
}

template <class T>
std::vector<std::optional<T>> within(std::vector<std::optional<T>> list, Range range) {
  for (auto& e : list)
    if (e && !range.holds(static_cast<double>(*e))) e.reset();
  return list;
}

template <class T>
std::optional<std::vector<std::optional<T>>> within(std::optional<std::vector<std::optional<T>>> list, Range range) {
  if (list) *list = within(std::move(*list), range);
  return list;
}

ForecastDTO::Current decodeCurrent(const json::Value& v) {
  const std::string p = "current";
  ForecastDTO::Current c;
  c.time = required<std::string>(v, "time", p);
  c.temperature = requiredIn<double>(v, "temperature_2m", p, temperatures);
  c.apparent = requiredIn<double>(v, "apparent_temperature", p, temperatures);
  c.humidity = requiredIn<double>(v, "relative_humidity_2m", p, percentages);
  c.dewPoint = optionalIn<double>(v, "dew_point_2m", p, temperatures);
  c.isDay = requiredIn<int>(v, "is_day", p, dayFlags);
  c.precipitation = optionalIn<double>(v, "precipitation", p, precipitations);
  c.weatherCode = required<int>(v, "weather_code", p);
  c.cloudCover = optionalIn<double>(v, "cloud_cover", p, percentages);
  c.pressure = optionalIn<double>(v, "pressure_msl", p, pressures);
  c.windSpeed = requiredIn<double>(v, "wind_speed_10m", p, windSpeeds);
  c.windDirection = requiredIn<double>(v, "wind_direction_10m", p, directions);
  c.windGusts = optionalIn<double>(v, "wind_gusts_10m", p, windSpeeds);
  c.visibility = optionalIn<double>(v, "visibility", p, visibilities);
  c.uvIndex = optionalIn<double>(v, "uv_index", p, uvIndices);
  return c;
}

ForecastDTO::Hourly decodeHourly(const json::Value& v) {
  const std::string p = "hourly";
  ForecastDTO::Hourly h;
  h.time = requiredArray<std::string>(v, "time", p);
  h.temperature = within(requiredArray<std::optional<double>>(v, "temperature_2m", p), temperatures);
  h.weatherCode = requiredArray<std::optional<int>>(v, "weather_code", p);
  h.precipitationProbability =
      within(optionalArray<std::optional<int>>(v, "precipitation_probability", p), percentages);
  h.isDay = within(requiredArray<std::optional<int>>(v, "is_day", p), dayFlags);
  return h;
}

ForecastDTO::Daily decodeDaily(const json::Value& v) {
  const std::string p = "daily";
  ForecastDTO::Daily d;
  d.time = requiredArray<std::string>(v, "time", p);
  d.weatherCode = requiredArray<std::optional<int>>(v, "weather_code", p);
  d.high = within(requiredArray<std::optional<double>>(v, "temperature_2m_max", p), temperatures);
  d.low = within(requiredArray<std::optional<double>>(v, "temperature_2m_min", p), temperatures);
  d.sunrise = requiredArray<std::optional<std::string>>(v, "sunrise", p);
  d.sunset = requiredArray<std::optional<std::string>>(v, "sunset", p);
  d.uvIndexMax = within(optionalArray<std::optional<double>>(v, "uv_index_max", p), uvIndices);
  d.precipitationProbabilityMax =
      within(optionalArray<std::optional<int>>(v, "precipitation_probability_max", p), percentages);
  return d;
}

// Element i of an array (or optional array) of optional values, flattened:
// none when the array is missing, too short, or holds null there.
template <class T>
std::optional<T> element(const std::vector<std::optional<T>>& list, std::size_t i) {
  auto e = safe(list, static_cast<std::int64_t>(i));
  return e ? *e : std::nullopt;
}

template <class T>
std::optional<T> element(const std::optional<std::vector<std::optional<T>>>& list, std::size_t i) {
  if (!list) return std::nullopt;
  return element(*list, i);
}

platform::TimeZone zoneOf(const std::string& name, std::int64_t offsetSeconds) {
  if (auto zone = platform::TimeZone::named(name)) return *zone;
  if (offsetSeconds >= std::numeric_limits<int>::min() && offsetSeconds <= std::numeric_limits<int>::max())
    if (auto zone = platform::TimeZone::fixedOffset(static_cast<int>(offsetSeconds))) return *zone;
  return platform::TimeZone::current();
}

}  // namespace

ForecastDTO ForecastDTO::fromJSON(const json::Value& value) {
  const json::Value& root = json::object(value, "");
  ForecastDTO dto;
  dto.timezone = required<std::string>(root, "timezone");
  dto.utcOffsetSeconds = required<std::int64_t>(root, "utc_offset_seconds");
  dto.current = decodeCurrent(requiredObject(root, "current"));
  dto.hourly = decodeHourly(requiredObject(root, "hourly"));
  dto.daily = decodeDaily(requiredObject(root, "daily"));
  return dto;
}

ForecastDTO ForecastDTO::decode(std::string_view body) { return fromJSON(json::parse(body, maxValues)); }

Forecast ForecastDTO::domain() const {
  using platform::DateFormatter;
  using platform::Locale;

  platform::TimeZone zone = zoneOf(timezone, utcOffsetSeconds);
  // Made per conversion: each forecast has its own zone, and the service
  // writes local times without an offset.
  const LocalTimeParser dateTime(LocalTimeParser::Pattern::dateTime, zone);
  const LocalTimeParser dateOnly(LocalTimeParser::Pattern::date, zone);

  Forecast::Current now;
  now.time = dateTime.date(current.time).value_or(platform::Clock::now());
  now.temperature = current.temperature;
  now.apparent = current.apparent;
  now.humidity = current.humidity;
  now.dewPoint = current.dewPoint;
  now.isDay = current.isDay == 1;
  now.precipitation = current.precipitation.value_or(0);
  now.code = current.weatherCode;
  now.cloudCover = current.cloudCover;
  now.pressure = current.pressure;
  now.windSpeed = current.windSpeed;
  now.windDirection = current.windDirection;
  now.windGusts = current.windGusts;
  now.visibility = current.visibility;
  now.uvIndex = current.uvIndex;

  std::vector<Forecast::Hour> hours;
  hours.reserve(hourly.time.size());
  for (std::size_t i = 0; i < hourly.time.size(); ++i) {
    auto date = dateTime.date(hourly.time[i]);
    auto temperature = element(hourly.temperature, i);
    auto code = element(hourly.weatherCode, i);
    if (!date || !temperature || !code) continue;
    // A missing flag reads as day, an explicit null as night.
    auto flag = safe(hourly.isDay, static_cast<std::int64_t>(i));
    bool isDay = !flag || (*flag && **flag == 1);
    hours.push_back(Forecast::Hour{*date, *temperature, *code, element(hourly.precipitationProbability, i), isDay});
  }

  std::vector<Forecast::Day> days;
  days.reserve(daily.time.size());
  auto parseDateTime = [&](const std::optional<std::string>& text) -> std::optional<platform::Date> {
    if (!text) return std::nullopt;
    return dateTime.date(*text);
  };
  std::shared_ptr<const DateFormatter> calendarDate;
  auto parseDay = [&](const std::string& text) -> std::optional<platform::Date> {
    if (auto date = dateOnly.date(text)) return date;
    // Where a zone's clocks jump from 23:59 straight to 01:00, local midnight
    // does not exist and the strict parser refuses a valid date; such a day
    // starts at its first moment instead.
    if (!calendarDate)
      calendarDate = DateFormatter::fixedPattern("yyyy-MM-dd", platform::TimeZone::gmt(), Locale::posix());
    auto utcMidnight = calendarDate->date(text);
    if (!utcMidnight) return std::nullopt;
    platform::Date noonUTC = *utcMidnight + 12 * 3600;
    platform::Date localNoon = noonUTC - zone.secondsFromGMT(noonUTC);
    return platform::Calendar(zone).startOfDay(localNoon);
  };
  for (std::size_t j = 0; j < daily.time.size(); ++j) {
    auto date = parseDay(daily.time[j]);
    auto high = element(daily.high, j);
    auto low = element(daily.low, j);
    if (!date || !high || !low) continue;
    days.push_back(Forecast::Day{*date, element(daily.weatherCode, j).value_or(2), *high, *low,
                                 parseDateTime(element(daily.sunrise, j)), parseDateTime(element(daily.sunset, j)),
                                 element(daily.uvIndexMax, j), element(daily.precipitationProbabilityMax, j)});
  }

  return Forecast{zone, now, std::move(hours), std::move(days), platform::Clock::now()};
}

}  // namespace brisel
