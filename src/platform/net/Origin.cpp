/*
 * Two URLs share an origin when the strings built from their parsed scheme, host and effective
 * port are equal. A URL lacking scheme or host has none.
 */
#include "platform/net/Origin.h"

#include "platform/base/Url.h"

namespace net::origin {

std::optional<std::string> of(const std::string& url) {
  auto parts = base::url::parse(url);
  if (!parts || parts->scheme.empty() || parts->host.empty()) return std::nullopt;
  return parts->scheme + "://" + parts->host + ":" + std::to_string(parts->effectivePort());
}

bool same(const std::string& a, const std::string& b) {
  auto first = of(a);
  auto second = of(b);
  return first && second && *first == *second;
}

}  // namespace net::origin
