#pragma once
// Runs HTTP operations with libcurl on a thread of its own, a bounded number at a time.
// Each operation counts as main-loop background work until its completion has been posted
// to base::MainLoop::main().
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "platform/net/HttpOperation.h"

namespace net {

class OperationQueue {
 public:
  // The queue every client uses unless given another.
  static OperationQueue& shared();

  explicit OperationQueue(int maxConcurrent = 4);
  // Cancels what is left; pending completions are not delivered.
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  void addOperation(std::shared_ptr<HttpOperation> operation);
  void setMaxConcurrentOperationCount(int count);
  int maxConcurrentOperationCount() const;
  // Waiting plus running operations.
  std::size_t operationCount() const;
  void cancelAllOperations();

 private:
  struct Active;
  void run();
  void wake();
  void finish(const std::shared_ptr<HttpOperation>& op, std::optional<HttpResponse> response,
              std::optional<Error> error);

  mutable std::mutex mutex_;
  std::deque<std::shared_ptr<HttpOperation>> pending_;
  std::size_t running_ = 0;
  int maxConcurrent_;
  bool stop_ = false;
  bool cancelAllRequested_ = false;
  CURLM* multi_ = nullptr;
  std::thread thread_;
};

}  // namespace net
