#pragma once
// The global concurrent queue: a fixed pool of worker threads for background work.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace base {

class GlobalQueue {
 public:
  static GlobalQueue& shared();
  explicit GlobalQueue(unsigned threads = 0);  // 0: one per core, at least 2
  ~GlobalQueue();
  GlobalQueue(const GlobalQueue&) = delete;
  GlobalQueue& operator=(const GlobalQueue&) = delete;

  // Runs work on a worker thread. The main loop counts it as background work until it ends.
  void async(std::function<void()> work);

 private:
  void worker();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
  bool stop_ = false;
};

}  // namespace base
