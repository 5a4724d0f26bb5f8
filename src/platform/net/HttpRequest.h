#pragma once
// One HTTP request as the client sends it: method, absolute URL, headers, body, time-outs
// and whether redirects are followed and the process's cookies applied.
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Clock.h"

namespace net {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Whole exchange, and the connection phase alone.
  base::Seconds timeout{60};
  base::Seconds connectTimeout{15};
  // Off for a web view, which must see each 3xx answer and ask its delegate about it.
  bool followRedirects = true;
  bool useCookies = true;

  // Replaces every header of that name (compared without regard to case).
  void setHeader(const std::string& name, const std::string& value);
  // The first header of that name, "" when absent.
  std::string header(const std::string& name) const;
};

}  // namespace net
