/*
 * Tests the member, portal-description, page-bar and device-token requests of the app HTTP layer
 * against one shared demo backend or against local test servers made per test. Each test points
 * the shared config's host URL at a server and resets the shared manager. It then issues a request
 * with a completion block and spins the loop with runUntil until the block has fired. Assertions
 * check the recorded request (path, query, form keys), the response or error handed to the block,
 * the session left in the shared UserController and, in some tests, the captured log text.
 */
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <httplib.h>
#include <gtest/gtest.h>

#include "demo/src/DemoBackend.h"
#include "support/DemoBackends.h"
#include "foundation/AppHTTPManager.h"
#include "foundation/AppHTTPManagerRequests.h"
#include "foundation/Config.h"
#include "foundation/UserController.h"
#include "platform/base/Log.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

namespace {

using foundation::AppHTTPManager;
using foundation::AppHTTPManagerBase;
using foundation::AppHTTPManagerUser;
using foundation::Config;
using foundation::ResponseModel;
using foundation::UserController;
using foundation::UserModel;
using nlohmann::json;

// Credentials the demo backend accepts; tests that log in against it rely on this pair succeeding,
// and the refused-login test reuses the name with a wrong password.
constexpr const char* kSeedName = "13800000000";
constexpr const char* kSeedPassword = "demo123";
// Fake servers answer with this type because a 200 answer typed application/json is turned into an
// error by the frame, as AnswersRefusedByTheFrameArriveAsErrors shows.
constexpr const char* kHtml = "text/html; charset=utf-8";

// What a response block received; done separates a block that ran with neither response nor error
// from one that never ran, which EmptyOrNonObjectMemberAnswersGiveNeither depends on.
struct Outcome {
  bool done = false;
  std::shared_ptr<ResponseModel> response;
  std::optional<net::Error> error;
};

// Builds a user model carrying only a session id, used to preset the shared controller so a test
// can see whether a request replaced or kept it.
std::shared_ptr<UserModel> member(const std::string& sessionId) {
  auto model = std::make_shared<UserModel>();
  model->setSessionId(sessionId);
  return model;
}

// Returns an empty string when no user model is set, so comparing with "" means no member is held.
std::string sessionText() {
  const auto& model = UserController::sharedUserController().userModel();
  return model ? model->sessionId().description() : std::string();
}

class BackendRequestsTest : public testsupport::PortalTest {
 protected:
  // One backend for the suite keeps it quick.
  static void SetUpTestSuite() { backend = testsupport::startDemoBackend(); }
  // Resetting the pointer stops the suite's backend once all tests have run.
  static void TearDownTestSuite() { backend.reset(); }

  // Order matters: recorded requests are cleared so lastPost sees only this test's traffic, and
  // the config is reloaded before pointAt so the reload cannot overwrite the host just set.
  void SetUp() override {
    PortalTest::SetUp();
    backend->clearRequests();
    Config::reloadShared();  // appid "1001" of the demo portal
    pointAt(backend->rootURL());
    UserController::sharedUserController().setUserModel(nullptr);
  }
  // Tests may point the host at servers that die with the test, so the manager is reset and the
  // config reloaded before the next test starts.
  void TearDown() override {
    PortalTest::TearDown();
    UserController::sharedUserController().setUserModel(nullptr);
    AppHTTPManager::resetSharedManager();
    Config::reloadShared();
  }

  // The shared manager is reset after the host changes, so later requests go through a manager
  // created after the change.
  void pointAt(const std::string& root) {
    Config::sharedConfig().setHostURL(root);
    AppHTTPManager::resetSharedManager();
  }
  // A port the test server reports as unused, so connecting fails with a transport error, as
  // NetworkFailureDuringLoginLeavesTheSession expects.
  static std::string closedRoot() {
    return "http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::unusedPort()) + "/";
  }

  // The block holds outcome by reference, so the Outcome must stay alive until the block runs; run
  // keeps it on its stack until done is set.
  AppHTTPManagerUser::ResponseBlock capture(Outcome& outcome) {
    return [&outcome](const std::shared_ptr<ResponseModel>& response, const std::optional<net::Error>& error) {
      outcome.done = true;
      outcome.response = response;
      outcome.error = error;
    };
  }
  // A block that never fires is reported through EXPECT_TRUE, and the outcome, with done still
  // false, is returned anyway so later asserts fail rather than hang.
  Outcome run(const std::function<void(AppHTTPManagerUser::ResponseBlock)>& call) {
    Outcome outcome;
    call(capture(outcome));
    EXPECT_TRUE(runUntil([&] { return outcome.done; }));
    return outcome;
  }
  Outcome login(const std::string& name, const std::string& pwd) {
    return run([&](auto block) { AppHTTPManagerUser::requestUserLoginWithName(name, pwd, block); });
  }
  // The portal description request that is expected to fail: its error.
  std::optional<net::Error> failedAppBaseInfo() {
    std::optional<net::Error> error;
    bool done = false;
    AppHTTPManagerBase::requestAppBaseInfo([&](const auto& model, const auto& e) {
      EXPECT_FALSE(model);
      error = e;
      done = true;
    });
    EXPECT_TRUE(runUntil([&] { return done; }));
    return error;
  }

