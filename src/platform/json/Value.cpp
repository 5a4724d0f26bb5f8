/*
 * Implements the reading side of Value: text access, a "%@"-style description, and integer and
 * floating-point readings that never throw on any JSON type or string. Numbers are clamped into
 * long long rather than cast blindly, strings are read by their leading decimal prefix after
 * blanks, and every other type reads as zero. The anonymous-namespace helpers do the clamping and
 * string parsing that integerValue and doubleValue hand off to.
 */
#include "platform/json/Value.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/base/JsonText.h"

namespace json {

namespace {

size_t skipBlanks(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

// The double nearest 9223372036854775807 is 2^63, so `d >= kMax` catches every value whose cast
// would overflow; NaN reads as 0, and anything in range truncates toward zero, e.g. -3.7 gives -3
// and 1e19 gives the long long maximum.
long long clampToLongLong(double d) {
  if (std::isnan(d)) return 0;
  constexpr double kMax = 9223372036854775807.0;
  if (d >= kMax) return std::numeric_limits<long long>::max();
  if (d <= -kMax) return std::numeric_limits<long long>::min();
  return static_cast<long long>(d);
}

// Reads an optional sign and then digits up to the first non-digit, so "  -42abc" gives -42, "abc"
// or "+" gives 0, and "99999999999999999999" overflows and gives the long long maximum.
long long leadingInteger(const std::string& s) {
  size_t i = skipBlanks(s);
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  unsigned long long magnitude = 0;
  bool overflow = false;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    unsigned digit = static_cast<unsigned>(s[i] - '0');
    // Checked before multiplying so the unsigned accumulator never wraps.
    if (magnitude > (std::numeric_limits<unsigned long long>::max() - digit) / 10) {
      overflow = true;
      break;
    }
    magnitude = magnitude * 10 + digit;
  }
  constexpr unsigned long long kMaxPositive = std::numeric_limits<long long>::max();
  if (negative) {
    // A magnitude of exactly 2^63 is the minimum itself and cannot be negated as a long long, so
    // it takes its own branch.
    if (overflow || magnitude > kMaxPositive + 1) return std::numeric_limits<long long>::min();
    return magnitude == kMaxPositive + 1 ? std::numeric_limits<long long>::min()
                                         : -static_cast<long long>(magnitude);
  }
  if (overflow || magnitude > kMaxPositive) return std::numeric_limits<long long>::max();
  return static_cast<long long>(magnitude);
}

// std::from_chars rejects a leading '+' and leading blanks, so both are skipped first; text with
// no number gives 0.0.
double leadingNumber(const std::string& s) {
  size_t i = skipBlanks(s);
  if (i < s.size() && s[i] == '+') ++i;
  double d = 0;
  auto [ptr, ec] = std::from_chars(s.data() + i, s.data() + s.size(), d);
  if (ec == std::errc::result_out_of_range) {
    // An out-of-range result becomes an infinity with the text's sign, e.g. "-1e999" gives
    // -HUGE_VAL.
    return (i < s.size() && s[i] == '-') ? -HUGE_VAL : HUGE_VAL;
  }
  return ec == std::errc() ? d : 0.0;
}

}  // namespace

std::optional<std::string> Value::text() const {
  if (!value_.is_string()) return std::nullopt;
  return value_.get<std::string>();
}

std::string Value::textOr(const std::string& fallback) const {
  return value_.is_string() ? value_.get<std::string>() : fallback;
}

std::string Value::description() const {
  switch (value_.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      return "";
    case nlohmann::json::value_t::string:
      return value_.get<std::string>();
    case nlohmann::json::value_t::boolean:
      // Booleans print as "1"/"0", not "true"/"false".
      return value_.get<bool>() ? "1" : "0";
    default:
      return base::json_text::dump(value_);
  }
}

long long Value::integerValue() const {
  switch (value_.type()) {
    case nlohmann::json::value_t::boolean:
      return value_.get<bool>() ? 1 : 0;
    case nlohmann::json::value_t::number_integer:
      return value_.get<long long>();
    // Unsigned values above the long long maximum clamp to it instead of wrapping, e.g.
    // 18446744073709551615 gives 9223372036854775807.
    case nlohmann::json::value_t::number_unsigned: {
      auto u = value_.get<unsigned long long>();
      return u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                 ? std::numeric_limits<long long>::max()
                 : static_cast<long long>(u);
    }
    case nlohmann::json::value_t::number_float:
      return clampToLongLong(value_.get<double>());
    case nlohmann::json::value_t::string:
      return leadingInteger(value_.get_ref<const std::string&>());
    default:
      return 0;
  }
}

double Value::doubleValue() const {
  switch (value_.type()) {
    case nlohmann::json::value_t::boolean:
      return value_.get<bool>() ? 1.0 : 0.0;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return value_.get<double>();
    case nlohmann::json::value_t::string:
      return leadingNumber(value_.get_ref<const std::string&>());
    default:
      return 0.0;
  }
}

}  // namespace json
