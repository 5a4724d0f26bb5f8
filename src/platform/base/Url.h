#pragma once
// URL utilities over uriparser: RFC 3986 resolution, components, the query as key/value
// pairs and back, percent escaping.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace base::url {

struct Components {
  std::string scheme;    // lower case
  std::string host;      // lower case
  std::string port;      // empty when not given
  std::string path;
  std::string query;     // without "?"; empty when none
  bool hasQuery = false;
  std::string fragment;  // without "#"
  int effectivePort() const;  // the given port, else 80 for http, 443 for https, else -1
};

std::optional<Components> parse(const std::string& url);
// The scheme of a URL text, lower case; "" when the text has none (a relative reference).
std::string schemeOf(const std::string& url);
// Resolves `reference` against `base` (RFC 3986, section 5); nullopt when either is invalid.
std::optional<std::string> resolve(const std::string& base, const std::string& reference);

// The query of a URL as pairs in order (keys and values percent-decoded, "+" as blank).
std::vector<std::pair<std::string, std::string>> queryItems(const std::string& url);
// The query as a dictionary; a later duplicate key wins.
std::map<std::string, std::string> queryDictionary(const std::string& url);
// "k=v&k2=v2" with keys and values percent-escaped.
std::string queryString(const std::map<std::string, std::string>& items);
std::string queryString(const std::vector<std::pair<std::string, std::string>>& items);

// Escapes everything but RFC 3986 unreserved characters.
std::string percentEscape(const std::string& text);
std::string percentUnescape(const std::string& text, bool plusAsSpace = false);

// True when `url` lies under `root`: same scheme, host and port, and a path that begins
// with the root's path. An empty or unparsable root matches nothing.
bool isUnderRoot(const std::string& url, const std::string& root);

}  // namespace base::url