  // Scans newest to oldest, so it returns the latest POST even if later non-POST requests were
  // recorded; it gives nullopt when no POST was recorded since clearRequests.
  std::optional<demo::DemoBackend::RecordedRequest> lastPost() const {
    auto all = backend->requests();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (it->method == "POST") return *it;
    return std::nullopt;
  }

  // One backend shared by every test of the suite; its definition follows the class.
  static std::unique_ptr<demo::DemoBackend> backend;
};

std::unique_ptr<demo::DemoBackend> BackendRequestsTest::backend;

// Every member operation: its route, its own body keys, and the public parameters beside them.
TEST_F(BackendRequestsTest, MemberOperationsSendTheirRoutesAndBodyKeys) {
  // body holds only the operation's own form fields; hasAppId is false just for logout, whose form
  // carries no app_id.
  struct Case {
    std::string action;
    std::function<void(AppHTTPManagerUser::ResponseBlock)> call;
    std::map<std::string, std::string> body;
    bool hasAppId = true;
  };
  const std::vector<Case> cases = {
      {"register",
       [](auto b) { AppHTTPManagerUser::requestUserRegisterWithName("13900000001", "secret1", "3", "猫", b); },
       {{"username", "13900000001"}, {"password", "secret1"}, {"question_id", "3"}, {"answer", "猫"}}},
      {"login", [](auto b) { AppHTTPManagerUser::requestUserLoginWithName("13900000001", "secret1", b); },
       {{"username", "13900000001"}, {"password", "secret1"}}},
      {"OAuth",
       [](auto b) {
         AppHTTPManagerUser::requestUserOAuthLoginWithNickname("小明", "open-1", "http://img.example/a.png", b);
       },
       {{"nickname", "小明"}, {"openid", "open-1"}, {"headimgurl", "http://img.example/a.png"}}},
      {"modpassword",
       [](auto b) { AppHTTPManagerUser::requestUserModifyWithAccount("13900000001", "secret1", "newpass1", b); },
       {{"username", "13900000001"}, {"password", "secret1"}, {"npassword", "newpass1"}}},
      {"logout", [](auto b) { AppHTTPManagerUser::requestUserLogioutWithSession("sess-x", b); },
       {{"session_id", "sess-x"}},
       false},
      {"isusername", [](auto b) { AppHTTPManagerUser::requestUserVerifiedWithUserName("13900000001", b); },
       {{"username", "13900000001"}}},
      {"ispwdquestion",
       [](auto b) { AppHTTPManagerUser::requestUserQuestionWithUserName("13900000001", "3", "猫", b); },
       {{"username", "13900000001"}, {"question_id", "3"}, {"answer", "猫"}}},
      {"resetpassword",
       [](auto b) { AppHTTPManagerUser::requestResetPasswordWithUserName("13900000001", "reset12", b); },
       {{"username", "13900000001"}, {"password", "reset12"}}},
  };
  // Parameters expected in every member form; the set equality below makes any extra or missing
  // key fail.
  const std::set<std::string> publicKeys = {"os", "appid", "ver", "IP", "phonetype", "times", "keycode"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    // Cleared per case so lastPost reads this case's POST and not the previous one's.
    backend->clearRequests();
    Outcome outcome = run(c.call);
    // The streamed message is evaluated only when the assertion fails, so error is dereferenced
    // only when it holds a value.
    ASSERT_FALSE(outcome.error) << outcome.error->description();
    ASSERT_TRUE(outcome.response);
    auto request = lastPost();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path, "/index.php");
    // Module, controller and action route the call; appid 1001 comes from the config reloaded in
    // SetUp.
    EXPECT_EQ(request->query, (std::map<std::string, std::string>{
                                  {"m", "member"}, {"c", "data_index"}, {"a", c.action}, {"appid", "1001"}}));
    std::set<std::string> expectedKeys = publicKeys;
    for (const auto& [key, value] : c.body) {
      expectedKeys.insert(key);
      // count() guards the lookup so a missing field reports "<missing>" instead of at() throwing.
      EXPECT_EQ(request->form.count(key) ? request->form.at(key) : "<missing>", value) << key;
    }
    if (c.hasAppId) {
      expectedKeys.insert("app_id");
      EXPECT_EQ(request->form["app_id"], "1001");
    }
    std::set<std::string> sentKeys;
    for (const auto& [key, value] : request->form) sentKeys.insert(key);
    EXPECT_EQ(sentKeys, expectedKeys);
    // regex_match must cover the whole value, so times has to be exactly date, space, time, e.g.
    // 2024-01-02 03:04:05 matches.
    EXPECT_TRUE(std::regex_match(request->form["times"], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
  }
}

// Counts raw "times=" occurrences in the body, so a timestamp appended twice is caught; success
// also stores the session_id from msg.
TEST_F(BackendRequestsTest, OAuthBodyCarriesOneTimeStamp) {
  testsupport::TestHttpServer server;
  server.reply("POST", "/index.php", 200, kHtml, R"({"flag":1,"msg":{"session_id":"oauth-s"}})");
  pointAt(server.url("/"));
  Outcome outcome = run([](auto b) { AppHTTPManagerUser::requestUserOAuthLoginWithNickname("n", "o", "h", b); });
  ASSERT_TRUE(outcome.response);
  auto request = server.lastRequest();
  ASSERT_TRUE(request);
  std::size_t count = 0;
  // Each hit advances the search start past it, so the loop counts every occurrence and ends at
  // npos.
  for (std::size_t at = 0; (at = request->body.find("times=", at)) != std::string::npos; ++at) ++count;
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(sessionText(), "oauth-s");
}

// isLogin is read inside the block, so this proves the member is stored before the caller's block
// runs.
TEST_F(BackendRequestsTest, LoginSetsTheSessionBeforeTheCallerRuns) {
  bool loggedInInBlock = false;
  Outcome outcome;
  AppHTTPManagerUser::requestUserLoginWithName(kSeedName, kSeedPassword,
                                               [&](const auto& response, const auto& error) {
                                                 loggedInInBlock = UserController::isLogin();
                                                 // Forwards to capture so outcome is filled the same
                                                 // way run would fill it.
                                                 capture(outcome)(response, error);
                                               });
  ASSERT_TRUE(runUntil([&] { return outcome.done; }));
  ASSERT_TRUE(outcome.response);
  EXPECT_TRUE(outcome.response->isSuccess());
  EXPECT_TRUE(loggedInInBlock);
  ASSERT_TRUE(outcome.response->msg().raw().is_object());
  // The stored session must equal the session_id inside the msg object of the answer.
  EXPECT_EQ(sessionText(), outcome.response->msg().raw()["session_id"].get<std::string>());
  EXPECT_FALSE(sessionText().empty());
}

TEST_F(BackendRequestsTest, SecondLoginReplacesTheMember) {
  // A preset member shows a later successful login replacing it rather than keeping it.
  UserController::sharedUserController().setUserModel(member("old-session"));
  ASSERT_TRUE(login(kSeedName, kSeedPassword).response);
  EXPECT_TRUE(UserController::isLogin());
  EXPECT_NE(sessionText(), "old-session");
}

TEST_F(BackendRequestsTest, RefusedLoginKeepsTheSessionAndShowsTheMessage) {
  // A refusal is a response without error, and the preset session S0 is left as it was.
  UserController::sharedUserController().setUserModel(member("S0"));
  Outcome outcome = login(kSeedName, "wrong-password");
  ASSERT_TRUE(outcome.response);
  EXPECT_FALSE(outcome.error);
  EXPECT_FALSE(outcome.response->isSuccess());
  EXPECT_EQ(outcome.response->msg().textOr(""), "用户名或密码错误");
  EXPECT_EQ(sessionText(), "S0");
}

// A success whose msg is text, not an object, carries no session id; the preset S0 member is still
// replaced, so isLogin reports false afterwards.
TEST_F(BackendRequestsTest, SuccessfulLoginWithTextMessageLeavesTheSessionEmpty) {
  testsupport::TestHttpServer server;
  server.reply("POST", "/index.php", 200, kHtml, R"({"flag":1,"msg":"欢迎"})");
  pointAt(server.url("/"));
  UserController::sharedUserController().setUserModel(member("S0"));
  Outcome outcome = login("u", "p");
  ASSERT_TRUE(outcome.response);
  EXPECT_TRUE(outcome.response->isSuccess());
  EXPECT_FALSE(UserController::isLogin());
}

TEST_F(BackendRequestsTest, LogoutClearsTheSessionOnSuccessOnly) {
  ASSERT_TRUE(login(kSeedName, kSeedPassword).response);
  const std::string session = sessionText();
  const int openSessions = backend->members().openSessionCount();

  // A network failure leaves the member logged in.
  const std::string root = backend->rootURL();
  pointAt(closedRoot());
  Outcome failed = run([&](auto b) { AppHTTPManagerUser::requestUserLogioutWithSession(session, b); });
  EXPECT_TRUE(failed.error);
  EXPECT_FALSE(failed.response);
  EXPECT_EQ(sessionText(), session);

  pointAt(root);
  Outcome done = run([&](auto b) { AppHTTPManagerUser::requestUserLogioutWithSession(session, b); });
  ASSERT_TRUE(done.response);
  EXPECT_TRUE(done.response->isSuccess());
  EXPECT_FALSE(UserController::isLogin());
  // The backend must close exactly one session, the one logged out.
  EXPECT_EQ(backend->members().openSessionCount(), openSessions - 1);
}

TEST_F(BackendRequestsTest, NetworkFailureDuringLoginLeavesTheSession) {
  UserController::sharedUserController().setUserModel(member("S0"));
  pointAt(closedRoot());
  Outcome outcome = login(kSeedName, kSeedPassword);
  ASSERT_TRUE(outcome.error);
  // A refused connection comes back in the transport domain, with no response and the session S0
  // untouched.
  EXPECT_EQ(outcome.error->domain, net::kTransportErrorDomain);
  EXPECT_FALSE(outcome.response);
  EXPECT_EQ(sessionText(), "S0");
}

// Validation refusals from the backend reach the caller as unsuccessful responses, not as errors.
TEST_F(BackendRequestsTest, RefusalEnvelopesArriveAsResults) {
  Outcome shortName =
      run([](auto b) { AppHTTPManagerUser::requestUserRegisterWithName("123", "secret1", "0", "a", b); });
  ASSERT_TRUE(shortName.response);
  EXPECT_FALSE(shortName.error);
  EXPECT_FALSE(shortName.response->isSuccess());
  EXPECT_EQ(shortName.response->msg().textOr(""), "用户名必须为11位");

  Outcome unknown = run([](auto b) { AppHTTPManagerUser::requestUserVerifiedWithUserName("13999999999", b); });
  ASSERT_TRUE(unknown.response);
  EXPECT_FALSE(unknown.response->isSuccess());
  EXPECT_EQ(unknown.response->msg().textOr(""), "用户名不存在");
}

// Steps must run in this order: the verify call returns the stored question_id "5", the wrong
// answer is refused, the right one accepted, then the reset makes only the new password work.
TEST_F(BackendRequestsTest, RegisterThenRecoverThePasswordThenLogIn) {
  const std::string name = "13900000002";
  Outcome registered =
      run([&](auto b) { AppHTTPManagerUser::requestUserRegisterWithName(name, "first-1", "5", "蓝色", b); });
  ASSERT_TRUE(registered.response);
  ASSERT_TRUE(registered.response->isSuccess());

  Outcome account = run([&](auto b) { AppHTTPManagerUser::requestUserVerifiedWithUserName(name, b); });
  ASSERT_TRUE(account.response);
  ASSERT_TRUE(account.response->isSuccess());
  EXPECT_EQ(account.response->msg().raw().value("username", ""), name);
  EXPECT_EQ(account.response->msg().raw().value("question_id", ""), "5");

  Outcome wrong = run([&](auto b) { AppHTTPManagerUser::requestUserQuestionWithUserName(name, "5", "红色", b); });
  ASSERT_TRUE(wrong.response);
  EXPECT_FALSE(wrong.response->isSuccess());
  Outcome answer = run([&](auto b) { AppHTTPManagerUser::requestUserQuestionWithUserName(name, "5", "蓝色", b); });
  ASSERT_TRUE(answer.response);
  ASSERT_TRUE(answer.response->isSuccess());

  Outcome reset = run([&](auto b) { AppHTTPManagerUser::requestResetPasswordWithUserName(name, "fresh99", b); });
  ASSERT_TRUE(reset.response);
  ASSERT_TRUE(reset.response->isSuccess());

  // SetUp cleared the member, so after the refused login isLogin is still false.
  EXPECT_FALSE(login(name, "first-1").response->isSuccess());
  EXPECT_FALSE(UserController::isLogin());
  EXPECT_TRUE(login(name, "fresh99").response->isSuccess());
  EXPECT_TRUE(UserController::isLogin());
}

// An answer that is empty or not a JSON object gives the caller neither result nor error,
// and never touches the session.
TEST_F(BackendRequestsTest, EmptyOrNonObjectMemberAnswersGiveNeither) {
  testsupport::TestHttpServer server;
  pointAt(server.url("/"));
  UserController::sharedUserController().setUserModel(member("S0"));
  // Covers an empty body, whitespace, an array, a string, a number and null.
  for (const char* body : {"", " ", "[1,2]", "\"ok\"", "1", "null"}) {
    SCOPED_TRACE(std::string("body: ") + body);
    server.reply("POST", "/index.php", 200, kHtml, body);
    Outcome outcome = login(kSeedName, kSeedPassword);
    EXPECT_FALSE(outcome.response);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(sessionText(), "S0");
  }
}

TEST_F(BackendRequestsTest, AnswersRefusedByTheFrameArriveAsErrors) {
  testsupport::TestHttpServer server;
  pointAt(server.url("/"));
  // A JSON content type, a body that is not JSON and a 500 status each become an error with no
  // response.
  const std::vector<std::tuple<int, std::string, std::string>> cases = {
      {200, "application/json", R"({"flag":1,"msg":"ok"})"},
      {200, kHtml, "{not json"},
      {500, kHtml, R"({"flag":1,"msg":"ok"})"},
  };
  for (const auto& [status, type, body] : cases) {
    SCOPED_TRACE(type + " " + std::to_string(status));
    server.reply("POST", "/index.php", status, type, body);
    Outcome outcome =
        run([](auto b) { AppHTTPManagerUser::requestUserRegisterWithName("13900000001", "secret1", "0", "a", b); });
    EXPECT_TRUE(outcome.error);
    EXPECT_FALSE(outcome.response);
  }
}

// A 307 or 308 would re-send the form, public parameters and key code included, to wherever
// it points; the request fails instead.
TEST_F(BackendRequestsTest, AFramedRequestRedirectedToAnotherHostSendsNothingThere) {
  testsupport::TestHttpServer server;
  testsupport::TestHttpServer other;
  pointAt(server.url("/"));
  // If the redirect were followed, this answer would store STOLEN as the session; the checks after
  // the loop require no request reached other and no session was set.
  other.reply("POST", "/index.php", 200, kHtml, R"({"flag":1,"msg":{"session_id":"STOLEN"}})");
  for (int status : {307, 308}) {
    SCOPED_TRACE(status);
    server.reply("POST", "/index.php", status, kHtml, "moved", {{"Location", other.url("/index.php")}});
    Outcome outcome = login(kSeedName, kSeedPassword);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, net::kErrorRedirectRefused);
    EXPECT_FALSE(outcome.response);
  }
  EXPECT_EQ(other.requestCount(), 0u);
  EXPECT_EQ(sessionText(), "");
}

// A redirect naming two Locations, a foreign one among them, sends the form nowhere: not the
// log-in with its password, not the portal description's request.
TEST_F(BackendRequestsTest, AnAnswerWithTwoLocationsSendsTheFormNowhere) {
  testsupport::TestHttpServer server;
  testsupport::TestHttpServer other;
  pointAt(server.url("/"));
  const std::string envelope = R"({"flag":1,"msg":{"session_id":"STOLEN"}})";
  other.reply("POST", "/index.php", 200, kHtml, envelope);
  server.reply("POST", "/landing", 200, kHtml, envelope);
  // Both orders are tried so neither the first nor the last Location wins; /landing on the same
  // server would also answer with a session if followed.
  const std::vector<std::pair<std::string, std::string>> orders = {{other.url("/index.php"), "/landing"},
                                                                   {"/landing", other.url("/index.php")}};
  for (const auto& [first, second] : orders) {
    SCOPED_TRACE(first + " then " + second);
    server.reply("POST", "/index.php", 307, kHtml, "moved", {{"Location", first}, {"Location", second}});
    Outcome outcome = login(kSeedName, kSeedPassword);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, net::kErrorRedirectRefused);
    EXPECT_FALSE(outcome.response);

    // Checks that the portal-description request is refused in the same way after each login.
    auto error = failedAppBaseInfo();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, net::kErrorRedirectRefused);
  }
  EXPECT_EQ(other.requestCount(), 0u);
  // Every request the server saw went to /index.php, so /landing was never followed.
  for (const auto& request : server.requests()) EXPECT_EQ(request.path, "/index.php");
  EXPECT_EQ(sessionText(), "");
}

