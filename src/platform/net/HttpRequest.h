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
  // Whole exchange (every redirect hop and the wait for each answer included), and the
  // connection phase alone.
  base::Seconds timeout = defaultTimeout();
  base::Seconds connectTimeout{15};
  // An answer slower than `lowSpeedLimit` bytes a second for `lowSpeedTime`, counted from its
  // first byte, fails the request as timed out: a body that trickles does not hold it for the
  // whole time-out, while the wait for the answer is bounded by the time-out alone. Zero
  // turns it off.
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
  // The time-out new requests, clients and web views get (60 s); settable at start.
  static base::Seconds& defaultTimeout();
  // Whether the method sends a body (POST, PUT, PATCH and methods other than GET and HEAD).
  bool hasBodyMethod() const;

  // Replaces every header of that name (compared without regard to case).
  void setHeader(const std::string& name, const std::string& value);
  // The first header of that name, "" when absent.
  std::string header(const std::string& name) const;
};

}  // namespace net
