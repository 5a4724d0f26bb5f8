/*
 * Exercises the SQLite-backed key/value store. KeyValueStore::open creates or adopts a database
 * file, and newConnection hands out connections. Each connection runs a caller's block inside a
 * read or read-write transaction that commits when the block returns and rolls back when it
 * throws. The tests cover collections, reopening, file modes, exact storage of arbitrary text,
 * lastError reporting, refused nesting, foreign or damaged files, interrupted statements, closing,
 * and concurrent connections. All files live under the fixture's home() directory.
 */
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/base/Directories.h"
#include "platform/store/KeyValueConnection.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/ReadWriteTransaction.h"
#include "platform/store/StoreError.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using store::KeyValueConnection;
using store::KeyValueStore;
using store::ReadTransaction;
using store::ReadWriteTransaction;

// Returns only the permission bits of p. It returns 0 when stat fails, so a missing file never
// matches 0600.
unsigned modeOf(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

class KeyValueStoreTest : public testsupport::PortalTest {
 protected:
  fs::path dbPath() const { return home() / "Documents" / "userdata.sqlite"; }

  // Reports open's error text as a test failure, but still hands back the pointer, which may be
  // null.
  std::shared_ptr<KeyValueStore> openStore() {
    std::string error;
    auto db = KeyValueStore::open(dbPath(), &error);
    EXPECT_TRUE(db) << error;
    return db;
  }

  // Reads one value in its own read transaction. nullopt means either a missing key or a failed
  // block; a failed block also fails the test with lastError.
  static std::optional<std::string> get(KeyValueConnection& c, const std::string& key,
                                        const std::string& collection) {
    std::optional<std::string> value;
    EXPECT_TRUE(c.readWithBlock([&](ReadTransaction& t) { value = t.objectForKey(key, collection); }))
        << c.lastError();
    return value;
  }

  static void set(KeyValueConnection& c, const std::string& value, const std::string& key,
                  const std::string& collection) {
    EXPECT_TRUE(c.readWriteWithBlock(
        [&](ReadWriteTransaction& t) { t.setObject(value, key, collection); }))
        << c.lastError();
  }
};

TEST_F(KeyValueStoreTest, KeepsCollectionsApartAndSurvivesReopen) {
  {
    auto db = openStore();
    auto c = db->newConnection();
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->readWriteWithBlock([](ReadWriteTransaction& t) {
      t.setObject("alice", "userName", "userData");
      t.setObject("first", "passWorld", "userData");
      t.setObject("2.1", "VersionUpdate", "AppUpdate");
      // Setting an existing (collection, key) pair overwrites it within the same transaction, so
      // after reopening the store returns "second".
      t.setObject("second", "passWorld", "userData");  // replaces
    }));
    db->close();
    EXPECT_FALSE(db->isOpen());
  }
  auto db = openStore();
  auto c = db->newConnection();
  ASSERT_TRUE(c);
  EXPECT_EQ(get(*c, "userName", "userData"), "alice");
  EXPECT_EQ(get(*c, "passWorld", "userData"), "second");
  EXPECT_EQ(get(*c, "VersionUpdate", "AppUpdate"), "2.1");
  EXPECT_EQ(get(*c, "userName", "AppUpdate"), std::nullopt);
  EXPECT_EQ(get(*c, "missing", "userData"), std::nullopt);

  ASSERT_TRUE(c->readWithBlock([](ReadTransaction& t) {
    // Keys and collections come back sorted by name: passWorld before userName, AppUpdate before
    // userData.
    EXPECT_EQ(t.allKeysInCollection("userData"),
              (std::vector<std::string>{"passWorld", "userName"}));
    EXPECT_EQ(t.numberOfKeysInCollection("userData"), 2u);
    EXPECT_EQ(t.allCollections(), (std::vector<std::string>{"AppUpdate", "userData"}));
    EXPECT_TRUE(t.hasObjectForKey("userName", "userData"));
    EXPECT_FALSE(t.hasObjectForKey("userName", "nothing"));
  }));

  ASSERT_TRUE(c->readWriteWithBlock([](ReadWriteTransaction& t) {
    t.removeObjectForKey("passWorld", "userData");
    // Removing a key that was never stored does not make the transaction fail.
    t.removeObjectForKey("never-there", "userData");
    // This clears every key of AppUpdate and leaves userData untouched.
    t.removeAllObjectsInCollection("AppUpdate");
  }));
  EXPECT_EQ(get(*c, "passWorld", "userData"), std::nullopt);
  EXPECT_EQ(get(*c, "userName", "userData"), "alice");
  EXPECT_EQ(get(*c, "VersionUpdate", "AppUpdate"), std::nullopt);
}

