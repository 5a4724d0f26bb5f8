#pragma once
// The local key/value store: named collections of key -> text pairs in one SQLite file,
// used through connections that run synchronous read and read-write transactions.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace store {

class KeyValueConnection;

class KeyValueStore : public std::enable_shared_from_this<KeyValueStore> {
 public:
  // Opens the database at `path`, creating it (and its folder) when missing; a new file is
  // readable by its owner only. A file that is no database, or a database that holds more or
  // other than the store's own table (a view, a trigger, another table or column), is kept
  // aside as "<file>.damaged" (with its write-ahead log), logged, and a new store is made in
  // its place. Answers nullptr when the file cannot be opened at all; `error` then says why.
  static std::shared_ptr<KeyValueStore> open(const std::filesystem::path& path,
                                             std::string* error = nullptr);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // A new connection with its own database handle; it keeps the store alive. Answers nullptr
  // once the store is closed or when SQLite refuses the handle (`error` says why).
  std::shared_ptr<KeyValueConnection> newConnection(std::string* error = nullptr);

  // Closes every connection (waiting for a running transaction to end) and the store's own
  // handle. Later transactions on old connections fail with an error. Idempotent.
  void close();
  bool isOpen() const;

 private:
  KeyValueStore(std::filesystem::path path, sqlite3* db);

  const std::filesystem::path path_;
  mutable std::mutex mutex_;
  sqlite3* db_;
  bool closed_ = false;
  std::vector<std::weak_ptr<KeyValueConnection>> connections_;
};

}  // namespace store
