// Strict JSON decoding on nlohmann/json. A required key must be present with
// a value of the right type (null fails); an optional key may be missing or
// null. Wrong types always fail. Failures throw DecodingError naming the path.
#pragma once

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace brisel::platform::json {

using Value = nlohmann::json;
// Keeps keys in insertion order when encoding.
using OrderedValue = nlohmann::ordered_json;

class DecodingError : public std::runtime_error {
 public:
  DecodingError(const std::string& path, const std::string& what);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Parses text; malformed or truncated JSON throws DecodingError.
Value parse(std::string_view text);
// As parse, for text from outside whose shape is known: more than
// `maxValues` numbers, strings, booleans and nulls in all throw
// DecodingError as soon as the parser meets them, so the parsed tree, which
// takes several times the text's size, stays bounded whatever arrives.
Value parse(std::string_view text, std::size_t maxValues);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

[[noreturn]] void typeMismatch(const std::string& path, const char* expected, const Value& found);
[[noreturn]] void valueNotFound(const std::string& path, const char* expected);

// Decodes one value as T: bool, an integer type, double, std::string,
// std::vector<U> or std::optional<U> (null → none).
template <class T>
T decode(const Value& v, const std::string& path) {
  if constexpr (IsOptional<T>::value) {
    if (v.is_null()) return std::nullopt;
    return decode<typename T::value_type>(v, path);
  } else {
    if (v.is_null()) valueNotFound(path, "a value");
    if constexpr (std::is_same_v<T, bool>) {
      if (!v.is_boolean()) typeMismatch(path, "a boolean", v);
      return v.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
      if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
          auto u = v.get<std::uint64_t>();
          if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) typeMismatch(path, "an integer", v);
          return static_cast<T>(u);
        }
        auto i = v.get<std::int64_t>();
        if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            i > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
          typeMismatch(path, "an integer", v);
        return static_cast<T>(i);
      }
      if (v.is_number_float()) {
        // A whole number written with a fraction (3.0) still reads as an
        // integer; 3.5 does not.
        double d = v.get<double>();
        if (std::trunc(d) == d && d >= static_cast<double>(std::numeric_limits<T>::min()) &&
            d <= static_cast<double>(std::numeric_limits<T>::max()))
          return static_cast<T>(d);
      }
      typeMismatch(path, "an integer", v);
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!v.is_number()) typeMismatch(path, "a number", v);
      return v.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!v.is_string()) typeMismatch(path, "a string", v);
      return v.get<std::string>();
    } else if constexpr (IsVector<T>::value) {
      if (!v.is_array()) typeMismatch(path, "an array", v);
      T out;
      out.reserve(v.size());
      for (std::size_t i = 0; i < v.size(); ++i)
        out.push_back(decode<typename T::value_type>(v[i], path + "[" + std::to_string(i) + "]"));
      return out;
    } else {
      static_assert(sizeof(T) == 0, "unsupported type");
    }
  }
}

// The object at `v`, or DecodingError when it is not one.
const Value& object(const Value& v, const std::string& path);

// A key that must be present; its value must decode as T (null only if T is optional).
template <class T>
T required(const Value& obj, const char* key, const std::string& path = "") {
  std::string keyPath = path.empty() ? key : path + "." + key;
  auto it = obj.find(key);
  if (it == obj.end()) valueNotFound(keyPath, "a key");
  return decode<T>(*it, keyPath);
}

// A key that may be missing or null.
template <class T>
std::optional<T> optional(const Value& obj, const char* key, const std::string& path = "") {
  std::string keyPath = path.empty() ? key : path + "." + key;
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return std::nullopt;
  return decode<T>(*it, keyPath);
}

}  // namespace brisel::platform::json
