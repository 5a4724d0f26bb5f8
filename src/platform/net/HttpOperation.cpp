/*
 * Carries one request from creation to a single completion. The queue's thread turns the
 * transfer's result into an Outcome through makeOutcome. complete, run on the main loop, stores
 * that outcome and calls the completion. cancel sets an atomic flag and runs the hook the queue
 * installed, so a waiting transfer loop wakes and sees the flag. complete clears that hook and
 * puts the cancellation error in place of whatever arrived.
 */
#include "platform/net/HttpOperation.h"

#include "platform/net/JsonResponseSerializer.h"

namespace net {

Error cancelledError(const std::string& url) {
  Error e;
  e.domain = kTransportErrorDomain;
  e.code = kErrorCancelled;
  e.message = "cancelled";
  e.userInfo["url"] = url;
  return e;
}

std::shared_ptr<HttpOperation> HttpOperation::create(HttpRequest request, Completion completion,
                                                     std::shared_ptr<const JsonResponseSerializer> serializer) {
  return std::make_shared<HttpOperation>(std::move(request), std::move(completion), std::move(serializer));
}

HttpOperation::HttpOperation(HttpRequest request, Completion completion,
                             std::shared_ptr<const JsonResponseSerializer> serializer)
    : request_(std::move(request)), completion_(std::move(completion)), serializer_(std::move(serializer)) {}

// The flag is set before the hook runs, so the woken loop already sees it. The hook is copied
// under the lock and called outside it, so a hook that calls setCancelHook cannot block on
// hookMutex_.
void HttpOperation::cancel() {
  cancelled_ = true;
  std::function<void()> hook;
  {
    std::lock_guard lock(hookMutex_);
    hook = cancelHook_;
  }
  if (hook) hook();
}

void HttpOperation::setCancelHook(std::function<void()> hook) {
  std::lock_guard lock(hookMutex_);
  cancelHook_ = std::move(hook);
}

HttpOperation::Outcome HttpOperation::makeOutcome(std::optional<HttpResponse> response,
                                                  std::optional<Error> error) const {
  Outcome outcome;
  outcome.error = std::move(error);
  // The serializer runs only on an answer that arrived without a transport error. Its error then
  // takes the empty slot: a 404, for example, ends with both a response and a
  // kErrorBadServerResponse error.
  if (response && serializer_ && !outcome.error) {
    auto result = serializer_->responseObject(*response);
    outcome.object = std::move(result.object);
    outcome.error = std::move(result.error);
  }
  outcome.response = std::move(response);
  return outcome;
}

void HttpOperation::complete(Outcome outcome) {
  if (finished_) return;
  finished_ = true;
  setCancelHook(nullptr);
  response_ = std::move(outcome.response);
  if (cancelled_) {
    // A cancelled request reports only that, even when its answer had already arrived.
    error_ = cancelledError(request_.url);
    responseObject_ = nullptr;
  } else {
    error_ = std::move(outcome.error);
    responseObject_ = std::move(outcome.object);
  }
  // The completion is moved out and cleared before it runs, so what it captures is released after
  // this one call.
  auto completion = std::move(completion_);
  completion_ = nullptr;
  if (completion) completion(shared_from_this());
}

}  // namespace net
