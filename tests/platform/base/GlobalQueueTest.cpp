#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "platform/base/GlobalQueue.h"
#include "support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;

class GlobalQueueTest : public testsupport::PortalTest {};

// Counts tasks in flight; each waits until `needed` are running at once, or gives up.
struct Rendezvous {
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
  int mostAtOnce = 0;
  int done = 0;

  void arriveAndWait(int needed) {
    std::unique_lock lock(mutex);
    ++running;
    mostAtOnce = std::max(mostAtOnce, running);
    changed.notify_all();
    changed.wait_for(lock, 30s, [&] { return mostAtOnce >= needed; });
    --running;
    ++done;
    changed.notify_all();
  }
  bool waitDone(int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 60s, [&] { return done == count; });
  }
};

TEST_F(GlobalQueueTest, StartsNoThreadUntilWorkIsQueued) {
  base::GlobalQueue queue(4);
  EXPECT_EQ(queue.threadCount(), 0u);
  std::atomic<bool> ran{false};
  queue.async([&] { ran = true; });
  EXPECT_TRUE(runUntil([&] { return ran.load(); }));
  EXPECT_GE(queue.threadCount(), 1u);
}

// Every task of a burst needs all the others running at the same time: the pool must grow
// to its limit, although only the first thread is started by the caller.
TEST_F(GlobalQueueTest, GrowsToItsLimitForTasksThatRunTogether) {
  constexpr int kLimit = 4;
  base::GlobalQueue queue(kLimit);
  Rendezvous r;
  for (int i = 0; i < kLimit; ++i) queue.async([&] { r.arriveAndWait(kLimit); });
  ASSERT_TRUE(r.waitDone(kLimit));
  EXPECT_EQ(r.mostAtOnce, kLimit);
  EXPECT_EQ(queue.threadCount(), std::size_t(kLimit));
}

// Work queued while every worker is busy gets a new worker instead of waiting for them.
TEST_F(GlobalQueueTest, WorkQueuedWhileAllWorkersAreBusyStartsAnother) {
  base::GlobalQueue queue(3);
  Rendezvous r;
  queue.async([&] { r.arriveAndWait(2); });
  {
    std::unique_lock lock(r.mutex);
    ASSERT_TRUE(r.changed.wait_for(lock, 30s, [&] { return r.running == 1; }));
  }
  queue.async([&] { r.arriveAndWait(2); });
  ASSERT_TRUE(r.waitDone(2));
  EXPECT_EQ(r.mostAtOnce, 2);
}

TEST_F(GlobalQueueTest, StartWorkersStartsThemAllAheadOfAnyWork) {
  base::GlobalQueue queue(5);
  queue.startWorkers();
  EXPECT_TRUE(runUntil([&] { return queue.threadCount() == 5; }));
  // And they take work as usual.
  Rendezvous r;
  for (int i = 0; i < 5; ++i) queue.async([&] { r.arriveAndWait(5); });
  ASSERT_TRUE(r.waitDone(5));
  EXPECT_EQ(queue.threadCount(), 5u);
}

TEST_F(GlobalQueueTest, NeverRunsMoreThanItsLimitAndRunsEveryTask) {
  base::GlobalQueue queue(3);
  Rendezvous r;
  constexpr int kTasks = 60;
  for (int i = 0; i < kTasks; ++i) queue.async([&] { r.arriveAndWait(0); });
  ASSERT_TRUE(r.waitDone(kTasks));
  EXPECT_LE(r.mostAtOnce, 3);
  EXPECT_LE(queue.threadCount(), 3u);
}

}  // namespace
