/*
 * Keeps members, their sessions and device tokens in one SQLite database and serialises every
 * statement on `mutex_`. Passwords and security answers are stored as PBKDF2-HMAC-SHA256 digests
 * with a random 16-byte salt, both in lowercase hex, and each row carries its own iteration count
 * so that verify can use the count the row was written with. Sessions are stored only as the
 * SHA-256 digest of a random id, and the raw id is handed to the caller once. The slow hashing and
 * verifying run outside the lock.
 */
#include "demo/src/MemberStore.h"

#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include "platform/crypto/Crypto.h"

namespace demo {
namespace {

// Finalises a prepared statement on every path out of a function.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("member store: ") + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text. Callers bind temporaries such as
    // sessionDigest(...) that are destroyed before step runs.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
  }
  // Returns true for a row and false when done, and throws on any error. INSERT and UPDATE callers
  // ignore the result and rely on this throw.
  bool step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("member store: ") +
                             sqlite3_errmsg(sqlite3_db_handle(stmt_)));
  }
  std::string text(int column) const {
    // Reading the text before its byte count follows SQLite's rule for column access. A NULL
    // column yields an empty string, and using the byte count keeps any embedded NUL bytes.
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
  }
  std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// coalesce turns NULL into '' so that password members (no openid) and OAuth members (no username)
// read alike. The column order fixes the indexes readMember uses.
constexpr const char* kMemberColumns =
    "id, coalesce(username,''), coalesce(question_id,''), coalesce(nickname,''), "
    "coalesce(openid,''), coalesce(headimgurl,'')";

MemberStore::Member readMember(const Statement& s) {
  MemberStore::Member m;
  m.id = s.integer(0);
  m.username = s.text(1);
  m.questionId = s.text(2);
  m.nickname = s.text(3);
  m.openid = s.text(4);
  m.headimgurl = s.text(5);
  return m;
}

std::string sessionDigest(const std::string& sessionId) {
  return crypto::hexLower(crypto::sha256(sessionId));
}

}  // namespace

MemberStore::MemberStore(const std::string& path, int hashIterations)
    : iterations_(hashIterations < 1 ? 1 : hashIterations) {
  if (sqlite3_open_v2(path.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // db_ may be null when SQLite could not allocate a handle, and sqlite3_close accepts null.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("member store: cannot open database: " + message);
  }
  // Waits up to 2000 ms for a lock held by another connection before a statement fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  // A write-ahead log with normal syncing keeps every committed member across a crash of
  // the server process at a fraction of the fsyncs.
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=NORMAL");
  // SQLite lets a UNIQUE column hold many NULLs, so any number of OAuth rows without a username,
  // and password rows without an openid, can coexist.
  exec("CREATE TABLE IF NOT EXISTS members ("
       " id INTEGER PRIMARY KEY AUTOINCREMENT,"
       " username TEXT UNIQUE, pwd_salt TEXT, pwd_hash TEXT, pwd_iter INTEGER,"
       " question_id TEXT, ans_salt TEXT, ans_hash TEXT, ans_iter INTEGER,"
       " openid TEXT UNIQUE, nickname TEXT, headimgurl TEXT,"
       " created TEXT DEFAULT CURRENT_TIMESTAMP)");
  exec("CREATE TABLE IF NOT EXISTS sessions ("
       " digest TEXT PRIMARY KEY, member_id INTEGER NOT NULL REFERENCES members(id),"
       " created TEXT DEFAULT CURRENT_TIMESTAMP)");
  exec("CREATE TABLE IF NOT EXISTS device_tokens ("
       " id INTEGER PRIMARY KEY AUTOINCREMENT, appid TEXT, uuid TEXT,"
       " received TEXT DEFAULT CURRENT_TIMESTAMP)");
}

MemberStore::~MemberStore() { sqlite3_close(db_); }

void MemberStore::exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("member store: " + message);
  }
}

