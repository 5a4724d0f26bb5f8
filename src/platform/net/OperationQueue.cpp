/*
 * One worker thread drives a libcurl multi handle. Each round it takes cancelled operations, then
 * up to maxConcurrent_ others, out of pending_. It adds their transfers, performs, collects
 * finished handles, and polls for up to a second. finish builds each outcome on this thread and
 * posts complete to the main loop. Callers on other threads share pending_, running_,
 * maxConcurrent_, stop_ and cancelAllRequested_, touched only under mutex_.
 */
#include "platform/net/OperationQueue.h"

#include <algorithm>
#include <map>

#include "platform/base/MainLoop.h"
#include "platform/net/CurlTransfer.h"

namespace net {

OperationQueue& OperationQueue::shared() {
  // The main loop is touched first so that it outlives this queue at exit.
  base::MainLoop::main();
  static OperationQueue queue(4);
  return queue;
}

// Clamped to at least 1, so zero or a negative count still runs one at a time. The thread starts
// last, once multi_ exists.
OperationQueue::OperationQueue(int maxConcurrent) : maxConcurrent_(std::max(1, maxConcurrent)) {
  CurlTransfer::globalInit();
  multi_ = curl_multi_init();
  thread_ = std::thread([this] { run(); });
}

// stop_ is set before the wake, so the thread sees it at the top of its next round. multi_ is
// cleaned up only after the join.
OperationQueue::~OperationQueue() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake();
  if (thread_.joinable()) thread_.join();
  curl_multi_cleanup(multi_);
}

void OperationQueue::wake() { curl_multi_wakeup(multi_); }

void OperationQueue::addOperation(std::shared_ptr<HttpOperation> operation) {
  if (!operation) return;
  // Opens one unit of background work per operation. It is closed exactly once, by finish or at
  // shutdown.
  base::MainLoop::main().beginBackgroundWork();
  operation->setCancelHook([this] { wake(); });
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(operation));
  }
  wake();
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
  {
    std::lock_guard lock(mutex_);
    maxConcurrent_ = std::max(1, count);
  }
  wake();
}

int OperationQueue::maxConcurrentOperationCount() const {
  std::lock_guard lock(mutex_);
  return maxConcurrent_;
}

std::size_t OperationQueue::operationCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size() + running_;
}

void OperationQueue::cancelAllOperations() {
  std::vector<std::shared_ptr<HttpOperation>> all;
  {
    std::lock_guard lock(mutex_);
    all.assign(pending_.begin(), pending_.end());
  }
  // Only pending operations are cancelled here. The loop then moves them into starting and
  // finishes them with the cancellation error.
  for (auto& op : all) op->cancel();
  // Running ones are reached through the flag the loop checks on waking.
  {
    std::lock_guard lock(mutex_);
    cancelAllRequested_ = true;
  }
  wake();
}

void OperationQueue::finish(const std::shared_ptr<HttpOperation>& op, std::optional<HttpResponse> response,
                            std::optional<Error> error) {
  op->setCancelHook(nullptr);
  auto outcome = std::make_shared<HttpOperation::Outcome>(op->makeOutcome(std::move(response), std::move(error)));
  base::MainLoop& loop = base::MainLoop::main();
  // Background work ends only after the completion is posted, so the main loop never runs out of
  // work before it arrives.
  loop.async([op, outcome] { op->complete(std::move(*outcome)); });
  loop.endBackgroundWork();
}

struct OperationQueue::Active {
  std::shared_ptr<HttpOperation> op;
  std::unique_ptr<CurlTransfer> transfer;
};

void OperationQueue::run() {
  std::map<CURL*, Active> active;
  while (true) {
    std::vector<std::shared_ptr<HttpOperation>> starting;
    bool stopping;
    bool cancelAll;
    {
      std::lock_guard lock(mutex_);
      stopping = stop_;
      cancelAll = cancelAllRequested_;
      cancelAllRequested_ = false;
      for (auto it = pending_.begin(); it != pending_.end();) {
        if ((*it)->isCancelled()) {
          starting.push_back(std::move(*it));
          it = pending_.erase(it);
        } else {
          ++it;
        }
      }
      // Cancelled operations start no transfer, so they do not count against the limit. Example:
      // limit 4, 3 active, 2 cancelled and 5 live pending: starting takes 2 plus 1, and running_
      // becomes 4.
      std::size_t dropped = starting.size();
      while (!stopping && !pending_.empty() && active.size() + starting.size() - dropped < static_cast<std::size_t>(maxConcurrent_)) {
        starting.push_back(std::move(pending_.front()));
        pending_.pop_front();
      }
      running_ = active.size() + starting.size() - dropped;
    }
    if (stopping) break;
    if (cancelAll)
      for (auto& [easy, a] : active) a.op->cancel();

    for (auto& op : starting) {
      if (op->isCancelled()) {
        finish(op, std::nullopt, cancelledError(op->request().url));
        continue;
      }
      auto transfer = std::make_unique<CurlTransfer>(op->request());
      if (auto failed = transfer->prepare()) {
        finish(op, std::nullopt, std::move(failed));
        continue;
      }
      CURL* easy = transfer->handle();
      curl_multi_add_handle(multi_, easy);
      active.emplace(easy, Active{op, std::move(transfer)});
    }

    int stillRunning = 0;
    curl_multi_perform(multi_, &stillRunning);
    int queued = 0;
    bool followed = false;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = active.find(msg->easy_handle);
      if (it == active.end()) continue;
      CURLcode code = msg->data.result;
      curl_multi_remove_handle(multi_, it->first);
      // On a followed hop the handle is re-added, and followed skips this round's poll so the next
      // hop starts at once.
      if (!it->second.op->isCancelled() && it->second.transfer->nextHop(code)) {
        // A followed redirect: the same handle goes on with the next hop.
        curl_multi_add_handle(multi_, it->first);
        followed = true;
        continue;
      }
      std::optional<HttpResponse> response;
      std::optional<Error> error;
      it->second.transfer->finish(code, response, error);
      finish(it->second.op, std::move(response), std::move(error));
      active.erase(it);
    }
    // Covers both cancel's wake-up and cancelAllOperations. Whatever had arrived is dropped for
    // the cancellation error.
    for (auto it = active.begin(); it != active.end();) {
      if (it->second.op->isCancelled()) {
        curl_multi_remove_handle(multi_, it->first);
        finish(it->second.op, std::nullopt, cancelledError(it->second.op->request().url));
        it = active.erase(it);
      } else {
        ++it;
      }
    }
    {
      std::lock_guard lock(mutex_);
      running_ = active.size();
      if (!pending_.empty() && active.size() < static_cast<std::size_t>(maxConcurrent_)) continue;
    }
    if (followed) continue;
    curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }

  // Shutting down: nothing more is delivered, but the main loop stops waiting for it.
  std::deque<std::shared_ptr<HttpOperation>> left;
  {
    std::lock_guard lock(mutex_);
    left.swap(pending_);
    running_ = 0;
  }
  for (auto& [easy, a] : active) {
    curl_multi_remove_handle(multi_, easy);
    a.op->setCancelHook(nullptr);
    base::MainLoop::main().endBackgroundWork();
  }
  for (auto& op : left) {
    op->setCancelHook(nullptr);
    base::MainLoop::main().endBackgroundWork();
  }
}

}  // namespace net
