// The descriptive fields of a laid-out node: name/value pairs (a text's font,
// a shape's colour, a frame's width, a view's own description) that the tree
// dump writes after the node's type and frame, in the order they were set.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace brisel::ui {

// One value: none, a flag, a whole number, a number, a text, or a list of
// numbers or of texts. Whole numbers and numbers stay apart, as the dump
// writes them apart ("7" and "7.0"), but compare equal by value.
class FieldValue {
 public:
  using Variant = std::variant<std::monostate, bool, std::int64_t, double, std::string, std::vector<double>,
                               std::vector<std::string>>;

  FieldValue() = default;
  FieldValue(bool v) : value_(v) {}                                 // NOLINT: values convert
  FieldValue(int v) : value_(std::int64_t(v)) {}                    // NOLINT
  FieldValue(std::int64_t v) : value_(v) {}                         // NOLINT
  FieldValue(double v) : value_(v) {}                               // NOLINT
  FieldValue(std::string v) : value_(std::move(v)) {}               // NOLINT
  FieldValue(const char* v) : value_(std::string(v)) {}             // NOLINT
  FieldValue(std::vector<double> v) : value_(std::move(v)) {}       // NOLINT
  FieldValue(std::vector<std::string> v) : value_(std::move(v)) {}  // NOLINT

  const Variant& variant() const { return value_; }
  bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
  // The value as a T; a double reads a whole number too. Throws
  // std::bad_variant_access when the value is of another kind.
  template <class T>
  T get() const {
    if constexpr (std::is_same_v<T, double>)
      if (const auto* whole = std::get_if<std::int64_t>(&value_)) return double(*whole);
    return std::get<T>(value_);
  }

  friend bool operator==(const FieldValue& a, const FieldValue& b);

 private:
  Variant value_;
};

std::ostream& operator<<(std::ostream& out, const FieldValue& value);

class Fields {
 public:
  struct Field {
    std::string name;
    FieldValue value;
  };

  Fields() = default;
  // A later field of the same name replaces the earlier one in its place.
  Fields(std::initializer_list<Field> fields);

  // The field named `name`, added last when there is none.
  FieldValue& operator[](std::string_view name);
  // The field named `name`; none when there is no such field.
  const FieldValue& operator[](std::string_view name) const;
  bool contains(std::string_view name) const;
  // The field's value, or `fallback` when there is none or it is of another kind.
  bool value(std::string_view name, bool fallback) const;
  std::string value(std::string_view name, const std::string& fallback) const;
  std::string value(std::string_view name, const char* fallback) const { return value(name, std::string(fallback)); }

  bool empty() const { return fields_.empty(); }
  std::vector<Field>::const_iterator begin() const { return fields_.begin(); }
  std::vector<Field>::const_iterator end() const { return fields_.end(); }

 private:
  const FieldValue* find(std::string_view name) const;
  std::vector<Field> fields_;
};

}  // namespace brisel::ui
