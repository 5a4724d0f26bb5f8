/*
 * Builds requests from a base URL and the client's time-out settings, form-encodes parameters into
 * the body or the query, and queues HttpOperations whose completion calls either the success or
 * the failure callback. A URL that cannot be made absolute yields an operation that never runs a
 * transfer and completes with kErrorBadURL on the main loop. The synchronous helpers run a
 * CurlTransfer directly on the calling thread.
 */
#include "platform/net/HttpClient.h"

#include <strings.h>

#include "platform/base/MainLoop.h"
#include "platform/base/Url.h"
#include "platform/net/CurlTransfer.h"
#include "platform/net/FormEncoding.h"

namespace net {

namespace {

const char* kFormContentType = "application/x-www-form-urlencoded; charset=utf-8";

// Other methods, such as GET and DELETE, carry their parameters in the query string instead.
bool bodyMethod(const std::string& method) {
  return strcasecmp(method.c_str(), "POST") == 0 || strcasecmp(method.c_str(), "PUT") == 0 ||
         strcasecmp(method.c_str(), "PATCH") == 0;
}

// An operation that fails at once (on the main loop, like any other completion).
std::shared_ptr<HttpOperation> failedOperation(const std::string& urlText, HttpClient::Failure failure) {
  HttpRequest request;
  request.url = urlText;
  // The operation is never queued; the complete call posted below is the only thing that finishes
  // it.
  auto op = HttpOperation::create(request, [failure](const std::shared_ptr<HttpOperation>& o) {
    if (failure && o->error()) failure(o, *o->error());
  });
  Error e;
  e.domain = kTransportErrorDomain;
  e.code = kErrorBadURL;
  e.message = "bad URL";
  e.userInfo["url"] = urlText;
  base::MainLoop::main().async([op, e] {
    HttpOperation::Outcome outcome;
    outcome.error = e;
    op->complete(std::move(outcome));
  });
  return op;
}

}  // namespace

HttpClient::HttpClient(std::string baseURL, OperationQueue* queue)
    : baseURL_(std::move(baseURL)),
      queue_(queue ? queue : &OperationQueue::shared()),
      serializer_(std::make_shared<JsonResponseSerializer>()) {}

void HttpClient::setResponseSerializer(std::shared_ptr<const JsonResponseSerializer> serializer) {
  // Passing null restores the default JSON serializer.
  serializer_ = serializer ? std::move(serializer) : std::make_shared<JsonResponseSerializer>();
}

// A URL that already has a scheme is used as given; a relative one needs a base URL, and without
// one the result is nullopt, which the callers turn into a bad-URL failure.
std::optional<std::string> HttpClient::absoluteURL(const std::string& urlText) const {
  if (auto parts = base::url::parse(urlText); parts && !parts->scheme.empty()) return urlText;
  if (baseURL_.empty()) return std::nullopt;
  return base::url::resolve(baseURL_, urlText);
}

std::optional<HttpRequest> HttpClient::requestWithMethod(const std::string& method, const std::string& urlText,
                                                         const nlohmann::json& parameters) const {
  auto url = absoluteURL(urlText);
  if (!url) return std::nullopt;
  HttpRequest request;
  request.method = method;
  request.url = *url;
  request.timeout = timeout_;
  request.connectTimeout = connectTimeout_;
  request.lowSpeedLimit = lowSpeedLimit_;
  request.lowSpeedTime = lowSpeedTime_;
  std::string form = form_encoding::encode(parameters);
  if (bodyMethod(method)) {
    // The form body is used even when it is empty, so a POST with no parameters still sends the
    // form Content-Type.
    request.body = form;
    request.setHeader("Content-Type", kFormContentType);
  } else if (!form.empty()) {
    // Any fragment stays at the end.
    std::string fragment;
    std::size_t hash = request.url.find('#');
    if (hash != std::string::npos) {
      fragment = request.url.substr(hash);
      request.url.erase(hash);
    }
    // GET "x?a=1#top" with {"b":2} becomes "x?a=1&b=2#top".
    request.url += (request.url.find('?') == std::string::npos ? "?" : "&") + form + fragment;
  }
  return request;
}

std::shared_ptr<HttpOperation> HttpClient::enqueue(HttpRequest request, Success success, Failure failure) {
  auto op = HttpOperation::create(
      std::move(request),
      [success = std::move(success), failure = std::move(failure)](const std::shared_ptr<HttpOperation>& o) {
        // An error always wins, so success never runs for a failed operation.
        if (o->error()) {
          if (failure) failure(o, *o->error());
        } else if (success) {
          success(o, o->responseObject());
        }
      },
      serializer_);
  queue_->addOperation(op);
  return op;
}

std::shared_ptr<HttpOperation> HttpClient::POST(const std::string& urlText, const nlohmann::json& parameters,
                                                Success success, Failure failure) {
  auto request = requestWithMethod("POST", urlText, parameters);
  if (!request) return failedOperation(urlText, std::move(failure));
  return enqueue(std::move(*request), std::move(success), std::move(failure));
}

std::shared_ptr<HttpOperation> HttpClient::GET(const std::string& urlText, const nlohmann::json& parameters,
                                               Success success, Failure failure) {
  auto request = requestWithMethod("GET", urlText, parameters);
  if (!request) return failedOperation(urlText, std::move(failure));
  return enqueue(std::move(*request), std::move(success), std::move(failure));
}

std::shared_ptr<HttpOperation> HttpClient::send(HttpRequest request, HttpOperation::Completion completion,
                                                OperationQueue& queue) {
  // No serializer is passed here, unlike enqueue.
  auto op = HttpOperation::create(std::move(request), std::move(completion));
  queue.addOperation(op);
  return op;
}

std::shared_ptr<HttpOperation> HttpClient::rawGET(const std::string& url, HttpOperation::Completion completion,
                                                  base::Seconds timeout) {
  HttpRequest request;
  request.method = "GET";
  request.url = url;
  // Redirects are not followed, so a 3xx answer is delivered as it is.
  request.followRedirects = false;
  request.timeout = timeout;
  return send(std::move(request), std::move(completion));
}

HttpClient::SyncResult HttpClient::sendSynchronous(const HttpRequest& request) {
  SyncResult result;
  // Blocks the calling thread for the whole exchange, redirects included.
  CurlTransfer transfer(request);
  transfer.perform(result.response, result.error);
  return result;
}

std::optional<std::string> HttpClient::contentsOfURL(const std::string& url, base::Seconds timeout) {
  HttpRequest request;
  request.url = url;
  request.timeout = timeout;
  auto result = sendSynchronous(request);
  // A transport failure and any status outside 200–299 both give nullopt; a 2xx answer with an
  // empty body gives "".
  if (!result.response || result.response->status < 200 || result.response->status > 299) return std::nullopt;
  return result.response->body;
}

}  // namespace net
