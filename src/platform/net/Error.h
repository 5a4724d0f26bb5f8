#pragma once
// A failed request: a domain and code (transport codes follow the phone platform's URL
// error numbers), a message, user information, and the failed answer when one arrived.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Clock.h"
#include "platform/net/HttpResponse.h"

namespace net {

// Transport failures (no usable answer).
inline constexpr const char* kTransportErrorDomain = "net.transport";
// An answer arrived but the response rules refused it (status, content type, decoding).
inline constexpr const char* kResponseErrorDomain = "net.response";
// The body was not valid JSON.
inline constexpr const char* kJsonErrorDomain = "net.json";

enum ErrorCode : long {
  kErrorUnknown = -1,
  kErrorCancelled = -999,
  kErrorBadURL = -1000,
  kErrorTimedOut = -1001,
  kErrorUnsupportedURL = -1002,
  kErrorCannotFindHost = -1003,
  kErrorCannotConnectToHost = -1004,
  kErrorNetworkConnectionLost = -1005,
  kErrorTooManyRedirects = -1007,
  kErrorBadServerResponse = -1011,
  kErrorCannotDecodeContentData = -1016,
  kErrorDataLengthExceedsMaximum = -1103,
  // The client's own: a redirect it does not follow (a request body bound for another
  // origin, an answer naming more than one Location, or a hop its owner refused).
  kErrorRedirectRefused = -1030,
  kErrorSecureConnectionFailed = -1200,
  kErrorJsonInvalid = 3840,
};

struct Error {
  std::string domain;
  long code = 0;
  std::string message;
  // Details such as "url", "statusCode", "contentType"; an object unless a caller puts
  // another value there.
  nlohmann::json userInfo = nlohmann::json::object();
  // The answer that was refused, whose body stays readable for logs.
  std::optional<HttpResponse> response;

  bool isCancelled() const { return domain == kTransportErrorDomain && code == kErrorCancelled; }
  bool isTimeout() const { return domain == kTransportErrorDomain && code == kErrorTimedOut; }
  // The failed answer's body, "" when none arrived.
  std::string responseBody() const { return response ? response->body : std::string(); }
  // "domain code: message", for logs.
  std::string description() const;
};

// A time-out as messages name it: "60 s", "0.3 s".
std::string secondsText(base::Seconds seconds);

}  // namespace net
