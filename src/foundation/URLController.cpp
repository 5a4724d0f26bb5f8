/*
 * Splits a URL into base, query pairs and fragment, and writes pairs back as an escaped query.
 * stringWithURL chains split and writeQuery; because the pairs sit in a std::map, the rewritten
 * query comes out sorted by key, with repeated keys collapsed to one.
 */
#include "foundation/URLController.h"

#include "platform/base/Url.h"

namespace foundation {

std::optional<std::string> URLController::stringWithURL(const std::string& url) {
  if (url.empty()) return std::nullopt;
  Parts parts = split(url);
  // For "p.html?a=list&x=1" the pairs gain node=list beside a=list, giving
  // "p.html?a=list&node=list&x=1"; without an a, any node stays as it was.
  if (auto a = parts.pairs.find("a"); a != parts.pairs.end()) parts.pairs["node"] = a->second;
  return parts.base + "?" + writeQuery(parts.pairs);
}

URLController::Parts URLController::split(const std::string& url) {
  Parts parts;
  // A "?" behind the "#" belongs to the fragment, so the fragment is cut off first.
  std::string rest = url;
  if (auto hash = rest.find('#'); hash != std::string::npos) {
    parts.fragment = rest.substr(hash + 1);
    rest.erase(hash);
  }
  if (auto q = rest.find('?'); q != std::string::npos) {
    parts.hasQuery = true;
    parts.pairs = parseQuery(rest.substr(q + 1));
    rest.erase(q);
  }
  parts.base = std::move(rest);
  return parts;
}

URLController::QueryPairs URLController::parseQuery(const std::string& query) {
  QueryPairs pairs;
  std::size_t start = 0;
  // The <= bound runs the loop once on an empty query and reads a trailing "&" as an empty piece,
  // which is skipped.
  while (start <= query.size()) {
    std::size_t amp = query.find('&', start);
    std::string piece = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
    if (!piece.empty()) {
      std::size_t eq = piece.find('=');
      std::string key = base::url::percentUnescape(piece.substr(0, eq), true);
      if (eq == std::string::npos) {
        // A key without "=" is recorded with no value, unlike "k=", which holds an empty one.
        pairs[key] = std::nullopt;
      } else {
        pairs[key] = base::url::percentUnescape(piece.substr(eq + 1), true);
      }
    }
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return pairs;
}

std::string URLController::writeQuery(const QueryPairs& pairs) {
  std::string out;
  for (const auto& [key, value] : pairs) {
    if (!out.empty()) out += '&';
    out += base::url::percentEscape(key);
    if (value) {
      out += '=';
      out += base::url::percentEscape(*value);
    }
  }
  return out;
}

}  // namespace foundation