// PBKDF2 is fed the raw salt bytes, and only afterwards is the salt replaced by its 32-character
// hex. The 32-byte output becomes the 64 hex characters that verify requires.
MemberStore::Hash MemberStore::hash(const std::string& secret) const {
  Hash h;
  h.salt = crypto::randomBytes(16);
  h.iterations = iterations_;
  unsigned char out[32];
  PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                    reinterpret_cast<const unsigned char*>(h.salt.data()),
                    static_cast<int>(h.salt.size()), h.iterations, EVP_sha256(), sizeof out, out);
  h.digest = crypto::hexLower(std::string(reinterpret_cast<char*>(out), sizeof out));
  h.salt = crypto::hexLower(h.salt);
  return h;
}

bool MemberStore::verify(const std::string& secret, const std::string& saltHex,
                         const std::string& digestHex, int iterations) const {
  // Rows with an empty salt, a digest that is not 64 characters long or a count below 1 fail at
  // once. This includes OAuth members, whose answer and password columns read as empty.
  if (saltHex.empty() || digestHex.size() != 64 || iterations < 1) return false;
  // Only lowercase hex is accepted, matching hexLower; for example "0a" decodes to 0*16+10 = 10.
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (saltHex.size() % 2 != 0) return false;
  std::string salt;
  for (std::size_t i = 0; i < saltHex.size(); i += 2) {
    int hi = nibble(saltHex[i]), lo = nibble(saltHex[i + 1]);
    if (hi < 0 || lo < 0) return false;  // a damaged row never matches
    salt.push_back(static_cast<char>(hi * 16 + lo));
  }
  unsigned char out[32];
  PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                    reinterpret_cast<const unsigned char*>(salt.data()),
                    static_cast<int>(salt.size()), iterations, EVP_sha256(), sizeof out, out);
  std::string computed = crypto::hexLower(std::string(reinterpret_cast<char*>(out), sizeof out));
  // CRYPTO_memcmp compares all 64 characters in time independent of where they differ. The sizes
  // match because the digest length was checked above.
  return CRYPTO_memcmp(computed.data(), digestHex.data(), computed.size()) == 0;
}

bool MemberStore::addMember(const std::string& username, const std::string& password,
                            const std::string& questionId, const std::string& answer) {
  // Hash outside the lock: PBKDF2 is the slow part and needs no shared state.
  Hash pwd = hash(password);
  Hash ans = hash(answer);
  std::lock_guard lock(mutex_);
  Statement s(db_,
              "INSERT OR IGNORE INTO members (username, pwd_salt, pwd_hash, pwd_iter, question_id,"
              " ans_salt, ans_hash, ans_iter) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  s.bind(1, username).bind(2, pwd.salt).bind(3, pwd.digest).bind(4, std::int64_t{pwd.iterations});
  s.bind(5, questionId).bind(6, ans.salt).bind(7, ans.digest).bind(8, std::int64_t{ans.iterations});
  // INSERT OR IGNORE leaves a taken username untouched, so changes stays 0 and the result is false
  // rather than an exception.
  s.step();
  return sqlite3_changes(db_) == 1;
}

// `where` must contain exactly one placeholder, which is bound to `value`. Only this file's fixed
// strings are passed here.
std::optional<MemberStore::Member> MemberStore::memberWhere(const char* where,
                                                            const std::string& value) const {
  std::lock_guard lock(mutex_);
  std::string sql = std::string("SELECT ") + kMemberColumns + " FROM members WHERE " + where;
  Statement s(db_, sql.c_str());
  s.bind(1, value);
  if (!s.step()) return std::nullopt;
  return readMember(s);
}

std::optional<MemberStore::Member> MemberStore::findByName(const std::string& username) const {
  return memberWhere("username = ?", username);
}

std::optional<MemberStore::Member> MemberStore::checkPassword(const std::string& username,
                                                              const std::string& password) const {
  std::string salt, digest;
  int iterations = 0;
  {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT pwd_salt, pwd_hash, pwd_iter FROM members WHERE username = ?");
    s.bind(1, username);
    if (!s.step()) return std::nullopt;
    salt = s.text(0);
    digest = s.text(1);
    iterations = static_cast<int>(s.integer(2));
  }
  if (!verify(password, salt, digest, iterations)) return std::nullopt;
  return findByName(username);
}

bool MemberStore::checkAnswer(const std::string& username, const std::string& questionId,
                              const std::string& answer) const {
  std::string storedQuestion, salt, digest;
  int iterations = 0;
  {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "SELECT question_id, ans_salt, ans_hash, ans_iter FROM members WHERE username = ?");
    s.bind(1, username);
    if (!s.step()) return false;
    storedQuestion = s.text(0);
    salt = s.text(1);
    digest = s.text(2);
    iterations = static_cast<int>(s.integer(3));
  }
  // Both the stored question id and the answer must match.
  return storedQuestion == questionId && verify(answer, salt, digest, iterations);
}