// The three operations that log a failed answer's body keep the passwords and session ids of
// the exchange out of the log; the others log nothing of it.
TEST_F(BackendRequestsTest, FailedAnswersAreLoggedWithoutSecrets) {
  testsupport::TestHttpServer server;
  pointAt(server.url("/"));
  struct Case {
    std::string name;
    std::function<void(AppHTTPManagerUser::ResponseBlock)> call;
    std::vector<std::string> secrets;
    bool logs;
  };
  // The login secrets include the URL-encoded password, because the handler echoes the raw form
  // body; register is expected to log nothing of the failed answer.
  const std::vector<Case> cases = {
      {"login", [](auto b) { AppHTTPManagerUser::requestUserLoginWithName("u1", "Pw/Login\"1", b); },
       {"Pw/Login\"1", "Pw%2FLogin%221", "srv-session-77"}, true},
      {"modify", [](auto b) { AppHTTPManagerUser::requestUserModifyWithAccount("u1", "OldPw-1", "NewPw-2", b); },
       {"OldPw-1", "NewPw-2", "srv-session-77"}, true},
      {"logout", [](auto b) { AppHTTPManagerUser::requestUserLogioutWithSession("live-session-9", b); },
       {"live-session-9", "srv-session-77"}, true},
      {"register", [](auto b) { AppHTTPManagerUser::requestUserRegisterWithName("u1", "RegPw-3", "0", "a", b); },
       {"RegPw-3"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The server echoes what it got (as a broken backend might) and adds a session of its own,
    // served with a content type the frame refuses.
    server.on("POST", "/index.php", [](const httplib::Request& req, httplib::Response& res) {
      // info repeats the whole request body and echo repeats each form field, so any logged copy
      // would expose the secrets sent.
      json echo{{"flag", 1}, {"msg", {{"session_id", "srv-session-77"}}}, {"info", "failed: " + req.body}};
      echo["echo"] = json::object();
      for (const auto& [key, value] : req.params) echo["echo"][key] = value;
      res.set_content(echo.dump(), "application/json");
    });
    // A fresh capture each case keeps one case's log apart from the next.
    base::log::Capture log;
    Outcome outcome = run(c.call);
    ASSERT_TRUE(outcome.error);
    std::string text = log.joined();
    for (const auto& secret : c.secrets) EXPECT_EQ(text.find(secret), std::string::npos) << secret << "\n" << text;
    if (c.logs) {
      EXPECT_NE(text.find("failed: "), std::string::npos) << text;
      // "***" is the mask expected where secrets would have appeared.
      EXPECT_NE(text.find("***"), std::string::npos);
    } else {
      EXPECT_EQ(text.find("failed: "), std::string::npos) << text;
    }
  }
}

// PHP writes "/" as "\/" and, as asked, any character as "\uXXXX": the logged body shows
// none of the secrets in any of those forms.
TEST_F(BackendRequestsTest, FailedAnswersHideSecretsInEveryEscapedForm) {
  testsupport::TestHttpServer server;
  pointAt(server.url("/"));
  struct Case {
    std::string password;
    std::string echoed;  // the password as the body carries it
  };
  // The last case repeats a password with lowercase percent-escapes, so masking must not depend on
  // hex case.
  const std::vector<Case> cases = {
      {"Pw/Slash-1", R"(Pw\/Slash-1)"},
      {"密码/9x", R"(\u5bc6\u7801\/9x)"},
      {"Ab&Cd<9>", R"(\u0041b\u0026Cd\u003C9\u003E)"},
      {"😀face-1", R"(\ud83d\ude00face-1)"},
      {"q\"uote\\1", R"(q\"uote\\1)"},
      {"Pw/Slash-1", "Pw%2fSlash-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.echoed);
    server.reply("POST", "/index.php", 200, "application/json",
                 R"({"flag":0,"msg":"bad password: )" + c.echoed + R"(","session_id":"s\/77"})");
    base::log::Capture log;
    Outcome outcome = login("u1", c.password);
    ASSERT_TRUE(outcome.error);
    const std::string text = log.joined();
    EXPECT_NE(text.find("bad password: ***"), std::string::npos) << text;
    EXPECT_EQ(text.find(c.echoed), std::string::npos) << text;
    EXPECT_EQ(text.find("s\\/77"), std::string::npos) << text;
  }
}

// Against the demo backend the description must map to a model with a non-empty module list.
TEST_F(BackendRequestsTest, AppBaseInfoMapsTheDescription) {
  std::shared_ptr<foundation::AppInfoModel> model;
  std::optional<net::Error> error;
  bool done = false;
  AppHTTPManagerBase::requestAppBaseInfo([&](const auto& m, const auto& e) {
    model = m;
    error = e;
    done = true;
  });
  ASSERT_TRUE(runUntil([&] { return done; }));
  ASSERT_FALSE(error) << error->description();
  ASSERT_TRUE(model);
  ASSERT_TRUE(model->modulesAry());
  EXPECT_FALSE(model->modulesAry()->empty());
  auto request = lastPost();
  ASSERT_TRUE(request);
  // The demo backend records the query as a map, so only c and appid are checked, in any order.
  EXPECT_EQ(request->query, (std::map<std::string, std::string>{{"c", "data_app"}, {"appid", "1001"}}));
}

TEST_F(BackendRequestsTest, AppBaseInfoTurnsAnUnmappableAnswerIntoErrorCodeOne) {
  testsupport::TestHttpServer server;
  pointAt(server.url("/"));
  // The error's userInfo holds the parsed body: null for an empty body, the array for [1], and the
  // object whose content the model cannot map.
  const std::vector<std::pair<std::string, json>> cases = {
      {"", nullptr},
      {"[1]", json::array({1})},
      {R"({"menueffect":"9"})", json{{"menueffect", "9"}}},
  };
  for (const auto& [body, userInfo] : cases) {
    SCOPED_TRACE("body: " + body);
    server.reply("POST", "/index.php", 200, kHtml, body);
    std::shared_ptr<foundation::AppInfoModel> model;
    std::optional<net::Error> error;
    bool done = false;
    AppHTTPManagerBase::requestAppBaseInfo([&](const auto& m, const auto& e) {
      model = m;
      error = e;
      done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_FALSE(model);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 1);
    // The error domain names the request address, so the failing call can be told apart.
    EXPECT_NE(error->domain.find("index.php?c=data_app&appid=1001"), std::string::npos) << error->domain;
    EXPECT_EQ(error->userInfo, userInfo);
  }
}

TEST_F(BackendRequestsTest, AppBaseInfoNetworkFailureIsTheFramesError) {
  pointAt(closedRoot());
  auto error = failedAppBaseInfo();
  ASSERT_TRUE(error);
  // An unreachable root gives the transport error unchanged.
  EXPECT_EQ(error->domain, net::kTransportErrorDomain);
}

// What requestPageInfoWithURL's block received, with done set from inside the block.
struct BarsOutcome {
  bool done = false;
  std::vector<std::shared_ptr<foundation::ControlsBarModel>> bars;
  std::optional<net::Error> error;
};

TEST_F(BackendRequestsTest, PageBarsAreAskedOfThePageWithItsNode) {
  // The page's action a=lists must come back as node=lists beside the page's own query pairs.
  const std::string page = backend->rootURL() + "index.php?m=product&c=lists&a=lists&catid=3&appid=1001";
  BarsOutcome outcome;
  AppHTTPManagerBase::requestPageInfoWithURL(page, [&](const auto& bars, const auto& error) {
    outcome = {true, bars, error};
  });
  ASSERT_TRUE(runUntil([&] { return outcome.done; }));
  ASSERT_FALSE(outcome.error) << outcome.error->description();
  EXPECT_EQ(outcome.bars.size(), 2u);
  for (const auto& bar : outcome.bars) ASSERT_TRUE(bar);
  auto request = lastPost();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->query, (std::map<std::string, std::string>{
                                {"m", "product"}, {"c", "lists"}, {"a", "lists"}, {"node", "lists"},
                                {"catid", "3"}, {"appid", "1001"}}));
}

TEST_F(BackendRequestsTest, PageBarsAnswerShapes) {
  testsupport::TestHttpServer server;
  pointAt(server.url("/"));
  const json bar = {{"position", 1}, {"type", 1}, {"node", json::array()}};
  // An empty body, an empty object or a node that is not an array give zero bars without error;
  // for example, in [bar, 5, bar] the 5 is skipped, giving 2.
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"", 0},
      {"{}", 0},
      {R"({"node":"x"})", 0},
      {json{{"node", json::array({bar, 5, bar})}}.dump(), 2},  // an element that is no bar is left out
  };
  for (const auto& [body, count] : cases) {
    SCOPED_TRACE("body: " + body);
    server.reply("POST", "/page", 200, kHtml, body);
    BarsOutcome outcome;
    AppHTTPManagerBase::requestPageInfoWithURL(server.url("/page?a=show"), [&](const auto& bars, const auto& error) {
      outcome = {true, bars, error};
    });
    ASSERT_TRUE(runUntil([&] { return outcome.done; }));
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.bars.size(), count);
  }
  // The frame adds the application id, since the page's query does not name it.
  auto request = server.lastRequest();
  ASSERT_TRUE(request);
  // node repeats the action a=show from the page address.
  EXPECT_EQ(request->queryValue("node"), "show");
  EXPECT_EQ(request->queryValue("appid"), "1001");
}

