#include "platform/store/ObjectCache.h"

#include <list>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/base/Directories.h"
#include "platform/base/GlobalQueue.h"
#include "platform/base/Log.h"
#include "platform/base/MainLoop.h"
#include "platform/crypto/Crypto.h"

namespace store {

namespace fs = std::filesystem;

// Locking: `diskMutex` guards every operation that touches disk and is always taken before
// `memoryMutex`; a memory hit takes `memoryMutex` alone. Reads share `diskMutex`, so icons
// are read side by side; writes and removals hold it alone. A disk read and its promotion to
// memory happen under it, so they cannot interleave with a write or removal.
struct ObjectCache::State {
  std::string name;
  std::optional<fs::path> fixedDirectory;

  std::shared_mutex diskMutex;

  mutable std::mutex memoryMutex;
  struct Entry {
    std::string value;
    std::list<std::string>::iterator position;
  };
  std::list<std::string> recency;  // most recent first
  std::unordered_map<std::string, Entry> entries;
  std::size_t totalCost = 0;
  std::size_t costLimit = 0;
  fs::path homeSeen;   // guarded by memoryMutex
  fs::path directory;  // guarded by memoryMutex

  // The folder to use now. A cache under the home folder follows it: when the home folder
  // has changed (tests give each case its own), the memory tier of the old one is dropped.
  fs::path currentDirectory() {
    if (fixedDirectory) return *fixedDirectory;
    fs::path home = base::Directories::home();
    std::lock_guard<std::mutex> lock(memoryMutex);
    if (home != homeSeen || directory.empty()) {
      clearMemoryLocked();
      homeSeen = home;
      directory = base::Directories::caches() / name;
    }
    return directory;
  }

  static std::string fileName(const std::string& key) {
    return crypto::hexLower(crypto::sha256(key));
  }

  std::optional<std::string> memoryGet(const std::string& key) {
    std::lock_guard<std::mutex> lock(memoryMutex);
    auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    recency.splice(recency.begin(), recency, it->second.position);
    return it->second.value;
  }

  void memoryPut(const std::string& key, std::string value) {
    std::lock_guard<std::mutex> lock(memoryMutex);
    memoryRemoveLocked(key);
    if (costLimit != 0 && value.size() > costLimit) return;
    totalCost += value.size();
    recency.push_front(key);
    entries.emplace(key, Entry{std::move(value), recency.begin()});
    trimLocked();
  }

  void memoryRemove(const std::string& key) {
    std::lock_guard<std::mutex> lock(memoryMutex);
    memoryRemoveLocked(key);
  }

  void memoryRemoveLocked(const std::string& key) {
    auto it = entries.find(key);
    if (it == entries.end()) return;
    totalCost -= it->second.value.size();
    recency.erase(it->second.position);
    entries.erase(it);
  }

  void trimLocked() {
    while (costLimit != 0 && totalCost > costLimit && !recency.empty()) {
      memoryRemoveLocked(recency.back());
    }
  }

  void clearMemory() {
    std::lock_guard<std::mutex> lock(memoryMutex);
    clearMemoryLocked();
  }

  void clearMemoryLocked() {
    entries.clear();
    recency.clear();
    totalCost = 0;
  }

