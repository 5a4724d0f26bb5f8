/*
 * Flattens JSON parameters into key/value pairs by recursing through nested objects and arrays,
 * then joins the percent-escaped pairs with "&". Nested keys grow a bracket suffix at each level:
 * {"a":{"b":[1,null]}} gives the keys a[b][] (value 1) and a[b][] (no value).
 */
#include "platform/net/FormEncoding.h"

#include "platform/base/JsonText.h"
#include "platform/base/Url.h"

#include <optional>
#include <vector>

namespace net::form_encoding {

namespace {

// A null value is written as its key alone, hence the optional value.
using Pair = std::pair<std::string, std::optional<std::string>>;

void collect(const std::string& key, const nlohmann::json& value, std::vector<Pair>& pairs) {
  if (value.is_object()) {
    // An empty object or array adds no pairs at all, so its key disappears from the output.
    for (const auto& [k, v] : value.items()) collect(key + "[" + k + "]", v, pairs);
  } else if (value.is_array()) {
    for (const auto& v : value) collect(key + "[]", v, pairs);
  } else if (value.is_null()) {
    pairs.emplace_back(key, std::nullopt);
  } else {
    pairs.emplace_back(key, valueText(value));
  }
}

}  // namespace

std::string escape(const std::string& text) { return base::url::percentEscape(text); }

std::string valueText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  if (value.is_number_unsigned()) return std::to_string(value.get<unsigned long long>());
  // Floats use JSON's number text; objects and arrays only reach the last line when this is called
  // directly, since collect breaks them apart first.
  if (value.is_number_float()) return value.dump();
  if (value.is_null()) return {};
  return base::json_text::dump(value);
}

std::string encode(const nlohmann::json& parameters) {
  // Anything that is not an object, including null or an array, encodes as "".
  if (!parameters.is_object()) return {};
  std::vector<Pair> pairs;
  for (const auto& [k, v] : parameters.items()) collect(k, v, pairs);
  std::string out;
  for (const auto& [key, value] : pairs) {
    if (!out.empty()) out.push_back('&');
    out += escape(key);
    if (value) {
      out.push_back('=');
      out += escape(*value);
    }
  }
  return out;
}

}  // namespace net::form_encoding
