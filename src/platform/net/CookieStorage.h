#pragma once
// The process's cookie jar: every request of the process (queued, raw or synchronous) sends
// and stores its cookies here, over one libcurl share handle.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <curl/curl.h>

namespace net {

struct Cookie {
  std::string name;
  std::string value;
  std::string domain;  // without a leading "."
  std::string path = "/";
  bool includeSubdomains = false;
  bool secure = false;
  bool httpOnly = false;
  std::int64_t expires = 0;  // Unix time; 0 for a session cookie
};

class CookieStorage {
 public:
  static CookieStorage& shared();
  ~CookieStorage();
  CookieStorage(const CookieStorage&) = delete;
  CookieStorage& operator=(const CookieStorage&) = delete;

  std::vector<Cookie> cookies() const;
  // The cookies a request to `url` would carry (domain, path and secure rules).
  std::vector<Cookie> cookiesForURL(const std::string& url) const;
  // Adds or replaces a cookie (same name, domain and path).
  void setCookie(const Cookie& cookie);
  // Stores a "Set-Cookie" header value as if `url` had answered with it.
  void setCookieFromHeader(const std::string& url, const std::string& header);
  void deleteCookie(const std::string& name, const std::string& domain);
  void clear();

  // Makes an easy handle use the shared jar (the network layer's own use).
  void attach(CURL* easy);

 private:
  CookieStorage();
  // Runs `body` with a scratch easy handle that sees the shared jar.
  template <typename F>
  auto withHandle(F body) const;

  CURLSH* share_ = nullptr;
  mutable std::mutex locks_[CURL_LOCK_DATA_LAST];
  mutable std::mutex scratchMutex_;

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void unlock(CURL*, curl_lock_data data, void* self);
};

}  // namespace net
