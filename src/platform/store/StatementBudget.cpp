/*
 * Installs a SQLite progress handler for the object's lifetime and removes it in the destructor.
 * SQLite keeps one handler per handle, so a second budget on the same handle replaces the first's.
 */
#include "platform/store/StatementBudget.h"

#include <sqlite3.h>

namespace store {

namespace {
// SQLite calls the handler every this many steps.
constexpr int kStepsPerCall = 10'000;
}  // namespace

StatementBudget::StatementBudget(sqlite3* db) : db_(db) {
  if (db_) sqlite3_progress_handler(db_, kStepsPerCall, &StatementBudget::progress, this);
}

StatementBudget::~StatementBudget() {
  if (db_) sqlite3_progress_handler(db_, 0, nullptr, nullptr);
}

int StatementBudget::progress(void* self) {
  auto* budget = static_cast<StatementBudget*>(self);
  // With 50,000,000 and 10,000, 5,000 calls are allowed. The 5,001st returns 1, which interrupts
  // the statement so sqlite3_step fails.
  return ++budget->calls_ > kMaxSteps / kStepsPerCall ? 1 : 0;
}

}  // namespace store
