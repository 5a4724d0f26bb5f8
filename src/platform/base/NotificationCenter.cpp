/*
 * Keeps observer entries in registration order behind one mutex. post prunes entries whose owner
 * has died, collects the matching handlers together with a strong reference to each owner, and
 * calls them outside the lock in that order.
 */
#include "platform/base/NotificationCenter.h"

#include <algorithm>

namespace base {

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

ObserverId NotificationCenter::addObserver(std::weak_ptr<void> owner, const std::string& name,
                                           std::optional<std::string> object,
                                           std::function<void(const Notification&)> handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  ObserverId id = nextId_++;
  // The raw address is kept because a weak pointer cannot be compared once its owner is gone; it
  // is null when the owner was already dead.
  const void* key = owner.lock().get();
  entries_.push_back(Entry{id, std::move(owner), key, name, std::move(object),
                           std::make_shared<std::function<void(const Notification&)>>(std::move(handler))});
  return id;
}

void NotificationCenter::removeObserver(ObserverId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(entries_, [&](const Entry& e) {
    return e.ownerKey == owner && (name.empty() || e.name == name);
  });
}

void NotificationCenter::post(const std::string& name, const std::string& object,
                              std::map<std::string, std::string> userInfo) {
  post(Notification{name, object, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& note) {
  // Collect the live observers first: a handler may add or remove observers.
  std::vector<std::pair<std::shared_ptr<void>, std::shared_ptr<std::function<void(const Notification&)>>>> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(entries_, [](const Entry& e) { return e.owner.expired(); });
    for (const auto& e : entries_) {
      if (!e.name.empty() && e.name != note.name) continue;
      if (e.object && *e.object != note.object) continue;
      // Holding the owner and the shared handler keeps both alive through the call even if a
      // handler removes the entry; an observer removed during delivery still receives this
      // notification, and one added during it does not.
      if (auto alive = e.owner.lock()) targets.emplace_back(std::move(alive), e.handler);
    }
  }
  for (auto& [owner, handler] : targets) (*handler)(note);
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    // Expired entries are skipped here but pruned only by post. A name matches exactly, so an
    // any-name observer counts only for an empty name.
    return !e.owner.expired() && (name.empty() || e.name == name);
  });
}

void NotificationCenter::removeAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

}  // namespace base
