/*
 * Parses, resolves and inspects URL texts through uriparser, and splits, joins and percent-codes
 * query strings. ParsedUri owns one uriparser parse for a single scope, and parse and resolve copy
 * its text ranges into plain strings or write it back out through toString. The query helpers work
 * on the raw text after "?" and use percentEscape and percentUnescape, so pairs written by
 * queryString and read back after a "?" by queryItems come out the same. isUnderRoot combines
 * parse, effectivePort and dot-segment removal to decide whether one URL lies within another's
 * scheme, host, port and path.
 */
#include "platform/base/Url.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include <uriparser/Uri.h>

namespace base::url {

namespace {

// A range with either pointer unset, as for a component that is not there, reads as "", so absent
// and empty look alike here; parse checks query.first itself to tell them apart.
std::string range(const UriTextRangeA& r) {
  if (!r.first || !r.afterLast) return {};
  return std::string(r.first, r.afterLast);
}

// Goes through unsigned char because std::tolower on a negative char value is undefined.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The members are freed only when parsing succeeded, and copying is deleted so they are never
// freed twice. uriparser's ranges point into the parsed text, so that string must outlive the
// object.
struct ParsedUri {
  UriUriA uri{};
  bool ok = false;
  explicit ParsedUri(const std::string& text) {
    const char* error = nullptr;
    ok = uriParseSingleUriA(&uri, text.c_str(), &error) == URI_SUCCESS;
  }
  ~ParsedUri() {
    if (ok) uriFreeUriMembersA(&uri);
  }
  ParsedUri(const ParsedUri&) = delete;
  ParsedUri& operator=(const ParsedUri&) = delete;
};

// Asks for the length first, writes into a buffer one byte longer for the terminating NUL, then
// trims it off; either failure gives "", which resolve treats as failure.
std::string toString(const UriUriA& uri) {
  int chars = 0;
  if (uriToStringCharsRequiredA(&uri, &chars) != URI_SUCCESS) return {};
  std::string out(static_cast<std::size_t>(chars) + 1, '\0');
  if (uriToStringA(out.data(), &uri, chars + 1, nullptr) != URI_SUCCESS) return {};
  out.resize(static_cast<std::size_t>(chars));
  return out;
}

bool unreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// The raw, undecoded text between the first "?" and the next "#": "a?x=1#f" gives "x=1", and a URL
// without "?" gives "".
std::string queryOf(const std::string& url) {
  auto q = url.find('?');
  if (q == std::string::npos) return {};
  auto end = url.find('#', q);
  return url.substr(q + 1, end == std::string::npos ? std::string::npos : end - q - 1);
}

// The path with "." and ".." segments resolved (RFC 3986, 5.2.4); nullopt when a segment
// is a percent-escaped dot form, which a server may or may not take for one.
std::optional<std::string> withoutDotSegments(const std::string& path) {
  std::vector<std::string> kept;
  // A leading "/" is set aside and restored at the end, so "/a/../b" walks "a", "..", "b" and
  // yields "/b".
  std::size_t start = path.empty() || path[0] != '/' ? 0 : 1;
  bool trailingSlash = false;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string segment = path.substr(start, end - start);
    const bool last = end == path.size();
    // Lower-casing and then replacing each "%2e" with "." exposes segments such as "%2E" or ".%2e"
    // that only decode to a dot form; these differ from their raw text and end the walk with
    // nullopt.
    std::string decoded = lower(segment);
    for (std::size_t at; (at = decoded.find("%2e")) != std::string::npos;) decoded.replace(at, 3, ".");
    if ((decoded == "." || decoded == "..") && decoded != segment) return std::nullopt;
    if (segment == ".") {
      // trailingSlash remembers whether the final segment was "." or "..", so "/a/b/.." gives
      // "/a/" and not "/a".
      trailingSlash = last;
    } else if (segment == "..") {
      // A ".." with nothing left to remove is dropped: "/../x" gives "/x".
      if (!kept.empty()) kept.pop_back();
      trailingSlash = last;
    } else {
      // Empty segments are kept as segments, so "a//b" stays "a//b".
      kept.push_back(std::move(segment));
      trailingSlash = false;
    }
    if (last) break;
    start = end + 1;
  }
  std::string out = path.empty() || path[0] != '/' ? "" : "/";
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (k) out += '/';
    out += kept[k];
  }
  // "/a/." keeps only "a", builds "/a", and the trailing flag turns it into "/a/".
  if (trailingSlash && out.back() != '/') out += '/';
  return out;
}

}  // namespace

int Components::effectivePort() const {
  // std::stoi reads a leading number, so a port that starts with no digits or overflows int lands
  // in the catch and gives -1.
  if (!port.empty()) {
    try {
      return std::stoi(port);
    } catch (...) {
      return -1;
    }
  }
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return -1;
}

