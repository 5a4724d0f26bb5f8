/*
 * Performs writes through the connection's prepared statements with the same bind, step and reset
 * pattern as the reads. These statements yield no rows, so only step's StoreError on failure
 * matters, not its result.
 */
#include "platform/store/ReadWriteTransaction.h"

#include "platform/store/KeyValueConnection.h"
#include "platform/store/SqliteStatement.h"

namespace store {

void ReadWriteTransaction::setObject(const std::string& object, const std::string& key,
                                     const std::string& collection) {
  // Bound as collection, key, object, the reverse of the order the method takes them in.
  SqliteStatement::Use q(connection_.statement(KeyValueConnection::kSet));
  q->bindText(1, collection);
  q->bindText(2, key);
  q->bindText(3, object);
  q->step();
}

void ReadWriteTransaction::removeObjectForKey(const std::string& key,
                                              const std::string& collection) {
  SqliteStatement::Use q(connection_.statement(KeyValueConnection::kRemove));
  q->bindText(1, collection);
  q->bindText(2, key);
  q->step();
}

void ReadWriteTransaction::removeAllObjectsInCollection(const std::string& collection) {
  SqliteStatement::Use q(connection_.statement(KeyValueConnection::kRemoveAll));
  q->bindText(1, collection);
  q->step();
}

}  // namespace store
