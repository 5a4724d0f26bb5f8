#pragma once
// The view of the key/value store that a read-write transaction's block receives: reads plus
// writes, all committed together when the block returns.
#include <string>

#include "platform/store/ReadTransaction.h"

namespace store {

class ReadWriteTransaction : public ReadTransaction {
 public:
  // Stores `object` under `key` in `collection`, replacing any earlier value.
  void setObject(const std::string& object, const std::string& key,
                 const std::string& collection);
  void removeObjectForKey(const std::string& key, const std::string& collection);
  void removeAllObjectsInCollection(const std::string& collection);

 private:
  friend class KeyValueConnection;
  explicit ReadWriteTransaction(KeyValueConnection& connection) : ReadTransaction(connection) {}
};

}  // namespace store
