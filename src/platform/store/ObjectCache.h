#pragma once
// A cache of byte values keyed by string (remote images, tab icons), with a memory tier
// bounded by a cost limit and a disk tier of one file per key. Safe for concurrent use.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace store {

class ObjectCache {
 public:
  // The system's cache, on disk under Directories::caches()/"ObjectCache". It follows the
  // home folder: when that changes, it starts on the new folder with an empty memory tier.
  static ObjectCache& shared();

  static constexpr std::size_t kDefaultMemoryCostLimit = 20 * 1024 * 1024;
  // The largest entry read back from disk: the most an answer may bring (8 MB).
  static constexpr std::size_t kMaxEntrySize = std::size_t{8} << 20;

  // A cache named `name` under Directories::caches() (looked up at each use).
  explicit ObjectCache(const std::string& name,
                       std::size_t memoryCostLimit = kDefaultMemoryCostLimit);
  // A cache whose disk tier is exactly `directory`.
  ObjectCache(const std::string& name, const std::filesystem::path& directory,
              std::size_t memoryCostLimit = kDefaultMemoryCostLimit);
  ~ObjectCache();
  ObjectCache(const ObjectCache&) = delete;
  ObjectCache& operator=(const ObjectCache&) = delete;

  const std::string& name() const;

  // Memory first, then disk; a disk hit is kept in memory again.
  std::optional<std::string> objectForKey(const std::string& key);
  bool containsObjectForKey(const std::string& key);
  // Stores in both tiers, replacing any earlier value. The memory cost is the byte count.
  void setObject(const std::string& key, std::string object);
  // Stores on the global queue; `completion` (optional) then runs on the main loop.
  void setObjectAsync(const std::string& key, std::string object,
                      std::function<void()> completion = {});
  void removeObjectForKey(const std::string& key);
  // Empties both tiers. The disk tier goes as a whole or not at all: false (with a log line)
  // when it could not be cleared, and then every entry is still there.
  bool removeAllObjects();
  // Empties the memory tier only (disk entries stay and are found again).
  void removeAllMemoryObjects();

  // Least recently used entries leave memory while the total cost is above the limit; an
  // entry costlier than the whole limit lives on disk only. 0 means no limit.
  void setMemoryCostLimit(std::size_t limit);
  std::size_t memoryCostLimit() const;
  std::size_t memoryTotalCost() const;
  bool memoryContainsObjectForKey(const std::string& key) const;
  // The object when the memory tier holds it; never reads the disk.
  std::optional<std::string> memoryObjectForKey(const std::string& key);

  // The disk folder now in use.
  std::filesystem::path diskDirectory() const;
  // The disk file for `key`: a digest of the key, so a key never names a path.
  std::filesystem::path diskPathForKey(const std::string& key) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace store
