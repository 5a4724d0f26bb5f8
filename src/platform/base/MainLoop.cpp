/*
 * Runs posted tasks and timers for one loop, with all state behind one mutex and one condition
 * variable. async, after and every enqueue under the lock and then notify; runOnce drains the task
 * queue as a batch, then each due timer, running the work outside the lock so it may post again.
 * advance, runUntil and run all drive runOnce. With a manual clock, advance and (on request)
 * runUntil move time to each timer's due time, and runUntil does so only while no background work
 * is counted.
 */
#include "platform/base/MainLoop.h"

#include <algorithm>

namespace base {

MainLoop& MainLoop::main() {
  static MainLoop loop;
  return loop;
}

MainLoop::MainLoop() : clock_(std::make_shared<SteadyClock>()), mainThread_(std::this_thread::get_id()) {}

MainLoop::~MainLoop() = default;

void MainLoop::async(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(work));
  }
  wake_.notify_all();
}

TimerId MainLoop::after(Seconds delay, std::function<void()> work) {
  TimerId id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = nextId_++;
    timers_[id] = Timer{clock_->now() + toTimePoint(std::max(delay, Seconds(0))), Seconds(0), std::move(work)};
  }
  wake_.notify_all();
  return id;
}

TimerId MainLoop::every(Seconds interval, std::function<void()> work) {
  TimerId id;
  // A non-positive interval becomes one millisecond, since zero marks a one-shot timer in
  // runDueTimer.
  if (interval.count() <= 0) interval = Seconds(0.001);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = nextId_++;
    timers_[id] = Timer{clock_->now() + toTimePoint(interval), interval, std::move(work)};
  }
  wake_.notify_all();
  return id;
}

void MainLoop::cancel(TimerId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  timers_.erase(id);
}

void MainLoop::beginBackgroundWork() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++background_;
}

void MainLoop::endBackgroundWork() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An unmatched end leaves the count at zero; the notify wakes a runUntil whose wait watches
    // the count.
    if (background_ > 0) --background_;
  }
  wake_.notify_all();
}

int MainLoop::backgroundWork() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return background_;
}

Clock& MainLoop::clock() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return *clock_;
}

ManualClock* MainLoop::manualClock() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clock_->isManual() ? static_cast<ManualClock*>(clock_.get()) : nullptr;
}

void MainLoop::reset(std::shared_ptr<Clock> clock) {
  std::deque<std::function<void()>> oldTasks;
  std::map<TimerId, Timer> oldTimers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    oldTasks.swap(tasks_);
    oldTimers.swap(timers_);
    clock_ = clock ? std::move(clock) : std::make_shared<SteadyClock>();
    mainThread_ = std::this_thread::get_id();
    quit_ = false;
  }
  // The dropped work is destroyed outside the lock: its captures may post again.
}

bool MainLoop::isMainThread() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::this_thread::get_id() == mainThread_;
}

bool MainLoop::nextTimerDue(TimePoint& due) const {
  if (timers_.empty()) return false;
  auto it = std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) {
    return a.second.due < b.second.due || (a.second.due == b.second.due && a.first < b.first);
  });
  due = it->second.due;
  return true;
}

// Runs the earliest timer that is due, if any.
bool MainLoop::runDueTimer() {
  std::function<void()> work;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    TimePoint now = clock_->now();
    auto best = timers_.end();
    // The earliest due timer wins; on equal due times the strict comparison keeps the lowest id.
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->second.due > now) continue;
      if (best == timers_.end() || it->second.due < best->second.due) best = it;
    }
    if (best == timers_.end()) return false;
    // A repeating timer stays and runs a copy of its work, moving one interval on, or to one
    // interval from now when it is further behind, so missed ticks are not replayed: interval 1 s,
    // due 10 and now 13.5 give 11, still past, so 14.5.
    if (best->second.interval.count() > 0) {
      work = best->second.work;
      best->second.due = best->second.due + toTimePoint(best->second.interval);
      if (best->second.due <= now) best->second.due = now + toTimePoint(best->second.interval);
    } else {
      // A one-shot entry is gone before its work runs, so the work cancelling its own id finds
      // nothing to remove.
      work = std::move(best->second.work);
      timers_.erase(best);
    }
  }
  if (work) work();
  return true;
}

