#pragma once
// Time source of the main loop: the steady clock in production, a manual clock in tests
// and in the program's virtual-time mode, so that delays run without sleeping.
#include <atomic>
#include <chrono>

namespace base {

using Seconds = std::chrono::duration<double>;
using TimePoint = std::chrono::nanoseconds;  // time since the clock's own origin

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  virtual bool isManual() const { return false; }
};

class SteadyClock final : public Clock {
 public:
  TimePoint now() const override;
};

// Stands still until advanced. Thread-safe reads; advancing is done by the main thread.
class ManualClock final : public Clock {
 public:
  TimePoint now() const override { return TimePoint(now_.load()); }
  bool isManual() const override { return true; }
  void advanceTo(TimePoint t);
  void advance(Seconds d);

 private:
  std::atomic<long long> now_{0};
};

inline TimePoint toTimePoint(Seconds s) {
  return std::chrono::duration_cast<TimePoint>(s);
}

}  // namespace base