TEST_F(KeyValueStoreTest, NewFilesAreOwnerOnly) {
  // The folders deep and er do not exist yet, so open has to create them.
  fs::path nested = home() / "deep" / "er" / "store.sqlite";
  auto db = KeyValueStore::open(nested);
  ASSERT_TRUE(db);
  auto c = db->newConnection();
  set(*c, "v", "k", "c");
  EXPECT_EQ(modeOf(nested), 0600u);
  // The write-ahead log holds the same data while the store is open.
  for (const char* suffix : {"-wal", "-shm"}) {
    // The -wal and -shm side files exist only while SQLite uses write-ahead logging, so they are
    // checked only if they are present.
    fs::path side = nested.string() + suffix;
    if (fs::exists(side)) {
      EXPECT_EQ(modeOf(side), 0600u) << suffix;
    }
  }
}

TEST_F(KeyValueStoreTest, StoresHostileTextExactly) {
  // Each text serves as value, key and collection at once. The list covers an empty string,
  // quotes, SQL-looking text, LIKE and glob wildcards, an embedded NUL kept by explicit length,
  // non-ASCII UTF-8 and a 100000-byte string.
  const std::vector<std::string> texts = {
      "",
      "it's \"quoted\"",
      "x'); DROP TABLE entries; --",
      "% _ * ? [a-z]",
      std::string("nul\0inside", 10),
      "中文 密码 🔑",
      std::string(100000, 'z'),
  };
  auto db = openStore();
  auto c = db->newConnection();
  set(*c, "keep", "sentinel", "other");
  for (const auto& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    set(*c, text, text, text);
    EXPECT_EQ(get(*c, text, text), text);
    ASSERT_TRUE(c->readWithBlock([&](ReadTransaction& t) {
      // Listing the collection must return exactly one key, so wildcard characters in the name
      // match nothing else.
      EXPECT_EQ(t.allKeysInCollection(text), std::vector<std::string>{text});
    }));
  }
  EXPECT_EQ(get(*c, "sentinel", "other"), "keep");
}

TEST_F(KeyValueStoreTest, ThrowingBlockRollsBackEverything) {
  auto db = openStore();
  auto c = db->newConnection();
  set(*c, "old", "k", "c");
  // The caller's exception propagates out of readWriteWithBlock after both writes have been
  // undone.
  EXPECT_THROW(c->readWriteWithBlock([](ReadWriteTransaction& t) {
    t.setObject("new", "k", "c");
    t.setObject("added", "k2", "c");
    throw std::runtime_error("caller failed");
  }),
               std::runtime_error);
  EXPECT_EQ(get(*c, "k", "c"), "old");
  EXPECT_EQ(get(*c, "k2", "c"), std::nullopt);

  // A store failure inside the block is answered as false, also rolled back.
  EXPECT_FALSE(c->readWriteWithBlock([](ReadWriteTransaction& t) {
    t.setObject("new", "k", "c");
    throw store::StoreError("disk full");
  }));
  EXPECT_EQ(c->lastError(), "disk full");
  EXPECT_EQ(get(*c, "k", "c"), "old");

  // The connection is still usable afterwards.
  set(*c, "newer", "k", "c");
  EXPECT_EQ(get(*c, "k", "c"), "newer");
}

