#pragma once
// The origin of a URL (scheme, host and port), the unit within which a request's body and
// credentials may travel.
#include <optional>
#include <string>

namespace net::origin {

// "scheme://host:port" with the scheme and host in lower case and the port always given;
// nullopt for a URL without a host.
std::optional<std::string> of(const std::string& url);
// Whether both URLs have the same origin; false when either has none.
bool same(const std::string& a, const std::string& b);

}  // namespace net::origin
