/*
 * Runs each read through one of the connection's prepared statements, picked by a
 * KeyValueConnection constant. Parameters are bound with the collection first, then the key, and
 * the statement is stepped. The Use guard resets it when the method returns, so the same statement
 * serves the next call. A bind or step failure throws StoreError out of the method.
 */
#include "platform/store/ReadTransaction.h"

#include "platform/store/KeyValueConnection.h"
#include "platform/store/SqliteStatement.h"

namespace store {

std::optional<std::string> ReadTransaction::objectForKey(const std::string& key,
                                                         const std::string& collection) const {
  SqliteStatement::Use q(connection_.statement(KeyValueConnection::kGet));
  q->bindText(1, collection);
  q->bindText(2, key);
  // No row means the key is absent. A stored empty or NULL value still returns an empty string,
  // because columnText maps both to one.
  if (!q->step()) return std::nullopt;
  return q->columnText(0);
}

bool ReadTransaction::hasObjectForKey(const std::string& key,
                                      const std::string& collection) const {
  // Reads the whole value just to test for it; no separate existence query is run.
  return objectForKey(key, collection).has_value();
}

std::vector<std::string> ReadTransaction::allKeysInCollection(
    const std::string& collection) const {
  SqliteStatement::Use q(connection_.statement(KeyValueConnection::kKeys));
  q->bindText(1, collection);
  std::vector<std::string> keys;
  while (q->step()) keys.push_back(q->columnText(0));
  return keys;
}

std::size_t ReadTransaction::numberOfKeysInCollection(const std::string& collection) const {
  SqliteStatement::Use q(connection_.statement(KeyValueConnection::kCount));
  q->bindText(1, collection);
  // The count arrives as a signed 64-bit column and is cast; no row gives 0.
  return q->step() ? static_cast<std::size_t>(q->columnInt(0)) : 0;
}

std::vector<std::string> ReadTransaction::allCollections() const {
  SqliteStatement::Use q(connection_.statement(KeyValueConnection::kCollections));
  std::vector<std::string> names;
  while (q->step()) names.push_back(q->columnText(0));
  return names;
}

}  // namespace store
