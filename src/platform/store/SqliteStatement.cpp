/*
 * Wraps one sqlite3_stmt that is prepared once and reused. bindText and step throw StoreError with
 * SQLite's message, and reset rewinds the statement and clears its bindings between uses.
 */
#include "platform/store/SqliteStatement.h"

#include <sqlite3.h>

#include "platform/store/StatementBudget.h"
#include "platform/store/StoreError.h"

namespace store {

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : db_(db) {
  // The message is read before finalize, and the handle is finalized here because a constructor
  // that throws gets no destructor call.
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
    std::string message = sqlite3_errmsg(db);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw StoreError("cannot prepare statement: " + message);
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::bindText(int index, std::string_view value) {
  // An empty view may carry a null data pointer, which SQLite would bind as NULL.
  const char* data = value.data() ? value.data() : "";
  // SQLITE_TRANSIENT makes SQLite take its own copy, so the view need not outlive the call.
  if (sqlite3_bind_text64(stmt_, index, data, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
      SQLITE_OK) {
    throw StoreError(std::string("cannot bind parameter: ") + sqlite3_errmsg(db_));
  }
}

bool SqliteStatement::step() {
  int rc;
  {
    // The budget lives only for this one step. Each step gets a fresh count, and the handler is
    // removed before the error is read.
    StatementBudget budget(db_);
    rc = sqlite3_step(stmt_);
  }
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  std::string message = sqlite3_errmsg(db_);
  // The message is saved before reset, and the statement is rewound so it is not left mid-run when
  // the exception leaves.
  sqlite3_reset(stmt_);
  throw StoreError(message);
}

std::string SqliteStatement::columnText(int column) const {
  const auto* text = sqlite3_column_text(stmt_, column);
  int size = sqlite3_column_bytes(stmt_, column);
  // An empty column and a NULL column both give an empty string.
  if (!text || size <= 0) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

long long SqliteStatement::columnInt(int column) const { return sqlite3_column_int64(stmt_, column); }

void SqliteStatement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

}  // namespace store