TEST_F(KeyValueStoreTest, NestedTransactionOnOneConnectionIsRefused) {
  auto db = openStore();
  auto c = db->newConnection();
  bool innerRan = false;
  bool innerResult = true;
  ASSERT_TRUE(c->readWriteWithBlock([&](ReadWriteTransaction& t) {
    t.setObject("outer", "k", "c");
    // The inner call on the same connection returns false without running its block, while the
    // outer transaction still commits.
    innerResult = c->readWithBlock([&](ReadTransaction&) { innerRan = true; });
  }));
  EXPECT_FALSE(innerResult);
  EXPECT_FALSE(innerRan);
  EXPECT_EQ(get(*c, "k", "c"), "outer");
}

TEST_F(KeyValueStoreTest, UnopenableFilesFailClearlyAndAreLeftAlone) {
  const std::string garbage(4096, '\x5a');
  fs::create_directories(home() / "a-folder");
  {
    std::ofstream(home() / "plain-file") << "x";
  }
  // No path here can hold a database. For each one, open must return null with an error containing
  // "cannot open key/value store".
  struct Case {
    const char* name;
    fs::path path;
  } cases[] = {
      {"a folder", home() / "a-folder"},
      {"below a regular file", home() / "plain-file" / "store.sqlite"},
      {"empty path", fs::path()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(KeyValueStore::open(c.path, &error), nullptr);
    EXPECT_NE(error.find("cannot open key/value store"), std::string::npos) << error;
  }
  // Failed opens must neither replace nor delete the regular file that blocked the path.
  EXPECT_TRUE(fs::is_regular_file(home() / "plain-file"));
}

// A file that is not the store the client made (written by someone else, or damaged) is
// kept aside as it was and a new store takes its place: nothing in it runs, and a login can
// still be remembered.
TEST_F(KeyValueStoreTest, AForeignStoreIsKeptAsideAndANewOneMade) {
  // A recursive CTE with no limit counts forever. It is placed inside a trigger or view, so
  // executing it would hang the thread.
  const std::string endless =
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c";
  const std::string entries =
      "CREATE TABLE entries (collection TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, "
      "PRIMARY KEY (collection, key)) WITHOUT ROWID;";
  // Every case but the last two starts from the entries table and adds one object beside it.
  struct Case {
    const char* what;
    std::string sql;  // empty: not a database at all
  } cases[] = {
      {"a trigger that never ends",
       entries + "CREATE TRIGGER t AFTER INSERT ON entries BEGIN SELECT (" + endless + "); END;"},
      {"a view", entries + "CREATE VIEW v AS " + endless + ";"},
      {"another table", entries + "CREATE TABLE other (x);"},
      {"an index", entries + "CREATE INDEX i ON entries (value);"},
      {"other columns", "CREATE TABLE entries (collection, key, value, extra, PRIMARY KEY (collection, key));"},
      {"not a database", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh Documents folder, so a set-aside file from the previous case
    // cannot affect it.
    fs::remove_all(home() / "Documents");
    fs::create_directories(home() / "Documents");
    fs::path aside = dbPath();
    aside += ".damaged";
    std::string original;
    if (c.sql.empty()) {
      original.assign(4096, '\x5a');
      ASSERT_TRUE(base::writeFileAtomically(dbPath(), original));
    } else {
      sqlite3* raw = nullptr;
      ASSERT_EQ(sqlite3_open(dbPath().c_str(), &raw), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(raw, c.sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
      sqlite3_close(raw);
      // The exact bytes are kept so the set-aside copy can be compared with them later.
      original = *base::readFile(dbPath());
    }
    auto db = openStore();
    ASSERT_TRUE(db);
    auto connection = db->newConnection();
    set(*connection, "alice", "userName", "userData");
    EXPECT_EQ(get(*connection, "userName", "userData"), "alice");
    db->close();
    // The foreign file must reappear unchanged under the .damaged suffix.
    EXPECT_EQ(base::readFile(aside), original);
    // Opened again, the new store is the client's own and stays.
    db = openStore();
    ASSERT_TRUE(db);
    EXPECT_EQ(get(*db->newConnection(), "userName", "userData"), "alice");
    fs::path second = dbPath();
    second += ".damaged-2";
    // A second set-aside name would mean the reopen had treated the store's own new file as
    // foreign too.
    EXPECT_FALSE(fs::exists(second));
  }
}

// A trigger added to the store while it is open (by another process) cannot hold the thread:
// its statement is stopped and the write fails with an error.
TEST_F(KeyValueStoreTest, AStatementThatNeverEndsIsStopped) {
  auto db = openStore();
  ASSERT_TRUE(db);
  auto connection = db->newConnection();
  set(*connection, "before", "k", "c");
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath().c_str(), &raw), SQLITE_OK);
  // This trigger runs a never-ending count on every insert into entries.
  ASSERT_EQ(sqlite3_exec(raw,
                         "CREATE TRIGGER t AFTER INSERT ON entries BEGIN SELECT (WITH RECURSIVE c(x) AS "
                         "(SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  EXPECT_FALSE(connection->readWriteWithBlock([](ReadWriteTransaction& t) { t.setObject("v", "new", "c"); }));
  // The store stops the statement and reports an interrupt in lastError; the earlier value is
  // unaffected.
  EXPECT_NE(connection->lastError().find("interrupt"), std::string::npos) << connection->lastError();
  EXPECT_EQ(get(*connection, "k", "c"), "before");
}

TEST_F(KeyValueStoreTest, DamagedPagesReportErrorsWithoutCrashing) {
  {
    auto db = openStore();
    auto c = db->newConnection();
    ASSERT_TRUE(c->readWriteWithBlock([](ReadWriteTransaction& t) {
      // 200 rows of 200-byte values spread the data over several pages; the size check below
      // confirms the file grew past 8192 bytes.
      for (int i = 0; i < 200; ++i) t.setObject(std::string(200, 'v'), std::to_string(i), "c");
    }));
  }
  // Keep the header, overwrite the pages behind it.
  std::string bytes = *base::readFile(dbPath());
  ASSERT_GT(bytes.size(), 8192u);
  // Every byte from offset 4096 onward is overwritten with a pattern derived from its offset.
  for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(base::writeFileAtomically(dbPath(), bytes));

  // The schema page is intact, so the store opens; the damage shows when a read reaches it.
  auto db = openStore();
  ASSERT_TRUE(db);
  auto c = db->newConnection();
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->readWithBlock([](ReadTransaction& t) { t.allKeysInCollection("c"); }));
  EXPECT_NE(c->lastError().find("malformed"), std::string::npos) << c->lastError();
  // Writes that reach the damaged pages fail as well, instead of crashing.
  EXPECT_FALSE(c->readWriteWithBlock([](ReadWriteTransaction& t) { t.removeAllObjectsInCollection("c"); }));
  db->close();
  // Failed reads and writes must leave the damaged file byte-for-byte as it was, at its own path
  // rather than set aside.
  EXPECT_EQ(base::readFile(dbPath()), bytes);
}

TEST_F(KeyValueStoreTest, PathTextIsNeverReadAsOptions) {
  // With URI names on, this would open a memory database and lose the data.
  fs::path odd = home() / "file:odd?mode=memory&cache=shared";
  {
    // The name must be taken literally as a file name, producing a regular file whose data
    // survives a reopen.
    auto db = KeyValueStore::open(odd);
    ASSERT_TRUE(db);
    set(*db->newConnection(), "kept", "k", "c");
  }
  EXPECT_TRUE(fs::is_regular_file(odd));
  auto db = KeyValueStore::open(odd);
  ASSERT_TRUE(db);
  EXPECT_EQ(get(*db->newConnection(), "k", "c"), "kept");
}

TEST_F(KeyValueStoreTest, ClosedStoreRefusesWorkAndReopens) {
  auto db = openStore();
  auto c = db->newConnection();
  set(*c, "v", "k", "c");
  db->close();
  db->close();  // idempotent
  EXPECT_FALSE(c->readWithBlock([](ReadTransaction&) {}));
  // A connection made before close still exists but answers false with this exact message.
  EXPECT_EQ(c->lastError(), "the store is closed");
  std::string error;
  // On a closed store, newConnection returns null and fills in the optional error text.
  EXPECT_EQ(db->newConnection(&error), nullptr);
  EXPECT_FALSE(error.empty());

  auto again = openStore();
  EXPECT_EQ(get(*again->newConnection(), "k", "c"), "v");
}

TEST_F(KeyValueStoreTest, ClosingFromInsideABlockFinishesTheTransactionFirst) {
  auto db = openStore();
  auto c = db->newConnection();
  ASSERT_TRUE(c->readWriteWithBlock([&](ReadWriteTransaction& t) {
    t.setObject("v", "k", "c");
    // close called in the middle of a block lets the running transaction finish, so the writes
    // both before and after it commit.
    db->close();
    t.setObject("w", "k2", "c");
  }));
  EXPECT_FALSE(c->readWithBlock([](ReadTransaction&) {}));
  auto again = openStore();
  auto c2 = again->newConnection();
  EXPECT_EQ(get(*c2, "k", "c"), "v");
  EXPECT_EQ(get(*c2, "k2", "c"), "w");
}

TEST_F(KeyValueStoreTest, ConnectionKeepsItsStoreAlive) {
  // The temporary store pointer is released at the end of this statement; the test expects the
  // connection alone to keep the store usable.
  std::shared_ptr<KeyValueConnection> c = openStore()->newConnection();
  ASSERT_TRUE(c);
  set(*c, "v", "k", "c");
  EXPECT_EQ(get(*c, "k", "c"), "v");
}

TEST_F(KeyValueStoreTest, ConcurrentConnectionsNeitherLoseWritesNorSeeHalfOfOne) {
  auto db = openStore();
  set(*db->newConnection(), "0", "counter", "c");
  constexpr int kWriters = 4;
  // Four writers with 40 increments each must leave counter at 160 if no update is lost.
  constexpr int kIncrements = 40;
  std::atomic<bool> writersDone{false};
  std::atomic<int> torn{0};
  std::atomic<int> failures{0};

  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&] {
      auto c = db->newConnection();
      for (int i = 0; i < kIncrements; ++i) {
        // Read-modify-write: lost updates show up as a short final count.
        bool ok = c->readWriteWithBlock([](ReadWriteTransaction& t) {
          int n = std::stoi(t.objectForKey("counter", "c").value_or("0"));
          t.setObject(std::to_string(n + 1), "counter", "c");
          // mirror is written in the same transaction as counter, so a reader that sees the two
          // differ has seen half of a commit.
          t.setObject(std::to_string(n + 1), "mirror", "c");
        });
        if (!ok) ++failures;
      }
    });
  }
  std::thread reader([&] {
    auto c = db->newConnection();
    while (!writersDone) {
      bool ok = c->readWithBlock([&](ReadTransaction& t) {
        auto a = t.objectForKey("counter", "c");
        auto b = t.objectForKey("mirror", "c");
        // mirror is missing until the first write commits, so only readings in which it exists are
        // compared.
        if (b && a != b) ++torn;
      });
      if (!ok) ++failures;
    }
  });
  for (auto& t : threads) t.join();
  // This is set only after every writer has joined, so the reader keeps checking for the whole
  // write phase.
  writersDone = true;
  reader.join();

  EXPECT_EQ(failures, 0);
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(get(*db->newConnection(), "counter", "c"), std::to_string(kWriters * kIncrements));
}

TEST_F(KeyValueStoreTest, TwoStoresOnOneFileSeeEachOthersCommits) {
  auto a = openStore();
  // Two separate store objects on one path act as two openers of the same file; a commit through
  // one must be visible to a fresh read through the other.
  auto b = openStore();
  auto ca = a->newConnection();
  auto cb = b->newConnection();
  set(*ca, "from a", "k", "c");
  EXPECT_EQ(get(*cb, "k", "c"), "from a");
}

}  // namespace
