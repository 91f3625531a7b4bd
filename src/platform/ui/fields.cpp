/*
 * Stores a node's fields in a plain vector and finds them by walking it from the front, which
 * keeps the order in which they were first set. Writing through a name adds the field when it is
 * absent, whereas reading through a const object never does. Typed reads return the fallback
 * instead of throwing when the kind differs.
 */
#include "platform/ui/fields.hpp"

#include <optional>
#include <ostream>

namespace brisel::ui {

namespace {

// A flag is not a number here, so true and 1 stay unequal.
std::optional<double> numeric(const FieldValue::Variant& v) {
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return double(*i);
  return std::nullopt;
}

}  // namespace

bool operator==(const FieldValue& a, const FieldValue& b) {
  // Once either side is a number both must be: 7 equals 7.0 but not "7". Otherwise kind and value
  // must both match, and two nulls are equal.
  auto x = numeric(a.value_), y = numeric(b.value_);
  if (x || y) return x && y && *x == *y;
  return a.value_ == b.value_;
}

std::ostream& operator<<(std::ostream& out, const FieldValue& value) {
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          out << "null";
        else if constexpr (std::is_same_v<T, bool>)
          out << (v ? "true" : "false");
        else if constexpr (std::is_same_v<T, std::string>)
          out << '"' << v << '"';
        else if constexpr (std::is_same_v<T, std::vector<double>> || std::is_same_v<T, std::vector<std::string>>) {
          out << '[';
          // Items of a text list are written without the quotes a single text gets.
          for (std::size_t i = 0; i < v.size(); ++i) out << (i ? ", " : "") << v[i];
          out << ']';
        } else
          out << v;
      },
      value.variant());
  return out;
}

Fields::Fields(std::initializer_list<Field> fields) {
  for (const auto& f : fields) (*this)[f.name] = f.value;
}

const FieldValue* Fields::find(std::string_view name) const {
  for (const auto& f : fields_)
    if (f.name == name) return &f.value;
  return nullptr;
}

// The reference points into the vector, so adding another field may invalidate it.
FieldValue& Fields::operator[](std::string_view name) {
  for (auto& f : fields_)
    if (f.name == name) return f.value;
  fields_.push_back({std::string(name), {}});
  return fields_.back().value;
}

const FieldValue& Fields::operator[](std::string_view name) const {
  // One shared null value, so that a missing name can still be answered by reference.
  static const FieldValue none;
  const FieldValue* found = find(name);
  return found ? *found : none;
}

bool Fields::contains(std::string_view name) const { return find(name) != nullptr; }

bool Fields::value(std::string_view name, bool fallback) const {
  const FieldValue* found = find(name);
  // Nothing is converted: a whole number 1 yields the fallback.
  const bool* flag = found ? std::get_if<bool>(&found->variant()) : nullptr;
  return flag ? *flag : fallback;
}

std::string Fields::value(std::string_view name, const std::string& fallback) const {
  const FieldValue* found = find(name);
  const std::string* text = found ? std::get_if<std::string>(&found->variant()) : nullptr;
  return text ? *text : fallback;
}

}  // namespace brisel::ui
