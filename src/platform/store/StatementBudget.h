#pragma once
// A bound on the work of the SQLite statements run on one handle while it lives: a statement
// that goes on past it (a trigger or view of a file someone else wrote, a runaway query)
// is interrupted and fails with an error instead of holding the thread.
struct sqlite3;

namespace store {

class StatementBudget {
 public:
  // Virtual-machine steps one statement may take: thousands of times what the store's own
  // statements need, a fraction of a second of work.
  static constexpr unsigned long kMaxSteps = 50'000'000;

  explicit StatementBudget(sqlite3* db);
  ~StatementBudget();
  StatementBudget(const StatementBudget&) = delete;
  StatementBudget& operator=(const StatementBudget&) = delete;

 private:
  static int progress(void* self);

  sqlite3* db_;
  unsigned long calls_ = 0;
};

}  // namespace store
