/*
 * Keeps one process-wide cookie jar inside a libcurl share handle, so every easy handle attached
 * to it sends and stores the same cookies and reuses one DNS cache. Reads and edits go through a
 * short-lived scratch easy handle made under scratchMutex_: the jar is listed with
 * CURLINFO_COOKIELIST as Netscape lines and parsed back into Cookie values, and cookies are added
 * by feeding such lines to CURLOPT_COOKIELIST. Set-Cookie headers are parsed here, checked against
 * the request host, then stored or, when already expired, turned into a deletion. Deletion lists
 * the jar, clears it and re-adds every other cookie.
 */
#include "platform/net/CookieStorage.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <sstream>

#include "platform/base/Url.h"
#include "platform/net/CurlTransfer.h"

namespace net {

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Strips only spaces and tabs; an all-blank string gives "".
std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// The jar's Netscape line: domain, tail-match, path, secure, expires, name, value.
std::string netscapeLine(const Cookie& c) {
  std::string domain = c.domain;
  if (c.includeSubdomains) domain = "." + domain;
  // The HttpOnly prefix goes outside the leading dot, the order parseNetscapeLine removes them in.
  if (c.httpOnly) domain = "#HttpOnly_" + domain;
  std::ostringstream line;
  // An empty path is written as "/"; expires 0 marks a session cookie.
  line << domain << '\t' << (c.includeSubdomains ? "TRUE" : "FALSE") << '\t'
       << (c.path.empty() ? "/" : c.path) << '\t' << (c.secure ? "TRUE" : "FALSE") << '\t' << c.expires << '\t'
       << c.name << '\t' << c.value;
  return line.str();
}

// Fields are split on every tab; fewer than seven rejects the line, extra ones are ignored, and an
// unreadable expiry becomes 0, a session cookie.
std::optional<Cookie> parseNetscapeLine(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  if (fields.size() < 7) return std::nullopt;
  Cookie c;
  std::string domain = fields[0];
  const std::string httpOnlyPrefix = "#HttpOnly_";
  if (domain.rfind(httpOnlyPrefix, 0) == 0) {
    c.httpOnly = true;
    domain = domain.substr(httpOnlyPrefix.size());
  }
  c.includeSubdomains = fields[1] == "TRUE";
  if (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
  c.domain = domain;
  c.path = fields[2];
  c.secure = fields[3] == "TRUE";
  try {
    c.expires = std::stoll(fields[4]);
  } catch (...) {
    c.expires = 0;
  }
  c.name = fields[5];
  c.value = fields[6];
  return c;
}

// `host` must already be lowercase. With includeSubdomains, "a.example.com" matches domain
// "example.com" but "badexample.com" does not, since the character before the suffix must be '.'.
bool domainMatches(const Cookie& c, const std::string& host) {
  std::string domain = lower(c.domain);
  if (host == domain) return true;
  return c.includeSubdomains && host.size() > domain.size() &&
         host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

// Prefix match on a segment boundary: cookie path "/api" matches "/api" and "/api/x" but not
// "/apix"; "/api/" matches "/api/x".
bool pathMatches(const std::string& cookiePath, const std::string& requestPath) {
  std::string path = requestPath.empty() ? "/" : requestPath;
  if (cookiePath.empty() || cookiePath == "/") return true;
  if (path.rfind(cookiePath, 0) != 0) return false;
  return path.size() == cookiePath.size() || cookiePath.back() == '/' || path[cookiePath.size()] == '/';
}

std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

CookieStorage& CookieStorage::shared() {
  // Never destroyed: transfers on other threads may still use the jar while the process ends.
  static CookieStorage* storage = new CookieStorage();
  return *storage;
}

// The share handle carries cookies and DNS; the lock callbacks get `this` as user data to find the
// mutexes.
CookieStorage::CookieStorage() {
  CurlTransfer::globalInit();
  share_ = curl_share_init();
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CookieStorage::lock);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CookieStorage::unlock);
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

CookieStorage::~CookieStorage() { curl_share_cleanup(share_); }

// The mutex is chosen by data kind, so cookie and DNS access lock separately; shared and exclusive
// requests take the same lock.
void CookieStorage::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
  static_cast<CookieStorage*>(self)->locks_[data].lock();
}

void CookieStorage::unlock(CURL*, curl_lock_data data, void* self) {
  static_cast<CookieStorage*>(self)->locks_[data].unlock();
}

void CookieStorage::attach(CURL* easy) {
  curl_easy_setopt(easy, CURLOPT_SHARE, share_);
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // switches the cookie engine on
}

// scratchMutex_ serialises scratch handles; the handle is freed after `body` returns, and body's
// result is passed back.
template <typename F>
auto CookieStorage::withHandle(F body) const {
  std::lock_guard guard(scratchMutex_);
  std::unique_ptr<CURL, void (*)(CURL*)> easy(curl_easy_init(), curl_easy_cleanup);
  const_cast<CookieStorage*>(this)->attach(easy.get());
  return body(easy.get());
}

std::vector<Cookie> CookieStorage::cookies() const {
  return withHandle([](CURL* easy) {
    std::vector<Cookie> result;
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &list) == CURLE_OK) {
      std::int64_t now = nowSeconds();
      for (curl_slist* it = list; it; it = it->next) {
        auto c = parseNetscapeLine(it->data);
        // Expired cookies are dropped from the listing; expires 0 is kept as a session cookie.
        if (c && (c->expires == 0 || c->expires > now)) result.push_back(*c);
      }
    }
    // Runs even when getinfo fails, since `list` then stays null.
    curl_slist_free_all(list);
    return result;
  });
}

