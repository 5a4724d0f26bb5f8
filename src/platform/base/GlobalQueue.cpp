#include "platform/base/GlobalQueue.h"

#include <algorithm>

#include "platform/base/MainLoop.h"

namespace base {

GlobalQueue& GlobalQueue::shared() {
  static GlobalQueue queue;
  return queue;
}

GlobalQueue::GlobalQueue(unsigned threads) {
  if (threads == 0) threads = std::max(2u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { worker(); });
}

GlobalQueue::~GlobalQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
}

void GlobalQueue::async(std::function<void()> work) {
  MainLoop::main().beginBackgroundWork();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(work));
  }
  wake_.notify_one();
}

void GlobalQueue::worker() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    try {
      task();
    } catch (...) {
      // A task must not take the pool down; the task itself reports its failures.
    }
    task = nullptr;
    MainLoop::main().endBackgroundWork();
  }
}

}  // namespace base
