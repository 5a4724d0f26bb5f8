/*
 * Applies the checks in a fixed order (status, empty body, content type, charset decoding, JSON
 * parsing) and stops at the first that fails. Each failure is built by responseError, so it
 * carries the URL, status, content type and a copy of the answer. Decoded text goes to
 * base::json_text::parse, and that parser's problem text ends the message.
 */
#include "platform/net/JsonResponseSerializer.h"

#include "platform/base/JsonText.h"
#include "platform/net/Charset.h"

namespace net {

namespace {

Error responseError(long code, std::string message, const HttpResponse& response) {
  Error e;
  e.domain = kResponseErrorDomain;
  e.code = code;
  e.message = std::move(message);
  e.userInfo["url"] = response.url;
  e.userInfo["statusCode"] = response.status;
  e.userInfo["contentType"] = response.contentType();
  e.response = response;
  return e;
}

}  // namespace

JsonResponseSerializer::JsonResponseSerializer()
    : acceptable_{"application/json", "text/json", "text/javascript"} {}

JsonResponseSerializer::JsonResponseSerializer(std::set<std::string> acceptableContentTypes)
    : acceptable_(std::move(acceptableContentTypes)) {}

JsonResponseSerializer::Result JsonResponseSerializer::responseObject(const HttpResponse& response) const {
  Result result;
  // The status is checked before the body, so a 500 with a JSON body still fails; its body stays
  // reachable through the error's copied response.
  if (response.status < 200 || response.status > 299) {
    result.error = responseError(kErrorBadServerResponse,
                                 "Request failed: status " + std::to_string(response.status), response);
    return result;
  }
  // Servers answer "nothing" as an empty body or a single blank, under whatever type.
  if (response.body.empty() || response.body == " ") return result;
  const std::string type = response.contentType();
  // The match is exact on the lower-cased type without parameters. So "application/json;
  // charset=utf-8" is accepted, but "application/problem+json" is not unless it is in the set.
  if (acceptable_.count(type) == 0) {
    result.error = responseError(kErrorCannotDecodeContentData,
                                 "Request failed: unacceptable content type \"" + type + "\"", response);
    return result;
  }

  auto text = charset::toUtf8(response.body, response.charset());
  if (!text) {
    result.error = responseError(kErrorCannotDecodeContentData,
                                 "The answer is not valid text in charset \"" +
                                     (response.charset().empty() ? std::string("utf-8") : response.charset()) +
                                     "\"",
                                 response);
    return result;
  }
  // Nesting is limited before anything is built: copies, comparisons and dumps of the
  // value downstream recurse once per level.
  std::string problem;
  if (auto object = base::json_text::parse(*text, &problem)) {
    result.object = std::move(*object);
  } else {
    Error e = responseError(kErrorJsonInvalid, "The answer is not valid JSON: " + problem, response);
    // The same fields as the other failures, but under the JSON domain rather than the response
    // domain.
    e.domain = kJsonErrorDomain;
    result.error = std::move(e);
  }
  return result;
}

}  // namespace net
