#pragma once
// One connection on the key/value store: its own SQLite handle, on which blocks run inside
// synchronous transactions. A connection may be shared between threads; its transactions
// then run one after another.
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

namespace store {

class KeyValueStore;
class ReadTransaction;
class ReadWriteTransaction;
class SqliteStatement;

class KeyValueConnection {
 public:
  ~KeyValueConnection();
  KeyValueConnection(const KeyValueConnection&) = delete;
  KeyValueConnection& operator=(const KeyValueConnection&) = delete;

  // Runs `block` inside one read transaction (a consistent snapshot). Answers false when the
  // store failed (closed, busy past the time-out, damaged, nested transaction); lastError()
  // says why. Any other exception of the block propagates after the transaction ends.
  bool readWithBlock(const std::function<void(ReadTransaction&)>& block);

  // Runs `block` inside one SQLite write transaction: committed when the block returns,
  // rolled back when it throws (the exception then propagates; a StoreError is answered as
  // false instead) or when the commit fails.
  bool readWriteWithBlock(const std::function<void(ReadWriteTransaction&)>& block);

  // The reason of the last failed transaction on this connection.
  std::string lastError() const;

  const std::shared_ptr<KeyValueStore>& store() const { return store_; }

 private:
  friend class KeyValueStore;
  friend class ReadTransaction;
  friend class ReadWriteTransaction;

  enum Query { kGet, kSet, kRemove, kKeys, kCount, kRemoveAll, kCollections, kQueryCount };

  KeyValueConnection(std::shared_ptr<KeyValueStore> store, sqlite3* db);
  template <typename Transaction, typename Block>
  bool run(const char* begin, const Block& block);
  SqliteStatement& statement(Query query);
  void exec(const char* sql);
  void closeHandle();

  std::shared_ptr<KeyValueStore> store_;
  mutable std::recursive_mutex mutex_;
  sqlite3* db_;
  bool inTransaction_ = false;
  bool closeRequested_ = false;
  std::string lastError_;
  std::array<std::unique_ptr<SqliteStatement>, kQueryCount> statements_;
};

}  // namespace store
