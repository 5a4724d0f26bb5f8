#pragma once
// One HTTP request as the client sends it: method, absolute URL, headers, body, time-outs,
// the largest answer it takes, and whether redirects are followed and the process's cookies
// applied.
#include <cstddef>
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
  // Slower than `lowSpeedLimit` bytes a second for `lowSpeedTime` fails the request as timed
  // out: an answer that trickles does not hold it for the whole time-out. Zero turns it off.
  std::size_t lowSpeedLimit = 1;
  base::Seconds lowSpeedTime{15};
  // Off for a web view, which must see each 3xx answer and ask its delegate about it.
  // Followed redirects never carry a request body (a POST's form, with the frame's public
  // parameters and key code) to another origin: such a redirect fails the request. So does
  // a redirect naming more than one Location, followed or not.
  bool followRedirects = true;
  bool useCookies = true;
  // The largest answer body taken, after decoding; a larger one fails the request with
  // net::kErrorDataLengthExceedsMaximum. Zero for no cap.
  std::size_t maxBodySize = defaultMaxBodySize();

  // The cap new requests get (a few megabytes: pages, descriptions, icons); settable.
  static std::size_t& defaultMaxBodySize();
  // Whether the method sends a body (POST, PUT, PATCH and methods other than GET and HEAD).
  bool hasBodyMethod() const;

  // Replaces every header of that name (compared without regard to case).
  void setHeader(const std::string& name, const std::string& value);
  // The first header of that name, "" when absent.
  std::string header(const std::string& name) const;
};

}  // namespace net
