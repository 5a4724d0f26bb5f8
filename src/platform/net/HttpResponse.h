#pragma once
// A received HTTP answer: status, headers in order, body, final URL, and the content type
// and charset parsed from its Content-Type header.
#include <string>
#include <utility>
#include <vector>

namespace net {

struct HttpResponse {
  int status = 0;
  std::string url;  // the URL that answered (after any followed redirects)
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (compared without regard to case), "" when absent.
  std::string header(const std::string& name) const;
  // The media type without parameters, lower case ("text/html"); "" when there is none.
  std::string contentType() const;
  // The charset parameter, lower case and unquoted; "" when the answer names none.
  std::string charset() const;
};

// Splits a Content-Type value into its lower-case media type and charset.
std::pair<std::string, std::string> parseContentType(const std::string& value);

}  // namespace net
