#pragma once
// The view of the key/value store that a read transaction's block receives. Valid only
// inside that block. Operations throw StoreError when SQLite fails.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace store {

class KeyValueConnection;

class ReadTransaction {
 public:
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

  // The value of `key` in `collection`, nothing when absent.
  std::optional<std::string> objectForKey(const std::string& key,
                                          const std::string& collection) const;
  bool hasObjectForKey(const std::string& key, const std::string& collection) const;
  // Keys of a collection in byte order.
  std::vector<std::string> allKeysInCollection(const std::string& collection) const;
  std::size_t numberOfKeysInCollection(const std::string& collection) const;
  // Names of the collections that hold at least one key, in byte order.
  std::vector<std::string> allCollections() const;

 protected:
  friend class KeyValueConnection;
  explicit ReadTransaction(KeyValueConnection& connection) : connection_(connection) {}
  KeyValueConnection& connection_;
};

}  // namespace store
