#pragma once
// The default notification centre: observers by name and object, held weakly, called on
// the thread that posts (in this system always the main loop).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace base {

struct Notification {
  std::string name;
  std::string object;                              // empty when posted without an object
  std::map<std::string, std::string> userInfo;
};

using ObserverId = std::uint64_t;

class NotificationCenter {
 public:
  static NotificationCenter& defaultCenter();

  // Calls `handler` for every notification named `name` (any name when empty) whose object
  // equals `object` (any object when nullopt), for as long as `owner` is alive. The centre
  // keeps only a weak reference to the owner.
  ObserverId addObserver(std::weak_ptr<void> owner, const std::string& name,
                         std::optional<std::string> object,
                         std::function<void(const Notification&)> handler);
  void removeObserver(ObserverId id);
  // Removes every registration of this owner (optionally only those for `name`).
  void removeObserver(const void* owner, const std::string& name = {});

  void post(const std::string& name, const std::string& object = {},
            std::map<std::string, std::string> userInfo = {});
  void post(const Notification& note);

  std::size_t observerCount(const std::string& name = {}) const;
  void removeAll();  // tests

 private:
  struct Entry {
    ObserverId id;
    std::weak_ptr<void> owner;
    const void* ownerKey;
    std::string name;
    std::optional<std::string> object;
    std::shared_ptr<std::function<void(const Notification&)>> handler;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  ObserverId nextId_ = 1;
};

}  // namespace base