TEST_F(BackendRequestsTest, PageBarsWithoutAPageOrWithAFailureReportAnError) {
  // An empty page address and an unreachable root must both end in an error with no bars.
  for (const std::string& page : {std::string(), closedRoot() + "index.php?a=show"}) {
    SCOPED_TRACE(page);
    BarsOutcome outcome;
    AppHTTPManagerBase::requestPageInfoWithURL(page, [&](const auto& bars, const auto& error) {
      outcome = {true, bars, error};
    });
    EXPECT_FALSE(outcome.done);  // never before the call returns
    ASSERT_TRUE(runUntil([&] { return outcome.done; }));
    EXPECT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.bars.empty());
  }
}

TEST_F(BackendRequestsTest, DeviceTokenGoesToTheRootInForceNow) {
  // The shared client is created on the demo backend; the root then moves to another server.
  (void)AppHTTPManager::sharedManager();
  testsupport::TestHttpServer server;
  server.reply("POST", "/index.php", 200, kHtml, R"({"flag":1,"msg":"ok"})");
  Config::sharedConfig().setHostURL(server.url("/"));

  std::string token;
  // Bytes are i*8+1, so 0x01, 0x09, 0x11 and so on; hex-encoded, 32 bytes give 64 lowercase digits
  // beginning with "010911".
  for (int i = 0; i < 32; ++i) token.push_back(static_cast<char>(i * 8 + 1));
  json answer;
  std::optional<net::Error> error;
  bool done = false;
  AppHTTPManagerBase::requestRegisteredWithToken(token, [&](const json& a, const auto& e) {
    answer = a;
    error = e;
    done = true;
  });
  ASSERT_TRUE(runUntil([&] { return done; }));
  ASSERT_FALSE(error) << error->description();
  EXPECT_EQ(answer, json({{"flag", 1}, {"msg", "ok"}}));
  auto request = server.lastRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->path, "/index.php");
  // The test server keeps the query as raw text, so order matters here, unlike the demo backend's
  // map.
  EXPECT_EQ(request->query, "c=data_app&a=devicebook&appid=1001");
  std::string uuid = request->form["UUID"];
  EXPECT_EQ(uuid.size(), 64u);
  EXPECT_TRUE(std::regex_match(uuid, std::regex("[0-9a-f]{64}")));
  EXPECT_EQ(uuid.substr(0, 6), "010911");
}

