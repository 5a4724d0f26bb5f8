#pragma once
// A request-operation manager bound to a base URL: form-encoded POST and GET of JSON
// parameters, answers through a JSON response serializer, completions on the main loop.
// Also the raw and synchronous sends that the web view and the payment steps need.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/net/Error.h"
#include "platform/net/HttpOperation.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/JsonResponseSerializer.h"
#include "platform/net/OperationQueue.h"

namespace net {

class HttpClient {
 public:
  using Success = std::function<void(const std::shared_ptr<HttpOperation>&, const nlohmann::json&)>;
  using Failure = std::function<void(const std::shared_ptr<HttpOperation>&, const Error&)>;

  // `queue` must outlive the client; the process's shared queue by default.
  explicit HttpClient(std::string baseURL, OperationQueue* queue = nullptr);
  virtual ~HttpClient() = default;

  const std::string& baseURL() const { return baseURL_; }
  OperationQueue& operationQueue() const { return *queue_; }

  std::shared_ptr<const JsonResponseSerializer> responseSerializer() const { return serializer_; }
  void setResponseSerializer(std::shared_ptr<const JsonResponseSerializer> serializer);

  base::Seconds timeout() const { return timeout_; }
  void setTimeout(base::Seconds total) { timeout_ = total; }
  base::Seconds connectTimeout() const { return connectTimeout_; }
  void setConnectTimeout(base::Seconds connect) { connectTimeout_ = connect; }
  // An answer slower than `bytesPerSecond` for `window`, from its first byte on, fails (1 byte/s
  // over 15 s unless set); the wait for the first byte is bounded by the time-out alone.
  std::size_t lowSpeedLimit() const { return lowSpeedLimit_; }
  base::Seconds lowSpeedTime() const { return lowSpeedTime_; }
  void setLowSpeedLimit(std::size_t bytesPerSecond, base::Seconds window) {
    lowSpeedLimit_ = bytesPerSecond;
    lowSpeedTime_ = window;
  }

  // `urlText` resolved against the base URL (RFC 3986); nullopt when it cannot be.
  std::optional<std::string> absoluteURL(const std::string& urlText) const;
  // A request with the parameters form-encoded: in the body for POST/PUT/PATCH, in the
  // query otherwise. nullopt when the URL cannot be resolved.
  std::optional<HttpRequest> requestWithMethod(const std::string& method, const std::string& urlText,
                                               const nlohmann::json& parameters) const;

  // Queued operations; success gets the serialized object (null for an empty answer).
  std::shared_ptr<HttpOperation> POST(const std::string& urlText, const nlohmann::json& parameters,
                                      Success success, Failure failure);
  std::shared_ptr<HttpOperation> GET(const std::string& urlText, const nlohmann::json& parameters,
                                     Success success, Failure failure);
  // An operation for a prepared request through this client's serializer, queued.
  std::shared_ptr<HttpOperation> enqueue(HttpRequest request, Success success, Failure failure);

  // Sends a request as it stands, without a serializer; the completion gets every answer
  // that arrives (any status) in op->response(), or op->error().
  static std::shared_ptr<HttpOperation> send(HttpRequest request, HttpOperation::Completion completion,
                                             OperationQueue& queue = OperationQueue::shared());
  // A GET for a web view: shared cookies, no redirect following (a 3xx answer and its
  // Location header reach the caller).
  static std::shared_ptr<HttpOperation> rawGET(const std::string& url, HttpOperation::Completion completion,
                                               base::Seconds timeout = base::Seconds(60));

  // Blocks the calling thread until the answer or the time-out. Use it off the main loop,
  // or only where the caller is specified to wait on the main thread.
  struct SyncResult {
    std::optional<HttpResponse> response;
    std::optional<Error> error;
  };
  static SyncResult sendSynchronous(const HttpRequest& request);
  // The body of a GET of `url` when it answers 2xx, else nullopt (blocking, as above).
  static std::optional<std::string> contentsOfURL(const std::string& url,
                                                  base::Seconds timeout = base::Seconds(60));

 private:
  std::string baseURL_;
  OperationQueue* queue_;
  std::shared_ptr<const JsonResponseSerializer> serializer_;
  base::Seconds timeout_ = HttpRequest::defaultTimeout();
  base::Seconds connectTimeout_{15};
  std::size_t lowSpeedLimit_ = HttpRequest().lowSpeedLimit;
  base::Seconds lowSpeedTime_ = HttpRequest().lowSpeedTime;
};

}  // namespace net
