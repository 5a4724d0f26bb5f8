#pragma once
// A prepared SQLite statement with bound text parameters, reset after every use.
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

class SqliteStatement {
 public:
  // Prepares `sql` on `db`; throws StoreError when SQLite refuses it.
  SqliteStatement(sqlite3* db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Binds `value` (byte-exact, by length) to parameter `index` (1-based).
  void bindText(int index, std::string_view value);
  // Steps once: true when a row is ready, false when done. Throws StoreError on failure.
  bool step();
  std::string columnText(int column) const;
  long long columnInt(int column) const;
  // Clears bindings and rewinds so the statement can be used again.
  void reset();

  // Resets the statement when the scope ends, whichever way it ends.
  class Use {
   public:
    explicit Use(SqliteStatement& statement) : statement_(statement) {}
    ~Use() { statement_.reset(); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    SqliteStatement* operator->() { return &statement_; }

   private:
    SqliteStatement& statement_;
  };

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace store