  void set(const std::string& key, std::string object) {
    fs::path dir = currentDirectory();
    std::unique_lock<std::shared_mutex> disk(diskMutex);
    if (object.size() > kMaxEntrySize) {
      // Past what a read takes back: a copy on disk would only stand in for a miss.
      std::error_code ec;
      fs::remove(dir / fileName(key), ec);
    } else if (!base::writeFileAtomically(dir / fileName(key), object)) {
      // The memory tier still serves it; only the copy across launches is lost.
      base::log::warn("object cache {}: cannot write an entry under {}", name, dir.string());
    }
    memoryPut(key, std::move(object));
  }
};

ObjectCache& ObjectCache::shared() {
  static ObjectCache cache("ObjectCache");
  return cache;
}

ObjectCache::ObjectCache(const std::string& name, std::size_t memoryCostLimit)
    : state_(std::make_shared<State>()) {
  state_->name = name;
  state_->costLimit = memoryCostLimit;
}

ObjectCache::ObjectCache(const std::string& name, const fs::path& directory,
                         std::size_t memoryCostLimit)
    : ObjectCache(name, memoryCostLimit) {
  state_->fixedDirectory = directory;
}

ObjectCache::~ObjectCache() = default;

const std::string& ObjectCache::name() const { return state_->name; }

std::optional<std::string> ObjectCache::objectForKey(const std::string& key) {
  State& s = *state_;
  fs::path dir = s.currentDirectory();
  if (auto hit = s.memoryGet(key)) return hit;
  std::shared_lock<std::shared_mutex> disk(s.diskMutex);
  // Someone may have stored or promoted the key while this thread waited.
  if (auto hit = s.memoryGet(key)) return hit;
  // An entry is what an answer brought, so no bigger than an answer may be; a file that is
  // not a regular one of that size (a link to a device, a pipe) is a miss.
  auto bytes = base::readFile(dir / State::fileName(key), kMaxEntrySize, nullptr);
  if (bytes) s.memoryPut(key, *bytes);
  return bytes;
}

bool ObjectCache::containsObjectForKey(const std::string& key) {
  State& s = *state_;
  fs::path dir = s.currentDirectory();
  if (memoryContainsObjectForKey(key)) return true;
  std::shared_lock<std::shared_mutex> disk(s.diskMutex);
  std::error_code ec;
  return fs::is_regular_file(dir / State::fileName(key), ec);
}

void ObjectCache::setObject(const std::string& key, std::string object) {
  state_->set(key, std::move(object));
}

void ObjectCache::setObjectAsync(const std::string& key, std::string object,
                                 std::function<void()> completion) {
  // The task keeps the state alive, so a cache may go away before its writes finish.
  base::GlobalQueue::shared().async(
      [state = state_, key, object = std::move(object), completion = std::move(completion)]() mutable {
        state->set(key, std::move(object));
        if (completion) base::MainLoop::main().async(std::move(completion));
      });
}

void ObjectCache::removeObjectForKey(const std::string& key) {
  State& s = *state_;
  fs::path dir = s.currentDirectory();
  std::unique_lock<std::shared_mutex> disk(s.diskMutex);
  std::error_code ec;
  fs::remove(dir / State::fileName(key), ec);
  s.memoryRemove(key);
}

namespace {

// An entry file (or a write in progress of one) is named after the digest of its key.
bool isEntryName(const std::string& file) {
  return file.size() >= 64 && file.find_first_not_of("0123456789abcdef") >= 64;
}

// Empties a folder of cleared entries: entry files are deleted, anything else goes back into
// the cache folder. The folder itself goes only once nothing is left in it, so a file that is
// not the cache's is never deleted with it. False when the folder is still there.
bool emptyTrash(const std::string& name, const fs::path& trash, const fs::path& dir) {
  std::error_code ec;
  if (!fs::exists(trash, ec)) return true;
  for (fs::directory_iterator it(trash, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path entry = it->path();
    std::error_code fileError;
    if (isEntryName(entry.filename().string()))
      fs::remove(entry, fileError);
    else if (fs::exists(dir / entry.filename(), fileError))
      fileError = std::make_error_code(std::errc::file_exists);  // the newer one stays
    else
      fs::rename(entry, dir / entry.filename(), fileError);
    if (fileError) base::log::warn("object cache {}: cannot clear {}: {}", name, entry.string(), fileError.message());
  }
  std::error_code removeError;
  if (fs::remove(trash, removeError)) return true;
  base::log::warn("object cache {}: {} is left on disk: {}", name, trash.string(),
                  removeError ? removeError.message() : std::string("not empty"));
  return false;
}

}  // namespace

bool ObjectCache::removeAllObjects() {
  State& s = *state_;
  fs::path dir = s.currentDirectory();
  std::unique_lock<std::shared_mutex> disk(s.diskMutex);
  s.clearMemory();
  std::error_code ec;
  if (!fs::exists(dir, ec)) return true;
  // The folder is swapped out in one rename, so the cache is either whole or empty: a removal
  // that fails half-way only leaves files outside the cache, never a partly emptied one.
  fs::path trash = dir.parent_path() / (dir.filename().string() + ".clearing");
  // What an earlier interrupted clear left. A file that cannot go back keeps that folder, and
  // this clear takes a folder of its own.
  for (int n = 1; !emptyTrash(s.name, trash, dir) && n < 100; ++n)
    trash = dir.parent_path() / (dir.filename().string() + ".clearing-" + std::to_string(n));
  fs::rename(dir, trash, ec);
  if (ec) {
    base::log::warn("object cache {}: cannot clear {}: {}", s.name, dir.string(), ec.message());
    return false;
  }
  fs::create_directories(dir, ec);
  // Only the cache's own entry files go; anything else in the folder is put back.
  emptyTrash(s.name, trash, dir);
  return true;
}

void ObjectCache::removeAllMemoryObjects() {
  state_->currentDirectory();
  state_->clearMemory();
}

void ObjectCache::setMemoryCostLimit(std::size_t limit) {
  std::lock_guard<std::mutex> lock(state_->memoryMutex);
  state_->costLimit = limit;
  state_->trimLocked();
}

std::size_t ObjectCache::memoryCostLimit() const {
  std::lock_guard<std::mutex> lock(state_->memoryMutex);
  return state_->costLimit;
}

std::size_t ObjectCache::memoryTotalCost() const {
  std::lock_guard<std::mutex> lock(state_->memoryMutex);
  return state_->totalCost;
}

bool ObjectCache::memoryContainsObjectForKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(state_->memoryMutex);
  return state_->entries.count(key) != 0;
}

std::optional<std::string> ObjectCache::memoryObjectForKey(const std::string& key) {
  state_->currentDirectory();  // a changed home folder drops the old memory tier first
  return state_->memoryGet(key);
}

fs::path ObjectCache::diskDirectory() const { return state_->currentDirectory(); }

fs::path ObjectCache::diskPathForKey(const std::string& key) const {
  return state_->currentDirectory() / State::fileName(key);
}

}  // namespace store