int MainLoop::runOnce() {
  int ran = 0;
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Tasks posted while this batch runs wait for the next runOnce.
    batch.swap(tasks_);
  }
  for (auto& task : batch) {
    if (task) task();
    ++ran;
  }
  // Timers that are due now; each may add more, so bound the sweep by the due set.
  while (runDueTimer()) ++ran;
  return ran;
}

void MainLoop::advance(Seconds d) {
  ManualClock* manual = manualClock();
  if (!manual) {
    runOnce();
    return;
  }
  // The target is fixed first. From 0 with d = 5 and a timer every 2 s, the clock steps to 2 and
  // 4, running the timer each time, then to 5, as its next due time 6 lies beyond the target.
  TimePoint target = manual->now() + toTimePoint(d);
  runOnce();
  while (true) {
    TimePoint due;
    bool has;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      has = nextTimerDue(due);
    }
    if (!has || due > target) break;
    manual->advanceTo(due);
    runOnce();
  }
  manual->advanceTo(target);
  runOnce();
}

bool MainLoop::runUntil(const std::function<bool()>& done, Seconds realLimit, bool advanceClock) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(realLimit);
  while (true) {
    if (done && done()) return true;
    int ran = runOnce();
    if (done && done()) return true;
    if (ran > 0) continue;
    // Without a predicate, running out of time counts as success.
    if (std::chrono::steady_clock::now() >= deadline) return done ? done() : true;

    std::unique_lock<std::mutex> lock(mutex_);
    if (!tasks_.empty()) continue;
    TimePoint due;
    bool hasTimer = nextTimerDue(due);
    bool manual = clock_->isManual();
    // The lock is released before the clock moves; the next pass then runs the timer that is now
    // due.
    if (manual && advanceClock && background_ == 0 && hasTimer) {
      auto* mc = static_cast<ManualClock*>(clock_.get());
      lock.unlock();
      mc->advanceTo(due);
      continue;
    }
    // Wait for posted work, for background work to finish, or (steady clock) for the next timer.
    auto waitUntil = deadline;
    if (!manual && hasTimer) {
      // A steady-clock timer's distance becomes a real-time wait, already over when the timer is
      // overdue; with a manual clock the loop only waits for a wake or the deadline.
      auto delta = due - clock_->now();
      auto timerAt = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(delta);
      waitUntil = std::min(waitUntil, timerAt);
    }
    int backgroundBefore = background_;
    wake_.wait_until(lock, waitUntil, [&] {
      return !tasks_.empty() || quit_ || background_ != backgroundBefore;
    });
  }
}

bool MainLoop::runUntilIdle(Seconds realLimit, bool advanceClock) {
  return runUntil(
      [this, advanceClock] {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!tasks_.empty() || background_ > 0) return false;
        if (advanceClock && clock_->isManual() && !timers_.empty()) return false;
        // Timers already due count as ready work.
        TimePoint now = clock_->now();
        for (const auto& entry : timers_)
          if (entry.second.due <= now) return false;
        return true;
      },
      realLimit, advanceClock);
}

void MainLoop::run() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // quit_ is cleared first, so an earlier quit does not end this run, and a quit made before run
    // starts is lost.
    quit_ = false;
  }
  runUntil(
      [this] {
        std::lock_guard<std::mutex> lock(mutex_);
        return quit_;
      },
      Seconds(1e9), true);
}

void MainLoop::quit() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
}

std::size_t MainLoop::pendingTimers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return timers_.size();
}

}  // namespace base
