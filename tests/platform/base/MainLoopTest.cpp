/*
 * Runs the main loop on a test clock: advance() moves time and runs what is due, and runUntil()
 * spins until a condition holds. Timers fire in due order, and a timer set by a timer fires within
 * the same advance. Repeating timers stop on cancel, and work posted from another thread runs on
 * the main thread. Dispatch groups notify on the loop once every task has left.
 */
#include <atomic>
#include <thread>
#include <vector>

#include "platform/base/DispatchGroup.h"
#include "platform/base/GlobalQueue.h"
#include "platform/base/MainLoop.h"
#include "support/TestEnvironment.h"

namespace {

using base::MainLoop;
using base::Seconds;

class MainLoopTest : public testsupport::PortalTest {};

TEST_F(MainLoopTest, DelayedWorkRunsOnlyWhenItsTimeHasCome) {
  std::vector<std::string> order;
  MainLoop::main().after(Seconds(0.3), [&] { order.push_back("0.3"); });
  MainLoop::main().after(Seconds(0.1), [&] { order.push_back("0.1"); });
  MainLoop::main().async([&] { order.push_back("now"); });

  advance(0.0);
  EXPECT_EQ(order, (std::vector<std::string>{"now"}));
  // Advances add up: at 0.299 the 0.1 timer is due, but the 0.3 one waits for the last 0.001.
  advance(0.299);
  EXPECT_EQ(order, (std::vector<std::string>{"now", "0.1"}));
  advance(0.001);
  EXPECT_EQ(order, (std::vector<std::string>{"now", "0.1", "0.3"}));
}

TEST_F(MainLoopTest, TimerScheduledByATimerRunsWithinTheSameAdvance) {
  std::vector<double> at;
  auto& loop = MainLoop::main();
  loop.after(Seconds(1), [&] {
    at.push_back(1);
    loop.after(Seconds(1), [&] { at.push_back(2); });
  });
  // The inner timer is due at 2, inside the 2.5 advance, so both run.
  advance(2.5);
  EXPECT_EQ(at, (std::vector<double>{1, 2}));
}

TEST_F(MainLoopTest, RepeatingTimerAndCancel) {
  int ticks = 0;
  auto id = MainLoop::main().every(Seconds(1), [&] { ++ticks; });
  advance(3.5);
  // By 3.5 the one-second timer has fired at 1, 2 and 3.
  EXPECT_EQ(ticks, 3);
  MainLoop::main().cancel(id);
  advance(5);
  EXPECT_EQ(ticks, 3);
}

TEST_F(MainLoopTest, WorkPostedFromAnotherThreadRunsOnTheMainThread) {
  std::atomic<bool> onMain{false};
  bool ran = false;
  MainLoop::main().beginBackgroundWork();
  std::thread worker([&] {
    MainLoop::main().async([&] {
      onMain = MainLoop::main().isMainThread();
      ran = true;
    });
    MainLoop::main().endBackgroundWork();
  });
  EXPECT_TRUE(runUntil([&] { return ran; }));
  worker.join();
  EXPECT_TRUE(onMain);
}

TEST_F(MainLoopTest, IdleRunWithClockJumpsWaitsForBackgroundWorkFirst) {
  std::vector<std::string> order;
  auto& loop = MainLoop::main();
  loop.after(Seconds(3), [&] { order.push_back("timer"); });
  base::GlobalQueue::shared().async([&loop, &order] {
    loop.async([&order] { order.push_back("background"); });
  });
  // With jumps allowed, runUntilIdle lets the global-queue task post its work first, then jumps
  // the clock only to the timer at 3 rather than to 10.
  EXPECT_TRUE(loop.runUntilIdle(Seconds(10), true));
  EXPECT_EQ(order, (std::vector<std::string>{"background", "timer"}));
  EXPECT_NEAR(std::chrono::duration<double>(loop.clock().now()).count(), 3.0, 1e-9);
}

TEST_F(MainLoopTest, DispatchGroupNotifiesOnTheMainLoopOnceEveryTaskLeft) {
  auto group = base::DispatchGroup::create();
  std::atomic<int> done{0};
  bool notified = false;
  int seenAtNotify = -1;
  for (int i = 0; i < 8; ++i) group->async(base::GlobalQueue::shared(), [&] { ++done; });
  group->notify([&] {
    notified = true;
    seenAtNotify = done.load();
  });
  EXPECT_TRUE(runUntil([&] { return notified; }));
  // The notify, set after all eight tasks were queued, sees all eight done.
  EXPECT_EQ(seenAtNotify, 8);
}

TEST_F(MainLoopTest, EmptyDispatchGroupNotifiesAtOnce) {
  auto group = base::DispatchGroup::create();
  bool notified = false;
  group->notify([&] { notified = true; });
  // advance(0) suffices, since with no task entered the notify runs on the next pass.
  advance(0);
  EXPECT_TRUE(notified);
}

}  // namespace
