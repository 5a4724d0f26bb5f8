#pragma once
// A request in flight: created on the calling thread, run by an OperationQueue, completed
// once on the main loop with the answer, the parsed object or an error. Cancel from anywhere.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/net/Error.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

namespace net {

class JsonResponseSerializer;

class HttpOperation : public std::enable_shared_from_this<HttpOperation> {
 public:
  using Completion = std::function<void(const std::shared_ptr<HttpOperation>&)>;

  // `serializer` (optional) turns the answer into responseObject() or an error, off the main
  // loop; without one every answer that arrives is a success.
  static std::shared_ptr<HttpOperation> create(
      HttpRequest request, Completion completion,
      std::shared_ptr<const JsonResponseSerializer> serializer = nullptr);

  const HttpRequest& request() const { return request_; }

  // Read these on the main loop once the completion has run.
  const std::optional<HttpResponse>& response() const { return response_; }
  const std::optional<Error>& error() const { return error_; }
  const nlohmann::json& responseObject() const { return responseObject_; }
  // The received body (also of a refused answer); "" when nothing arrived.
  std::string responseData() const { return response_ ? response_->body : std::string(); }
  bool isFinished() const { return finished_; }

  // Stops the request. Its completion still runs once, on the main loop, with an error whose
  // isCancelled() holds, unless it has already run.
  void cancel();
  bool isCancelled() const { return cancelled_; }

  // What the transfer produced, handed from the queue's thread to the main loop.
  struct Outcome {
    std::optional<HttpResponse> response;
    std::optional<Error> error;
    nlohmann::json object;
  };
  // Applies the serializer to a transfer's result (any thread).
  Outcome makeOutcome(std::optional<HttpResponse> response, std::optional<Error> error) const;
  // Stores the outcome and runs the completion (main loop only; once).
  void complete(Outcome outcome);
  // The queue installs a wake-up so that cancel() reaches a transfer at once.
  void setCancelHook(std::function<void()> hook);

  HttpOperation(HttpRequest request, Completion completion,
                std::shared_ptr<const JsonResponseSerializer> serializer);

 private:
  HttpRequest request_;
  Completion completion_;
  std::shared_ptr<const JsonResponseSerializer> serializer_;
  std::optional<HttpResponse> response_;
  std::optional<Error> error_;
  nlohmann::json responseObject_;
  bool finished_ = false;
  std::atomic<bool> cancelled_{false};
  std::mutex hookMutex_;
  std::function<void()> cancelHook_;
};

// The error a cancelled operation completes with.
Error cancelledError(const std::string& url);

}  // namespace net
