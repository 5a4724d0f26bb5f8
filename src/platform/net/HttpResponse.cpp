/*
 * Reads a received answer's headers: a case-insensitive lookup returning the first match, and a
 * Content-Type parser that contentType and charset each run afresh on that header.
 */
#include "platform/net/HttpResponse.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace net {

namespace {

std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

// For "Text/HTML; Charset=\"UTF-8\"" the part before the first ';' becomes "text/html" and the
// loop yields charset "utf-8". With no ';', semi is npos, substr takes the whole value and the
// loop never runs. A later charset parameter overwrites an earlier one.
std::pair<std::string, std::string> parseContentType(const std::string& value) {
  std::size_t semi = value.find(';');
  std::string type = lower(trim(value.substr(0, semi)));
  std::string charset;
  while (semi != std::string::npos) {
    std::size_t next = value.find(';', semi + 1);
    std::string param = trim(value.substr(semi + 1, next == std::string::npos ? std::string::npos : next - semi - 1));
    std::size_t eq = param.find('=');
    if (eq != std::string::npos && lower(trim(param.substr(0, eq))) == "charset") {
      charset = trim(param.substr(eq + 1));
      if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"')
        charset = charset.substr(1, charset.size() - 2);
      charset = lower(charset);
    }
    semi = next;
  }
  return {type, charset};
}

std::string HttpResponse::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  return {};
}

std::string HttpResponse::contentType() const { return parseContentType(header("Content-Type")).first; }

std::string HttpResponse::charset() const { return parseContentType(header("Content-Type")).second; }

}  // namespace net
