#include "platform/store/KeyValueConnection.h"

#include <sqlite3.h>

#include "platform/base/Log.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/ReadWriteTransaction.h"
#include "platform/store/SqliteStatement.h"
#include "platform/store/StatementBudget.h"
#include "platform/store/StoreError.h"

namespace store {

namespace {

// Every query binds its values as parameters; no outside text is ever part of the SQL.
constexpr const char* kSql[] = {
    "SELECT value FROM entries WHERE collection = ?1 AND key = ?2",
    ("INSERT INTO entries (collection, key, value) VALUES (?1, ?2, ?3) "
     "ON CONFLICT (collection, key) DO UPDATE SET value = excluded.value"),
    "DELETE FROM entries WHERE collection = ?1 AND key = ?2",
    "SELECT key FROM entries WHERE collection = ?1 ORDER BY key",
    "SELECT count(*) FROM entries WHERE collection = ?1",
    "DELETE FROM entries WHERE collection = ?1",
    "SELECT DISTINCT collection FROM entries ORDER BY collection",
};

}  // namespace

KeyValueConnection::KeyValueConnection(std::shared_ptr<KeyValueStore> store, sqlite3* db)
    : store_(std::move(store)), db_(db) {}

KeyValueConnection::~KeyValueConnection() { closeHandle(); }

std::string KeyValueConnection::lastError() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return lastError_;
}

bool KeyValueConnection::readWithBlock(const std::function<void(ReadTransaction&)>& block) {
  return run<ReadTransaction>("BEGIN DEFERRED", block);
}

bool KeyValueConnection::readWriteWithBlock(
    const std::function<void(ReadWriteTransaction&)>& block) {
  // IMMEDIATE takes the write lock up front, so two writers wait for each other (busy
  // time-out) instead of failing when a read lock would have to be upgraded.
  return run<ReadWriteTransaction>("BEGIN IMMEDIATE", block);
}

template <typename Transaction, typename Block>
bool KeyValueConnection::run(const char* begin, const Block& block) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto failed = [&](const std::string& why) {
    lastError_ = why;
    base::log::warn("key/value store {}: {}", store_->path().string(), why);
    return false;
  };
  if (!db_) return failed("the store is closed");
  if (inTransaction_) return failed("a transaction is already running on this connection");
  try {
    exec(begin);
  } catch (const StoreError& e) {
    return failed(e.what());
  }
  inTransaction_ = true;
  auto end = [&](bool commit) {
    if (commit) exec("COMMIT");
    inTransaction_ = false;
    if (closeRequested_) closeHandle();
  };
  auto rollback = [&] {
    // SQLite may already have rolled back on its own (e.g. after a full disk); that is fine.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    end(false);
  };
  Transaction transaction(*this);
  try {
    block(transaction);
  } catch (const StoreError& e) {
    rollback();
    return failed(e.what());
  } catch (...) {
    rollback();
    throw;
  }
  try {
    end(true);
  } catch (const StoreError& e) {
    rollback();
    return failed(std::string("commit failed: ") + e.what());
  }
  return true;
}

SqliteStatement& KeyValueConnection::statement(Query query) {
  if (!db_) throw StoreError("the store is closed");
  auto& slot = statements_[query];
  if (!slot) slot = std::make_unique<SqliteStatement>(db_, kSql[query]);
  return *slot;
}

void KeyValueConnection::exec(const char* sql) {
  StatementBudget budget(db_);
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw StoreError(text);
  }
}

void KeyValueConnection::closeHandle() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (inTransaction_) {
    // Closed from inside its own block: finish the transaction first.
    closeRequested_ = true;
    return;
  }
  for (auto& statement : statements_) statement.reset();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

}  // namespace store
