// The eight member routes over the demo's own member table.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "demo/DemoTestFixture.h"

namespace demotest {
namespace {

using MemberRoutesTest = DemoBackendTest;

// A valid registration: 11-digit name, 8-character password, question 3 and a non-empty answer;
// tests copy it and change single fields.
const Fields kNewMember{{"username", "13912345678"}, {"password", "secret12"},
                        {"question_id", "3"}, {"answer", "王芳"}};

// A missing flag defaults to 0, so it counts as failure.
bool succeeded(const nlohmann::json& answer) { return answer.value("flag", 0) == 1; }

// Returns the member page for a session, or an empty string if the request failed, so later find
// checks fail instead of dereferencing nothing.
std::string memberShownOn(DemoBackendTest& t, const std::string& sessionId) {
  auto res = t.get("index.php?m=content&c=index&a=member&appid=1001&session_id=" + sessionId);
  return res ? res->body : std::string();
}

// Full lifecycle: after login the member page shows the name, a password change makes the old
// password fail, and after logout the same session shows "游客" instead.
TEST_F(MemberRoutesTest, RegisterLoginChangePasswordLogOut) {
  auto reg = member("register", kNewMember);
  ASSERT_TRUE(succeeded(reg)) << reg;
  EXPECT_TRUE(reg["msg"].is_string());

  auto login = member("login", {{"username", "13912345678"}, {"password", "secret12"}});
  ASSERT_TRUE(succeeded(login)) << login;
  // On success login's msg is an object with session_id and username, while register's msg is a
  // string.
  ASSERT_TRUE(login["msg"].is_object());
  std::string session = login["msg"]["session_id"];
  EXPECT_GE(session.size(), 32u);
  EXPECT_EQ(login["msg"]["username"], "13912345678");
  EXPECT_NE(memberShownOn(*this, session).find("13912345678"), std::string::npos);

  auto change = member("modpassword",
                       {{"username", "13912345678"}, {"password", "secret12"}, {"npassword", "fresh456"}});
  ASSERT_TRUE(succeeded(change)) << change;
  EXPECT_FALSE(succeeded(member("login", {{"username", "13912345678"}, {"password", "secret12"}})));
  EXPECT_TRUE(succeeded(member("login", {{"username", "13912345678"}, {"password", "fresh456"}})));

  auto out = post("index.php?m=member&c=data_index&a=logout&appid=1001", {{"session_id", session}});
  ASSERT_TRUE(succeeded(out)) << out;
  EXPECT_EQ(memberShownOn(*this, session).find("13912345678"), std::string::npos);
  EXPECT_NE(memberShownOn(*this, session).find("游客"), std::string::npos);
}

TEST_F(MemberRoutesTest, SeededDemoMemberCanLogIn) {
  // The seeded member 13800000000 with password demo123 must exist in fresh data.
  auto login = member("login", {{"username", "13800000000"}, {"password", "demo123"}});
  ASSERT_TRUE(succeeded(login)) << login;
  EXPECT_TRUE(login["msg"].contains("session_id"));
}

TEST_F(MemberRoutesTest, SessionsAreDistinctPerLogin) {
  auto a = member("login", {{"username", "13800000000"}, {"password", "demo123"}});
  auto b = member("login", {{"username", "13800000000"}, {"password", "demo123"}});
  // Two logins of the same member must never share a session id.
  EXPECT_NE(a["msg"]["session_id"], b["msg"]["session_id"]);
}

TEST_F(MemberRoutesTest, RegistrationRefusals) {
  // Registers kNewMember first, so the "name taken" case below meets an existing name.
  ASSERT_TRUE(succeeded(member("register", kNewMember)));
  struct Case {
    const char* what;
    const char* field;
    std::string value;
  };
  // A name of 10 or 12 digits, a password of 5 or 21 characters, question 11 or a non-number, and
  // an empty answer must each be refused, as must a taken name.
  const Case cases[] = {
      {"name of 10 digits", "username", "1391234567"},
      {"name of 12 digits", "username", "139123456789"},
      {"password of 5", "password", "abcde"},
      {"password of 21", "password", std::string(21, 'a')},
      {"question beyond 10", "question_id", "11"},
      {"question not a number", "question_id", "x"},
      {"empty answer", "answer", ""},
      {"name taken", "username", "13912345678"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fields form = kNewMember;
    // Cases that do not test the name use 13700000001, so only the changed field can cause the
    // refusal; name cases keep their own value.
    if (std::string(c.field) != "username") form["username"] = "13700000001";
    form[c.field] = c.value;
    auto answer = member("register", form);
    EXPECT_EQ(answer["flag"], 0);
    EXPECT_FALSE(answer["msg"].get<std::string>().empty());
  }
  // Lengths count UTF-16 units, as the client does: six Chinese characters are a valid password.
  Fields chinese = kNewMember;
  chinese["username"] = "13700000002";
  // Six characters are 6 UTF-16 units (and 18 UTF-8 bytes).
  chinese["password"] = "六个汉字密码";
  EXPECT_TRUE(succeeded(member("register", chinese)));
}

TEST_F(MemberRoutesTest, LoginRefusals) {
  // A wrong password, an unknown name and a missing password all give flag 0.
  EXPECT_EQ(member("login", {{"username", "13800000000"}, {"password", "wrong12"}})["flag"], 0);
  EXPECT_EQ(member("login", {{"username", "13899999999"}, {"password", "demo123"}})["flag"], 0);
  EXPECT_EQ(member("login", {{"username", "13800000000"}})["flag"], 0);
}

TEST_F(MemberRoutesTest, ChangePasswordNeedsTheOldPasswordAndAValidNewOne) {
  EXPECT_EQ(member("modpassword", {{"username", "13800000000"}, {"password", "wrong12"},
                                   {"npassword", "fresh456"}})["flag"], 0);
  EXPECT_EQ(member("modpassword", {{"username", "13800000000"}, {"password", "demo123"},
                                   {"npassword", "abc"}})["flag"], 0);
  // Logging in with the old password proves that neither refused change took effect.
  EXPECT_TRUE(succeeded(member("login", {{"username", "13800000000"}, {"password", "demo123"}})));
}

TEST_F(MemberRoutesTest, LogOutWithoutSessionIsRefusedAndUnknownSessionEndsQuietly) {
  auto none = post("index.php?m=member&c=data_index&a=logout&appid=1001");
  EXPECT_EQ(none["flag"], 0);
  // A session id that matches nothing still counts as logged out, with flag 1.
  auto unknown = post("index.php?m=member&c=data_index&a=logout&appid=1001", {{"session_id", "gone"}});
  EXPECT_EQ(unknown["flag"], 1);
}

// The member is found again by openid: a second login with a new nickname keeps the userid, gets a
// new session and shows the new nickname; without openid it is refused.
TEST_F(MemberRoutesTest, OAuthLoginFindsTheSameMemberAgain) {
  Fields form{{"nickname", "微信用户"}, {"openid", "oDEMO123"}, {"headimgurl", "http://img/1.png"},
              {"times", "2015-06-01 08:05:09"}};
  auto first = member("OAuth", form);
  ASSERT_TRUE(succeeded(first)) << first;
  form["nickname"] = "改名了";
  auto second = member("OAuth", form);
  ASSERT_TRUE(succeeded(second));
  EXPECT_EQ(first["msg"]["userid"], second["msg"]["userid"]);
  EXPECT_NE(first["msg"]["session_id"], second["msg"]["session_id"]);
  EXPECT_EQ(second["msg"]["nickname"], "改名了");
  EXPECT_NE(memberShownOn(*this, second["msg"]["session_id"]).find("改名了"), std::string::npos);

  form.erase("openid");
  EXPECT_EQ(member("OAuth", form)["flag"], 0);
}

TEST_F(MemberRoutesTest, RecoveryNameCheckQuestionAndReset) {
  auto name = member("isusername", {{"username", "13800000000"}});
  ASSERT_TRUE(succeeded(name)) << name;
  EXPECT_EQ(name["msg"]["username"], "13800000000");
  EXPECT_EQ(name["msg"]["question_id"], "0");  // a text, as the recovery screens expect
  EXPECT_EQ(name["msg"].size(), 2u);          // nothing of the stored hashes
  EXPECT_EQ(member("isusername", {{"username", "13899999999"}})["flag"], 0);

  // Both the member's stored question id and its answer must match: the right answer to another
  // question is refused too.
  EXPECT_EQ(member("ispwdquestion",
                   {{"username", "13800000000"}, {"question_id", "0"}, {"answer", "上海"}})["flag"], 0);
  EXPECT_EQ(member("ispwdquestion",
                   {{"username", "13800000000"}, {"question_id", "1"}, {"answer", "北京"}})["flag"], 0);
  ASSERT_TRUE(succeeded(member("ispwdquestion",
                               {{"username", "13800000000"}, {"question_id", "0"}, {"answer", "北京"}})));

  auto reset = member("resetpassword", {{"username", "13800000000"}, {"password", "newpass1"}});
  ASSERT_TRUE(succeeded(reset)) << reset;
  EXPECT_TRUE(succeeded(member("login", {{"username", "13800000000"}, {"password", "newpass1"}})));
}

TEST_F(MemberRoutesTest, ResetNeedsAFreshCorrectAnswerAndWorksOnce) {
  const Fields reset{{"username", "13800000000"}, {"password", "newpass1"}};
  const Fields answer{{"username", "13800000000"}, {"question_id", "0"}, {"answer", "北京"}};
  // Without an answer first, anyone could take over the account by name alone.
  EXPECT_EQ(member("resetpassword", reset)["flag"], 0);

  ASSERT_TRUE(succeeded(member("ispwdquestion", answer)));
  EXPECT_TRUE(succeeded(member("resetpassword", reset)));
  EXPECT_EQ(member("resetpassword", {{"username", "13800000000"}, {"password", "again123"}})["flag"], 0);

  ASSERT_TRUE(succeeded(member("ispwdquestion", answer)));
  // Moves the server clock one second past the grant, so a correct answer no longer allows a
  // reset.
  serverClock->advance(base::Seconds(demo::DemoBackend::kResetGrantSeconds + 1));
  EXPECT_EQ(member("resetpassword", {{"username", "13800000000"}, {"password", "again123"}})["flag"], 0);
  // newpass1 still logs in, so the expired reset changed nothing.
  EXPECT_TRUE(succeeded(member("login", reset)));
}

// Reads the database file read-only after the backend stops and joins every column of members and
// sessions; the name must be there in clear, but no password, answer or session id.
TEST_F(MemberRoutesTest, NoSecretIsStoredInTheClear) {
  ASSERT_TRUE(succeeded(member("register", kNewMember)));
  auto login = member("login", {{"username", "13912345678"}, {"password", "secret12"}});
  std::string session = login["msg"]["session_id"];
  backend->stop();

  std::string dump;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((data->path() / "demo-members.sqlite").c_str(), &db,
                            SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  for (const char* table : {"members", "sessions"}) {
    std::string sql = std::string("SELECT * FROM ") + table;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* out, int n, char** values, char**) {
          for (int i = 0; i < n; ++i) *static_cast<std::string*>(out) += values[i] ? values[i] : "";
          return 0;
        },
        &dump, nullptr);
  }
  sqlite3_close(db);
  EXPECT_NE(dump.find("13912345678"), std::string::npos);
  for (const std::string& secret : std::vector<std::string>{"secret12", "王芳", "demo123", "北京", session}) {
    EXPECT_EQ(dump.find(secret), std::string::npos) << secret;
  }
}

TEST_F(MemberRoutesTest, MembersAndSessionsOutliveARestart) {
  ASSERT_TRUE(succeeded(member("register", kNewMember)));
  auto login = member("login", {{"username", "13912345678"}, {"password", "secret12"}});
  std::string session = login["msg"]["session_id"];
  // After the restart, both the registered member and its earlier session must still be found.
  startBackend();
  EXPECT_TRUE(succeeded(member("login", {{"username", "13912345678"}, {"password", "secret12"}})));
  EXPECT_NE(memberShownOn(*this, session).find("13912345678"), std::string::npos);
}

TEST_F(MemberRoutesTest, HostileInputIsOnlyData) {
  // SQL text in every field is stored and compared as plain text.
  Fields form = kNewMember;
  form["username"] = "1'OR'1'='1'";  // 11 units
  form["answer"] = "'); DROP TABLE members; --";
  ASSERT_TRUE(succeeded(member("register", form)));
  // The password tautology must not log in, and the seeded login afterwards shows that the stored
  // DROP text left the members table intact.
  EXPECT_EQ(member("login", {{"username", "1'OR'1'='1'"}, {"password", "x' OR 'x'='x"}})["flag"], 0);
  EXPECT_TRUE(succeeded(member("login", {{"username", "13800000000"}, {"password", "demo123"}})));
}

TEST_F(MemberRoutesTest, DeviceTokenIsRecorded) {
  // The UUID is recorded together with the appid of the route.
  auto answer = post("index.php?c=data_app&a=devicebook&appid=1001", {{"UUID", "0a1b2c3d4e5f"}});
  EXPECT_EQ(answer["flag"], 1);
  auto tokens = backend->deviceTokens();
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].uuid, "0a1b2c3d4e5f");
  EXPECT_EQ(tokens[0].appid, "1001");

  // Without UUID the request is refused and no token is added.
  EXPECT_EQ(post("index.php?c=data_app&a=devicebook&appid=1001")["flag"], 0);
  EXPECT_EQ(backend->deviceTokens().size(), 1u);
}

TEST_F(MemberRoutesTest, UnknownMemberActionIsRefused) {
  // An unknown action name is refused with flag 0.
  EXPECT_EQ(member("deleteeverything", {})["flag"], 0);
}

}  // namespace
}  // namespace demotest
