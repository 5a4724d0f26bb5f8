#pragma once
// A JSON value kept exactly as it arrived (a number stays a number even where text is
// expected), with the conversions that readers apply. A JSON null means "no value".
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

namespace json {

class Value {
 public:
  Value() = default;
  Value(nlohmann::json value) : value_(std::move(value)) {}
  Value(const char* text) : value_(text ? nlohmann::json(text) : nlohmann::json()) {}
  Value(std::string text) : value_(std::move(text)) {}
  template <class T>
    requires std::is_arithmetic_v<T>
  Value(T number) : value_(number) {}

  bool isNil() const { return value_.is_null(); }
  bool isText() const { return value_.is_string(); }
  bool isNumber() const { return value_.is_number(); }
  const nlohmann::json& raw() const { return value_; }

  // The text when the value is a JSON string; nothing for every other type.
  std::optional<std::string> text() const;
  // The text, or `fallback` when the value is not a JSON string.
  std::string textOr(const std::string& fallback) const;
  // What a format "%@" would write: a string as it is, a number in decimal, true/false as
  // 1/0, nothing as "", arrays and objects as compact JSON.
  std::string description() const;
  // The integer a reader takes from a number or a numeric text: numbers are truncated
  // toward zero (and clamped), true is 1, a text gives its leading decimal integer after
  // blanks (0 when it has none); everything else is 0.
  long long integerValue() const;
  // Likewise for a floating-point reading; a text gives its leading decimal number.
  double doubleValue() const;

  bool operator==(const Value& other) const { return value_ == other.value_; }

 private:
  nlohmann::json value_;
};

}  // namespace json
