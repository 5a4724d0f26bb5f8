#include "platform/store/KeyValueStore.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Log.h"
#include "platform/store/KeyValueConnection.h"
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
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    throw StoreError(text);
  }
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

  sqlite3* db = openHandle(path, why);
  if (!db) return fail(why);
  try {
    // Reading the schema is the first touch of the file: a file that is not a database
    // fails here, before anything is written to it.
    exec(db, "SELECT count(*) FROM sqlite_schema");
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db,
         "CREATE TABLE IF NOT EXISTS entries ("
         "collection TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, "
         "PRIMARY KEY (collection, key)) WITHOUT ROWID");
  } catch (const StoreError& e) {
    sqlite3_close_v2(db);
    return fail(e.what());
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