// An unparsable URL gives no cookies; secure cookies go only to https.
std::vector<Cookie> CookieStorage::cookiesForURL(const std::string& url) const {
  std::vector<Cookie> result;
  auto parts = base::url::parse(url);
  if (!parts) return result;
  std::string host = lower(parts->host);
  for (const auto& c : cookies()) {
    if (!domainMatches(c, host) || !pathMatches(c.path, parts->path)) continue;
    if (c.secure && parts->scheme != "https") continue;
    result.push_back(c);
  }
  return result;
}

void CookieStorage::setCookie(const Cookie& cookie) {
  std::string line = netscapeLine(cookie);
  withHandle([&](CURL* easy) { return curl_easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str()); });
}

void CookieStorage::setCookieFromHeader(const std::string& url, const std::string& header) {
  auto parts = base::url::parse(url);
  if (!parts || parts->host.empty()) return;
  Cookie c;
  // Starts host-only on the lowercased request host; a Domain attribute may widen it.
  c.domain = lower(parts->host);
  // Default path: the request path up to its last "/".
  std::string path = parts->path.empty() ? "/" : parts->path;
  std::size_t slash = path.rfind('/');
  // E.g. "/a/b/c" gives "/a/b", while "/x" (slash at 0) and a path with no slash give "/".
  c.path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);

  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    std::size_t semi = header.find(';', start);
    pieces.push_back(trim(header.substr(start, semi == std::string::npos ? std::string::npos : semi - start)));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  // `pieces` always has at least one entry; a cookie without '=' or with an empty name is ignored.
  std::size_t eq = pieces[0].find('=');
  if (eq == std::string::npos || eq == 0) return;
  c.name = trim(pieces[0].substr(0, eq));
  c.value = trim(pieces[0].substr(eq + 1));
  bool haveMaxAge = false;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    std::size_t e = pieces[i].find('=');
    // An attribute with no '=' uses the whole piece as key and an empty value.
    std::string key = lower(trim(pieces[i].substr(0, e)));
    std::string value = e == std::string::npos ? std::string() : trim(pieces[i].substr(e + 1));
    if (key == "domain" && !value.empty()) {
      std::string d = lower(value);
      if (d.front() == '.') d.erase(0, 1);
      // A server may only widen a cookie to a domain it belongs to.
      if (!(c.domain == d || (c.domain.size() > d.size() &&
                              c.domain.compare(c.domain.size() - d.size(), d.size(), d) == 0 &&
                              c.domain[c.domain.size() - d.size() - 1] == '.')))
        return;
      c.domain = d;
      c.includeSubdomains = true;
    } else if (key == "path" && !value.empty() && value.front() == '/') {
      c.path = value;
    } else if (key == "secure") {
      c.secure = true;
    } else if (key == "httponly") {
      c.httpOnly = true;
    } else if (key == "max-age") {
      try {
        long long age = std::stoll(value);
        // Max-Age 0 or below sets a past time so the expiry check below deletes the cookie;
        // non-numeric ages are ignored. haveMaxAge lets Max-Age override Expires whichever comes
        // first.
        c.expires = age <= 0 ? 1 : nowSeconds() + age;
        haveMaxAge = true;
      } catch (...) {
      }
    } else if (key == "expires" && !haveMaxAge) {
      // curl_getdate gives -1 for dates it cannot read, which leaves the expiry unchanged.
      time_t t = curl_getdate(value.c_str(), nullptr);
      if (t > 0) c.expires = t;
    }
  }
  // An already-expired cookie removes any stored one of that name and domain instead of being
  // stored.
  if (c.expires != 0 && c.expires <= nowSeconds()) {
    deleteCookie(c.name, c.domain);
    return;
  }
  setCookie(c);
}

// Matches name and domain case-insensitively, whatever the path, and rebuilds the jar from the
// remaining cookies.
void CookieStorage::deleteCookie(const std::string& name, const std::string& domain) {
  auto all = cookies();
  clear();
  for (const auto& c : all)
    if (!(c.name == name && lower(c.domain) == lower(domain))) setCookie(c);
}

void CookieStorage::clear() {
  // "ALL" makes curl erase every cookie held in memory.
  withHandle([](CURL* easy) { return curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL"); });
}

}  // namespace net
