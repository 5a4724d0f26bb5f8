#pragma once
// The demo backend's members, sessions and device tokens in one SQLite database. Passwords
// and security answers are kept only as salted PBKDF2 hashes, sessions only as SHA-256
// digests of their ids. Safe to use from several server threads.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace demo {

class MemberStore {
 public:
  struct Member {
    std::int64_t id = 0;
    std::string username;    // empty for members that came through OAuth
    std::string questionId;  // "0".."10"; empty for OAuth members
    std::string nickname;
    std::string openid;
    std::string headimgurl;
  };
  struct DeviceToken {
    std::string appid;
    std::string uuid;
  };

  // Opens (creating when needed) the database at `path`; ":memory:" keeps it in memory.
  // Throws std::runtime_error when the file cannot be opened.
  explicit MemberStore(const std::string& path, int hashIterations = 20000);
  ~MemberStore();
  MemberStore(const MemberStore&) = delete;
  MemberStore& operator=(const MemberStore&) = delete;

  // False when the name is taken.
  bool addMember(const std::string& username, const std::string& password,
                 const std::string& questionId, const std::string& answer);
  std::optional<Member> findByName(const std::string& username) const;
  // The member when the password is right; nullopt otherwise (also for unknown names).
  std::optional<Member> checkPassword(const std::string& username, const std::string& password) const;
  bool checkAnswer(const std::string& username, const std::string& questionId,
                   const std::string& answer) const;
  bool setPassword(const std::string& username, const std::string& password);
  // The member of this open id, created on first sight; nickname and head image follow the
  // latest login.
  Member upsertOAuth(const std::string& openid, const std::string& nickname,
                     const std::string& headimgurl);

  // A new random session id for the member.
  std::string openSession(std::int64_t memberId);
  std::optional<Member> memberForSession(const std::string& sessionId) const;
  // True when the session existed.
  bool closeSession(const std::string& sessionId);
  int openSessionCount() const;

  void addDeviceToken(const std::string& appid, const std::string& uuid);
  std::vector<DeviceToken> deviceTokens() const;

 private:
  struct Hash {
    std::string salt;
    std::string digest;
    int iterations = 0;
  };
  Hash hash(const std::string& secret) const;
  bool verify(const std::string& secret, const std::string& salt, const std::string& digest,
              int iterations) const;
  void exec(const char* sql);
  std::optional<Member> memberWhere(const char* sql, const std::string& value) const;

  mutable std::mutex mutex_;
  sqlite3* db_ = nullptr;
  int iterations_;
};

}  // namespace demo
