/*
 * Counts outstanding tasks and posts the waiting notifications to the main loop when the count
 * drops to zero. Calls to enter and leave must pair, and async makes both around one task on a
 * queue.
 */
#include "platform/base/DispatchGroup.h"

#include "platform/base/GlobalQueue.h"
#include "platform/base/MainLoop.h"

namespace base {

std::shared_ptr<DispatchGroup> DispatchGroup::create() {
  return std::shared_ptr<DispatchGroup>(new DispatchGroup());
}

void DispatchGroup::enter() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++count_;
}

void DispatchGroup::leave() {
  std::vector<std::function<void()>> ready;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Extra leaves stop at zero instead of going negative.
    if (count_ > 0) --count_;
    // Notifications are collected under the lock and posted after it is released, so they run
    // later on the main loop and never inside leave.
    if (count_ == 0) ready.swap(waiting_);
  }
  for (auto& work : ready) MainLoop::main().async(std::move(work));
}

void DispatchGroup::async(GlobalQueue& queue, std::function<void()> work) {
  enter();
  // The task keeps the group alive until its leave runs, even if the caller drops the group.
  auto self = shared_from_this();
  queue.async([self, work = std::move(work)] {
    work();
    self->leave();
  });
}

void DispatchGroup::notify(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ > 0) {
      waiting_.push_back(std::move(work));
      return;
    }
  }
  MainLoop::main().async(std::move(work));
}

int DispatchGroup::count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_;
}

}  // namespace base
