#pragma once
// application/x-www-form-urlencoded text from JSON parameters, UTF-8, keys in sorted order:
// texts as they are, numbers as their decimal text, booleans as 1/0, null as the key alone,
// nested objects as key[sub]=v and arrays as key[]=v.
#include <string>

#include <nlohmann/json.hpp>

namespace net::form_encoding {

std::string encode(const nlohmann::json& parameters);
// Escapes everything but the RFC 3986 unreserved characters.
std::string escape(const std::string& text);
// The form text of one scalar value.
std::string valueText(const nlohmann::json& value);

}  // namespace net::form_encoding
