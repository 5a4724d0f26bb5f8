/*
 * Supplies time from the steady clock as nanoseconds, or from a manual clock that only ever moves
 * forward.
 */
#include "platform/base/Clock.h"

namespace base {

TimePoint SteadyClock::now() const {
  return std::chrono::duration_cast<TimePoint>(std::chrono::steady_clock::now().time_since_epoch());
}

void ManualClock::advanceTo(TimePoint t) {
  long long target = t.count();
  long long current = now_.load();
  if (target > current) now_.store(target);
}

void ManualClock::advance(Seconds d) {
  if (d.count() > 0) now_.fetch_add(toTimePoint(d).count());
}

}  // namespace base