std::optional<Components> parse(const std::string& url) {
  ParsedUri p(url);
  if (!p.ok) return std::nullopt;
  Components c;
  c.scheme = lower(range(p.uri.scheme));
  c.host = lower(range(p.uri.hostText));
  c.port = range(p.uri.portText);
  std::string path;
  if (p.uri.absolutePath || (p.uri.hostText.first && p.uri.pathHead)) path = "/";
  for (UriPathSegmentA* seg = p.uri.pathHead; seg; seg = seg->next) {
    path += range(seg->text);
    if (seg->next) path += "/";
  }
  c.path = path;
  // Tells "a?" (a query that is present but empty) from "a" (no query at all).
  c.hasQuery = p.uri.query.first != nullptr;
  c.query = range(p.uri.query);
  c.fragment = range(p.uri.fragment);
  return c;
}

std::optional<std::string> resolve(const std::string& base, const std::string& reference) {
  ParsedUri b(base), r(reference);
  if (!b.ok || !r.ok) return std::nullopt;
  UriUriA resolved{};
  if (uriAddBaseUriA(&resolved, &r.uri, &b.uri) != URI_SUCCESS) {
    // The result is freed on this failure path too, not just after a successful conversion.
    uriFreeUriMembersA(&resolved);
    return std::nullopt;
  }
  // Read before the members are freed below.
  const bool hasAuthority = resolved.hostText.first != nullptr;
  std::string out = toString(resolved);
  uriFreeUriMembersA(&resolved);
  if (out.empty()) return std::nullopt;
  // A path left starting with "//" by dot-segment removal ("https:/x/..//other/") must not
  // be written where an authority would be read: "https://other/" names another host.
  if (!hasAuthority) {
    const auto colon = out.find(':');
    if (colon != std::string::npos && out.compare(colon + 1, 2, "//") == 0) out.insert(colon + 1, "/.");
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> queryItems(const std::string& url) {
  std::vector<std::pair<std::string, std::string>> items;
  std::string query = queryOf(url);
  std::size_t start = 0;
  // Empty pieces from "&&" or a trailing "&" are skipped, and a piece without "=" gets an empty
  // value: "a&&b=1&" gives ("a","") and ("b","1").
  while (start <= query.size() && !query.empty()) {
    auto amp = query.find('&', start);
    std::string piece = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
    if (!piece.empty()) {
      auto eq = piece.find('=');
      std::string key = piece.substr(0, eq);
      std::string value = eq == std::string::npos ? std::string() : piece.substr(eq + 1);
      items.emplace_back(percentUnescape(key, true), percentUnescape(value, true));
    }
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return items;
}

std::map<std::string, std::string> queryDictionary(const std::string& url) {
  std::map<std::string, std::string> dict;
  for (auto& [k, v] : queryItems(url)) dict[k] = v;
  return dict;
}

std::string queryString(const std::vector<std::pair<std::string, std::string>>& items) {
  std::string out;
  for (const auto& [k, v] : items) {
    // Each pair writes "=" even when the value is empty, so ("a","") becomes "a=".
    if (!out.empty()) out += '&';
    out += percentEscape(k);
    out += '=';
    out += percentEscape(v);
  }
  return out;
}

std::string queryString(const std::map<std::string, std::string>& items) {
  // A map iterates in key order, so the pairs come out sorted by key.
  return queryString(std::vector<std::pair<std::string, std::string>>(items.begin(), items.end()));
}

std::string percentEscape(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if (unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // Every other byte, each byte of a multi-byte UTF-8 character included, becomes "%" and two
      // upper-case hex digits: a space gives "%20", "é" gives "%C3%A9".
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string percentUnescape(const std::string& text, bool plusAsSpace) {
  std::string out;
  out.reserve(text.size());
  auto hexValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A "%" not followed by two hex digits is copied as it is, so "100%" stays "100%".
    if (c == '%' && i + 2 < text.size()) {
      int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    // An escaped "%2B" stays "+", because the byte it decodes to is appended and never checked
    // again.
    if (c == '+' && plusAsSpace) {
      out += ' ';
      continue;
    }
    out += c;
  }
  return out;
}

bool isUnderRoot(const std::string& url, const std::string& root) {
  if (root.empty()) return false;
  auto r = parse(root);
  auto u = parse(url);
  if (!r || !u || r->scheme.empty() || r->host.empty()) return false;
  if (u->scheme != r->scheme || u->host != r->host) return false;
  if (u->effectivePort() != r->effectivePort()) return false;
  // Compared as the server is asked for them: the transfer resolves "." and ".." first.
  // An escaped dot segment is left to the server to decode, so nothing is known about it.
  auto path = withoutDotSegments(u->path.empty() ? "/" : u->path);
  auto rootPath = withoutDotSegments(r->path.empty() ? "/" : r->path);
  if (!path || !rootPath) return false;
  // This is a plain prefix test on the resolved paths: the root "/app/" takes in "/app/x" but not
  // "/apple".
  if (path->compare(0, rootPath->size(), *rootPath) == 0) return true;
  // "http://h/app" is under the root "http://h/app/".
  return rootPath->back() == '/' && *path + "/" == *rootPath;
}

std::string schemeOf(const std::string& url) {
  if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return {};
  for (std::size_t i = 1; i < url.size(); ++i) {
    const char c = url[i];
    if (c == ':') {
      std::string scheme = url.substr(0, i);
      for (auto& ch : scheme) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return scheme;
    }
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
  }
  return {};
}

}  // namespace base::url
