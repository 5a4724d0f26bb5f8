#include "platform/store/KeyValueStore.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Directories.h"
#include "platform/base/Log.h"
#include "platform/store/KeyValueConnection.h"
#include "platform/store/StatementBudget.h"
#include "platform/store/StoreError.h"

namespace store {

namespace fs = std::filesystem;

namespace {

constexpr int kBusyTimeoutMs = 5000;

// Opens a read-write handle on an existing file. URI interpretation stays off, so no part
// of the path can change how the file is opened.
sqlite3* openHandle(const fs::path& path, std::string& error) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return nullptr;
  }
  if (sqlite3_db_readonly(db, "main") == 1) {
    error = "the file is not writable";
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // Replaced values (a re-sealed password, for one) are overwritten, not left in free pages.
  sqlite3_exec(db, "PRAGMA secure_delete=ON", nullptr, nullptr, nullptr);
  return db;
}

void exec(sqlite3* db, const char* sql) {
  StatementBudget budget(db);
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    throw StoreError(text);
  }
}

// The one table the store makes, as SQLite keeps its definition.
constexpr const char* kCreateEntries =
    "CREATE TABLE entries ("
    "collection TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, "
    "PRIMARY KEY (collection, key)) WITHOUT ROWID";

enum class Schema { empty, ours, foreign, unreadable };

// Whether the file holds the store's own schema: the entries table as the store made it and
// nothing else (no other table, no view, index or trigger that a statement could set off).
// `why` tells what else it holds.
Schema schemaOf(sqlite3* db, std::string& why) {
  StatementBudget budget(db);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &stmt, nullptr) != SQLITE_OK) {
    why = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return Schema::unreadable;
  }
  int rows = 0;
  bool ours = false, foreign = false;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    ++rows;
    auto column = [&](int i) {
      const auto* text = sqlite3_column_text(stmt, i);
      return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    };
    const std::string type = column(0), name = column(1), sql = column(2);
    if (type == "table" && name == "entries" && sql == kCreateEntries) {
      ours = true;
    } else if (!foreign) {
      foreign = true;
      why = type == "table" && name == "entries" ? "its entries table is not the one the store makes"
                                                 : "it holds " + type + " \"" + name + "\", which the store never makes";
    }
  }
  if (rc != SQLITE_DONE) why = sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return Schema::unreadable;
  if (rows == 0) return Schema::empty;
  if (!ours && !foreign) why = "its entries table is not the store's";
  return ours && !foreign ? Schema::ours : Schema::foreign;
}

// Moves the store's file (and its write-ahead log) aside; the shared-memory index goes.
std::optional<fs::path> keepAside(const fs::path& path) {
  auto aside = base::keepDamaged(path);
  if (!aside) return std::nullopt;
  std::error_code ec;
  fs::path wal = path, walAside = *aside, shm = path;
  wal += "-wal";
  walAside += "-wal";
  shm += "-shm";
  // The old log must not be replayed into the new store: moved aside, else removed.
  if (fs::exists(fs::symlink_status(wal, ec))) {
    fs::rename(wal, walAside, ec);
    if (ec) fs::remove(wal, ec);
  }
  fs::remove(shm, ec);
  return aside;
}

// Creates the file owner-only before SQLite sees it, so it never exists with wider rights.
bool createOwnerOnly(const fs::path& path, std::string& error) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
  }
  if (errno == EEXIST) return true;
  error = std::strerror(errno);
  return false;
}

}  // namespace

std::shared_ptr<KeyValueStore> KeyValueStore::open(const fs::path& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<KeyValueStore> {
    std::string message = "cannot open key/value store " + path.string() + ": " + why;
    base::log::warn("{}", message);
    if (error) *error = message;
    return nullptr;
  };
  if (path.empty()) return fail("no path given");
  std::error_code ec;
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), ec);
    if (ec) return fail(ec.message());
  }
  std::string why;
  if (!createOwnerOnly(path, why)) return fail(why);
  if (!fs::is_regular_file(path, ec)) return fail("not a regular file");

  sqlite3* db = nullptr;
  for (int attempt = 0;; ++attempt) {
    db = openHandle(path, why);
    if (!db) return fail(why);
    // Reading the schema is the first touch of the file: a file that is not a database, or
    // not the store's, is found here, before anything is written to it or run from it.
    const Schema schema = schemaOf(db, why);
    const int code = sqlite3_errcode(db) & 0xFF;
    const bool damaged = schema == Schema::foreign ||
                         (schema == Schema::unreadable && (code == SQLITE_NOTADB || code == SQLITE_CORRUPT));
    if (schema == Schema::unreadable && !damaged) {
      sqlite3_close_v2(db);
      return fail(why);
    }
    if (damaged) {
      sqlite3_close_v2(db);
      if (attempt > 0) return fail(why);
      auto aside = keepAside(path);
      if (!aside) return fail(why + "; it could not be kept aside");
      base::log::error("key/value store {} is not the store's own ({}); kept as {}, starting a new one",
                       path.string(), why, aside->string());
      if (!createOwnerOnly(path, why)) return fail(why);
      continue;
    }
    try {
      exec(db, "PRAGMA journal_mode=WAL");
      // Another process may have made it since the schema was read.
      if (schema == Schema::empty)
        exec(db, (std::string("CREATE TABLE IF NOT EXISTS") + (kCreateEntries + sizeof "CREATE TABLE" - 1)).c_str());
    } catch (const StoreError& e) {
      sqlite3_close_v2(db);
      return fail(e.what());
    }
    break;
  }
  return std::shared_ptr<KeyValueStore>(new KeyValueStore(path, db));
}

KeyValueStore::KeyValueStore(fs::path path, sqlite3* db) : path_(std::move(path)), db_(db) {}

KeyValueStore::~KeyValueStore() { close(); }

std::shared_ptr<KeyValueConnection> KeyValueStore::newConnection(std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<KeyValueConnection> {
    std::string message = "cannot open a connection on " + path_.string() + ": " + why;
    base::log::warn("{}", message);
    if (error) *error = message;
    return nullptr;
  };
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return fail("the store is closed");
  std::string why;
  sqlite3* db = openHandle(path_, why);
  if (!db) return fail(why);
  std::shared_ptr<KeyValueConnection> connection(
      new KeyValueConnection(shared_from_this(), db));
  std::erase_if(connections_, [](const auto& weak) { return weak.expired(); });
  connections_.push_back(connection);
  return connection;
}

void KeyValueStore::close() {
  std::vector<std::weak_ptr<KeyValueConnection>> connections;
  sqlite3* db = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    closed_ = true;
    connections.swap(connections_);
    db = db_;
    db_ = nullptr;
  }
  // Outside the store's lock: a running transaction may still ask the store for things.
  for (auto& weak : connections) {
    if (auto connection = weak.lock()) connection->closeHandle();
  }
  // The last handle to close checkpoints the write-ahead log back into the file.
  sqlite3_close_v2(db);
}

bool KeyValueStore::isOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !closed_;
}

}  // namespace store
