#pragma once
// The main thread's run loop: work posted from any thread (async), delayed work and timers
// on the loop's clock. All interface work, completions and notifications run here.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <deque>
#include <thread>

#include "platform/base/Clock.h"

namespace base {

using TimerId = std::uint64_t;

class MainLoop {
 public:
  // The process's main loop; the first thread that runs it (or calls reset) is the main thread.
  static MainLoop& main();

  MainLoop();
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  // Posts work to run on the main loop, in order. Safe from any thread.
  void async(std::function<void()> work);
  // Runs work once `delay` has passed on the loop's clock. Safe from any thread.
  TimerId after(Seconds delay, std::function<void()> work);
  // Runs work every `interval` until cancelled. Safe from any thread.
  TimerId every(Seconds interval, std::function<void()> work);
  // Cancels a pending timer; unknown or already-run ids are ignored.
  void cancel(TimerId id);

  // Background work that will post back (HTTP requests, global-queue tasks) is counted, so
  // that a loop driven by the manual clock knows it must wait for it before jumping ahead.
  void beginBackgroundWork();
  void endBackgroundWork();
  int backgroundWork() const;

  Clock& clock() const;
  // Replaces the clock and drops every pending task and timer; makes the calling thread the
  // main thread. Tests call it before each case.
  void reset(std::shared_ptr<Clock> clock);
  // The manual clock when one is installed, otherwise nullptr.
  ManualClock* manualClock() const;

  bool isMainThread() const;

  // Runs every task that is ready now and every timer that is due. Returns how many ran.
  int runOnce();
  // With a manual clock: advances it by `d`, running due timers in time order on the way.
  void advance(Seconds d);
  // Runs until `done` holds. Waits (without spinning) for posted work; with a manual clock
  // and `advanceClock`, jumps to the next timer whenever nothing is ready and no background
  // work is outstanding. Gives up after `realLimit` of real time. Returns whether `done` held.
  bool runUntil(const std::function<bool()>& done, Seconds realLimit = Seconds(10),
                bool advanceClock = false);
  // Runs until nothing is ready, no background work is outstanding and (with advanceClock
  // on a manual clock) no timer is pending. Returns false when realLimit ran out first.
  bool runUntilIdle(Seconds realLimit = Seconds(10), bool advanceClock = false);
  // Runs until quit() (the program's main loop).
  void run();
  void quit();

  std::size_t pendingTimers() const;

 private:
  struct Timer {
    TimePoint due;
    Seconds interval;  // zero for one-shot timers
    std::function<void()> work;
  };
  bool runDueTimer();
  bool nextTimerDue(TimePoint& due) const;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::map<TimerId, Timer> timers_;
  TimerId nextId_ = 1;
  int background_ = 0;
  bool quit_ = false;
  std::shared_ptr<Clock> clock_;
  std::thread::id mainThread_;
};

// Convenience for the process's main loop.
inline void async(std::function<void()> work) { MainLoop::main().async(std::move(work)); }
inline TimerId after(Seconds delay, std::function<void()> work) {
  return MainLoop::main().after(delay, std::move(work));
}

}  // namespace base
