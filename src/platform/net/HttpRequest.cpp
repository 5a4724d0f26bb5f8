/*
 * Header lookup and replacement without regard to case, the process-wide defaults new requests
 * start from, and the test for whether a method carries a body.
 */
#include "platform/net/HttpRequest.h"

#include <algorithm>
#include <strings.h>

namespace net {

void HttpRequest::setHeader(const std::string& name, const std::string& value) {
  headers.erase(std::remove_if(headers.begin(), headers.end(),
                               [&](const auto& h) { return strcasecmp(h.first.c_str(), name.c_str()) == 0; }),
                headers.end());
  headers.emplace_back(name, value);
}

std::string HttpRequest::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  return {};
}

std::size_t& HttpRequest::defaultMaxBodySize() {
  // 8 << 20 is 8,388,608 bytes. As a function-local static, a value written through the returned
  // reference reaches every request built afterwards.
  static std::size_t cap = 8u << 20;
  return cap;
}

base::Seconds& HttpRequest::defaultTimeout() {
  static base::Seconds timeout{60};
  return timeout;
}

bool HttpRequest::hasBodyMethod() const {
  return strcasecmp(method.c_str(), "GET") != 0 && strcasecmp(method.c_str(), "HEAD") != 0;
}

}  // namespace net
