#include "platform/base/GlobalQueue.h"

#include <algorithm>
#include <system_error>

#include "platform/base/MainLoop.h"

namespace base {

GlobalQueue& GlobalQueue::shared() {
  static GlobalQueue queue;
  return queue;
}

GlobalQueue::GlobalQueue(unsigned threads)
    : limit_(threads != 0 ? threads : std::max(2u, std::thread::hardware_concurrency())) {}

GlobalQueue::~GlobalQueue() {
  std::vector<std::thread> threads;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    stop_ = true;
    // No worker is started once stop_ is set; those being started are waited for, so this
    // is every thread there will be.
    spawned_.wait(lock, [this] { return spawning_ == 0; });
    threads.swap(threads_);
  }
  wake_.notify_all();
  for (auto& t : threads)
    if (t.joinable()) t.join();
}

std::size_t GlobalQueue::threadCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return threads_.size();
}

void GlobalQueue::async(std::function<void()> work) {
  MainLoop::main().beginBackgroundWork();
  bool wakeOne = false;
  bool grow = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(work));
    if (idle_ > 0)
      wakeOne = true;
    else if (starting_ == 0)
      grow = shouldGrowLocked();
    // else a starting worker takes it, or starts the next worker for it.
  }
  if (wakeOne) wake_.notify_one();
  if (grow) startWorker();
}

void GlobalQueue::startWorkers() {
  bool grow = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    startAll_ = true;
    grow = starting_ == 0 && shouldGrowLocked();
  }
  if (grow) startWorker();
}

bool GlobalQueue::shouldGrowLocked() {
  if (stop_ || threads_.size() + spawning_ >= limit_) return false;
  if (!startAll_ && tasks_.size() <= idle_ + starting_) return false;
  ++starting_;
  ++spawning_;
  return true;
}

// Starting a thread takes a while; nobody waits for the lock meanwhile.
void GlobalQueue::startWorker() {
  std::thread thread;
  try {
    thread = std::thread([this] { worker(); });
  } catch (const std::system_error&) {
    // No thread to be had now: the waiting work goes to a worker when one is free.
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (thread.joinable())
    threads_.push_back(std::move(thread));
  else
    --starting_;
  --spawning_;
  spawned_.notify_all();
}

void GlobalQueue::worker() {
  bool started = false;
  while (true) {
    std::function<void()> task;
    bool grow = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!started) {
        started = true;
        --starting_;
        // After startWorkers() each new worker starts the next.
        if (startAll_ && shouldGrowLocked()) {
          lock.unlock();
          startWorker();
          lock.lock();
        }
      }
      ++idle_;
      wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
      --idle_;
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      // More waiting than idle workers can take: one more worker, started here rather than
      // by whoever queued the work.
      grow = shouldGrowLocked();
    }
    if (grow) startWorker();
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
