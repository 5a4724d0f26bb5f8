#pragma once
// A group of tasks whose completion is announced on the main loop once all have left.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace base {

class GlobalQueue;

class DispatchGroup : public std::enable_shared_from_this<DispatchGroup> {
 public:
  static std::shared_ptr<DispatchGroup> create();

  void enter();
  void leave();
  // Runs work on the queue inside the group (enter before, leave after).
  void async(GlobalQueue& queue, std::function<void()> work);
  // Posts `work` to the main loop once the group is empty (at once if it is empty now).
  void notify(std::function<void()> work);
  int count() const;

 private:
  DispatchGroup() = default;
  mutable std::mutex mutex_;
  int count_ = 0;
  std::vector<std::function<void()>> waiting_;
};

}  // namespace base