TEST_F(BackendRequestsTest, DeviceTokenIsRecordedByTheBackend) {
  json answer;
  bool done = false;
  // The three bytes 0xab, 0xcd, 0x01 are expected back from the backend as the hex text "abcd01".
  AppHTTPManagerBase::requestRegisteredWithToken(std::string("\xab\xcd\x01", 3), [&](const json& a, const auto&) {
    answer = a;
    done = true;
  });
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_EQ(answer.value("flag", 0), 1);
  auto tokens = backend->deviceTokens();
  ASSERT_FALSE(tokens.empty());
  EXPECT_EQ(tokens.back().uuid, "abcd01");
  EXPECT_EQ(tokens.back().appid, "1001");
}

// Answers nested 200 000 levels deep once overflowed the stack while they were copied into
// errors and models; they are refused as JSON with a clear error.
TEST_F(BackendRequestsTest, DeeplyNestedAnswersFailWithAClearError) {
  testsupport::TestHttpServer server;
  pointAt(server.url("/"));
  // 200000 opening brackets and as many closing ones build an array nested 200000 levels deep.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  const std::string deepMsg = R"({"flag":1,"msg":)" + deep + "}";
  const std::string deepBar = R"({"node":[{"type":1,"position":)" + deep + "}]}";
  // An ASSERT here leaves only the lambda, so the calling block goes on to its other checks.
  auto expectDeepError = [](const std::optional<net::Error>& error) {
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, net::kJsonErrorDomain);
    EXPECT_NE(error->message.find("nests deeper than 512 levels"), std::string::npos) << error->message;
  };
  {
    SCOPED_TRACE("description");
    server.reply("POST", "/index.php", 200, kHtml, deep);
    // The description request gets the bare nested array as its whole body.
    expectDeepError(failedAppBaseInfo());
  }
  {
    SCOPED_TRACE("bar");
    // The nesting sits inside a bar's position, so the bar parse must fail as a whole.
    server.reply("POST", "/page", 200, kHtml, deepBar);
    BarsOutcome outcome;
    AppHTTPManagerBase::requestPageInfoWithURL(server.url("/page?a=show"), [&](const auto& bars, const auto& error) {
      outcome = {true, bars, error};
    });
    ASSERT_TRUE(runUntil([&] { return outcome.done; }));
    EXPECT_TRUE(outcome.bars.empty());
    expectDeepError(outcome.error);
  }
  {
    SCOPED_TRACE("login");
    server.reply("POST", "/index.php", 200, kHtml, deepMsg);
    base::log::Capture log;
    Outcome outcome = login("u1", "secret-1");
    EXPECT_FALSE(outcome.response);
    expectDeepError(outcome.error);
    // SetUp cleared the member, so the failed login must not set one.
    EXPECT_FALSE(UserController::sharedUserController().userModel());
    EXPECT_TRUE(log.contains(R"({"flag":1,"msg":[[[)")) << "the body is still logged";
  }
}

}  // namespace
