#pragma once
// The global concurrent queue: a pool of worker threads for background work.
//
// The pool starts empty and grows with the work, up to its limit. Work queued while no worker
// is idle or starting starts one; a worker that takes a task and leaves more waiting than
// there are idle or starting workers starts the next. A burst of tasks from the main thread
// so costs it one thread start, not one per task, and a program that queues no work starts
// no thread.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace base {

class GlobalQueue {
 public:
  static GlobalQueue& shared();
  explicit GlobalQueue(unsigned threads = 0);  // the limit; 0: one per core, at least 2
  ~GlobalQueue();
  GlobalQueue(const GlobalQueue&) = delete;
  GlobalQueue& operator=(const GlobalQueue&) = delete;

  // Runs work on a worker thread. The main loop counts it as background work until it ends.
  void async(std::function<void()> work);

  // Starts every worker now, ahead of the work: the caller starts one thread, and each new
  // worker starts the next, so the rest of the start-up cost falls on the workers. For a
  // program that knows work is coming (the application at launch).
  void startWorkers();

  // Worker threads started so far (never more than the limit).
  std::size_t threadCount();

 private:
  void worker();
  // Whether a worker is to be started for waiting tasks (or, after startWorkers(), at all); if
  // so, counts it as starting. Called with mutex_ held; the thread itself is then started by
  // startWorker() without it.
  bool shouldGrowLocked();
  void startWorker();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
  std::size_t limit_;
  std::size_t idle_ = 0;      // waiting for a task
  std::size_t starting_ = 0;  // being started, or started and not yet waiting
  std::size_t spawning_ = 0;  // thread starts in progress, not yet in threads_
  bool startAll_ = false;     // startWorkers() was called
  std::condition_variable spawned_;
  bool stop_ = false;
};

}  // namespace base