bool MemberStore::setPassword(const std::string& username, const std::string& password) {
  Hash pwd = hash(password);
  std::lock_guard lock(mutex_);
  Statement s(db_, "UPDATE members SET pwd_salt = ?, pwd_hash = ?, pwd_iter = ? WHERE username = ?");
  s.bind(1, pwd.salt).bind(2, pwd.digest).bind(3, std::int64_t{pwd.iterations}).bind(4, username);
  s.step();
  // True only when a row with that username existed; an unknown name changes nothing and yields
  // false.
  return sqlite3_changes(db_) == 1;
}

MemberStore::Member MemberStore::upsertOAuth(const std::string& openid, const std::string& nickname,
                                             const std::string& headimgurl) {
  {
    std::lock_guard lock(mutex_);
    // A known openid keeps its id and only refreshes the nickname and picture.
    Statement s(db_,
                "INSERT INTO members (openid, nickname, headimgurl) VALUES (?, ?, ?)"
                " ON CONFLICT(openid) DO UPDATE SET nickname = excluded.nickname,"
                " headimgurl = excluded.headimgurl");
    s.bind(1, openid).bind(2, nickname).bind(3, headimgurl);
    s.step();
  }
  // The row is re-read after the lock is dropped, since memberWhere locks for itself.
  auto member = memberWhere("openid = ?", openid);
  if (!member) throw std::runtime_error("member store: OAuth member vanished");
  return *member;
}

std::string MemberStore::openSession(std::int64_t memberId) {
  // The caller keeps this 32-hex-character id, while the table holds only its digest.
  std::string sessionId = crypto::hexLower(crypto::randomBytes(16));
  std::lock_guard lock(mutex_);
  Statement s(db_, "INSERT INTO sessions (digest, member_id) VALUES (?, ?)");
  s.bind(1, sessionDigest(sessionId)).bind(2, memberId);
  s.step();
  return sessionId;
}

std::optional<MemberStore::Member> MemberStore::memberForSession(const std::string& sessionId) const {
  if (sessionId.empty()) return std::nullopt;
  // An unknown digest makes the subquery NULL, and `id = NULL` matches no row.
  return memberWhere("id = (SELECT member_id FROM sessions WHERE digest = ?)",
                     sessionDigest(sessionId));
}

bool MemberStore::closeSession(const std::string& sessionId) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "DELETE FROM sessions WHERE digest = ?");
  s.bind(1, sessionDigest(sessionId));
  s.step();
  return sqlite3_changes(db_) > 0;
}

int MemberStore::openSessionCount() const {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT count(*) FROM sessions");
  // count(*) always returns exactly one row, so the result of step needs no check.
  s.step();
  return static_cast<int>(s.integer(0));
}

void MemberStore::addDeviceToken(const std::string& appid, const std::string& uuid) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "INSERT INTO device_tokens (appid, uuid) VALUES (?, ?)");
  s.bind(1, appid).bind(2, uuid);
  s.step();
}

std::vector<MemberStore::DeviceToken> MemberStore::deviceTokens() const {
  std::lock_guard lock(mutex_);
  // Ordering by the autoincrement id returns tokens in the order they were received.
  Statement s(db_, "SELECT coalesce(appid,''), coalesce(uuid,'') FROM device_tokens ORDER BY id");
  std::vector<DeviceToken> tokens;
  while (s.step()) tokens.push_back({s.text(0), s.text(1)});
  return tokens;
}

}  // namespace demo
