/*
 * Checks how UserController::loadRequest treats the session id in a request URL. It adds or
 * replaces the logged-in user's id only on URLs under the configured host root. It strips the id
 * from such URLs when nobody is logged in, and it leaves every other URL as given. The fixture
 * points Config at kRoot and clears the shared user model before and after each test, so each test
 * starts logged out. logIn installs a fresh model on the shared controller. Results are compared
 * through URLController::split as a base plus query pairs, and through exact strings where the
 * built text itself matters.
 */
#include <gtest/gtest.h>

#include "foundation/Config.h"
#include "foundation/URLController.h"
#include "foundation/UserController.h"
#include "support/TestEnvironment.h"

namespace {

using foundation::Config;
using foundation::URLController;
using foundation::UserController;
using foundation::UserModel;

// Host root for most tests; URLs under it count as backend pages and get the session id.
constexpr const char* kRoot = "http://127.0.0.1:8080/";

// Replaces the shared user model with a new one that holds only the given id, which may be a
// string, a number, null or an empty string; RebuiltUrlShapes relies on each of these.
void logIn(const nlohmann::json& sessionId) {
  auto model = std::make_shared<UserModel>();
  model->setSessionId(sessionId);
  UserController::sharedUserController().setUserModel(model);
}

// Fixed headers let the tests check that a rebuilt request keeps them; every other field keeps its
// HttpRequest default.
net::HttpRequest requestFor(const std::string& url) {
  net::HttpRequest request;
  request.url = url;
  request.headers = {{"User-Agent", "portal-test"}, {"Referer", "http://127.0.0.1:8080/index.php"}};
  return request;
}

class SessionRuleTest : public testsupport::PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    // The root is set before the user is cleared, so isLogin starts false against kRoot in every
    // test.
    Config::sharedConfig().setHostURL(kRoot);
    UserController::sharedUserController().setUserModel(nullptr);
  }
  // Reloading Config undoes the per-case setHostURL calls of MembershipIsByRootPrefix, so later
  // tests see the bundled host again.
  void TearDown() override {
    UserController::sharedUserController().setUserModel(nullptr);
    Config::reloadShared();
    PortalTest::TearDown();
  }
};

TEST_F(SessionRuleTest, SharedInstanceAndLoginState) {
  // The same address twice shows the controller is one shared instance; isLogin then follows
  // whether a model is set.
  EXPECT_EQ(&UserController::sharedUserController(), &UserController::sharedUserController());
  EXPECT_FALSE(UserController::isLogin());
  logIn("S");
  EXPECT_TRUE(UserController::isLogin());
  UserController::sharedUserController().setUserModel(nullptr);
  EXPECT_FALSE(UserController::isLogin());
}

// Logged in or out, for a backend page, another site, and another site that names the backend
// root only inside its query, each with and without a session id in the URL.
TEST_F(SessionRuleTest, AddsOrDropsTheSessionIdOnBackendPagesOnly) {
  const std::string other = "http://shop.example.com/item?";
  // The root appears here only inside a query value, so a match on the URL text alone would
  // wrongly treat this foreign page as the backend's.
  const std::string linkBack = "http://evil.example.com/r?back=http://127.0.0.1:8080/index.php&";
  struct Case {
    bool loggedIn;
    std::string url;
    std::optional<std::string> expectedSession;  // the session_id the loaded URL carries
    // True when loadRequest must return the URL text unchanged, not merely the same pairs.
    bool unchanged;
  };
  // For example, logged in, kRoot + "index.php?m=a&session_id=OLD" comes back with session_id=S1
  // and m=a. Logged out, the same URL loses session_id but keeps m=a, so it is not unchanged.
  const std::vector<Case> cases = {
      {true, std::string(kRoot) + "index.php?m=a&c=b", "S1", false},
      {true, std::string(kRoot) + "index.php?m=a&session_id=OLD", "S1", false},
      {true, other + "x=1", std::nullopt, true},
      {true, other + "session_id=THEIRS", "THEIRS", true},
      {true, linkBack + "x=1", std::nullopt, true},
      {true, linkBack + "session_id=THEIRS", "THEIRS", true},
      {false, std::string(kRoot) + "index.php?m=a&c=b", std::nullopt, true},
      {false, std::string(kRoot) + "index.php?m=a&session_id=OLD", std::nullopt, false},
      {false, other + "x=1", std::nullopt, true},
      {false, other + "session_id=THEIRS", "THEIRS", true},
      {false, linkBack + "x=1", std::nullopt, true},
      {false, linkBack + "session_id=THEIRS", "THEIRS", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.loggedIn ? "logged in: " : "logged out: ") + c.url);
    // Cleared each round so a logged-in case never leaks its user into a following logged-out
    // case.
    UserController::sharedUserController().setUserModel(nullptr);
    if (c.loggedIn) logIn("S1");
    net::HttpRequest given = requestFor(c.url);
    net::HttpRequest loaded = UserController::loadRequest(given);
    if (c.unchanged) {
      EXPECT_EQ(loaded.url, given.url);
    }
    auto pairs = URLController::split(loaded.url).pairs;
    auto it = pairs.find("session_id");
    // nullopt means the loaded URL has no session_id pair at all, which differs from an empty
    // value.
    std::optional<std::string> session = it == pairs.end() ? std::nullopt : it->second;
    EXPECT_EQ(session, c.expectedSession) << loaded.url;
    // Headers must survive whether the URL was rebuilt or left alone.
    EXPECT_EQ(loaded.headers, given.headers);
    // Everything else in the query survives.
    auto before = URLController::split(given.url).pairs;
    // Erasing session_id on both sides lets the remaining pairs be compared whatever was added,
    // replaced or dropped.
    before.erase("session_id");
    pairs.erase("session_id");
    EXPECT_EQ(pairs, before);
    // The part before the query must not change either, so only the query is ever edited.
    EXPECT_EQ(URLController::split(loaded.url).base, URLController::split(given.url).base);
  }
}

// Only the backend root's scheme, host, port and path prefix make a URL the backend's.
TEST_F(SessionRuleTest, MembershipIsByRootPrefix) {
  // Logged in once, so a backend URL must gain session_id=S1; a count of 0 thus means the URL was
  // judged foreign.
  logIn("S1");
  struct Case {
    std::string root;
    std::string url;
    bool backend;
  };
  // For example, root ".../portal/" accepts ".../portal?m=a" without the trailing slash but
  // rejects ".../portalx/". A root without a port matches an explicit ":80" on http. An empty root
  // matches nothing.
  const std::vector<Case> cases = {
      {"http://127.0.0.1:8080/portal/", "http://127.0.0.1:8080/portal/index.php?m=a", true},
      {"http://127.0.0.1:8080/portal/", "http://127.0.0.1:8080/portal?m=a", true},
      {"http://127.0.0.1:8080/portal/", "http://127.0.0.1:8080/portalx/index.php?m=a", false},
      {"http://127.0.0.1:8080/portal/", "http://127.0.0.1:8080/index.php?m=a", false},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:9090/index.php?m=a", false},
      {"http://127.0.0.1:8080/", "https://127.0.0.1:8080/index.php?m=a", false},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080.evil.example/index.php?m=a", false},
      {"http://127.0.0.1/", "http://127.0.0.1:80/index.php?m=a", true},
      {"http://127.0.0.1:8080/", "http://user@evil.example/?u=http://127.0.0.1:8080/", false},
      {"", "http://127.0.0.1:8080/index.php?m=a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root + " | " + c.url);
    // Each case sets its own root; TearDown reloads Config afterwards.
    Config::sharedConfig().setHostURL(c.root);
    auto loaded = UserController::loadRequest(requestFor(c.url));
    EXPECT_EQ(URLController::split(loaded.url).pairs.count("session_id"), c.backend ? 1u : 0u) << loaded.url;
  }
}

// Pins the exact text loadRequest builds, since pair-wise checks would miss where "?", "&" and "#"
// end up.
TEST_F(SessionRuleTest, RebuiltUrlShapes) {
  struct Case {
    std::optional<nlohmann::json> session;
    std::string url;
    std::string expected;
  };
  const std::string root = kRoot;
  // nullopt means logged out, while a JSON null or empty string means logged in without a usable
  // id; both leave no session id behind, and neither adds one.
  const std::vector<Case> cases = {
      // A URL without a query gets one.
      {nlohmann::json("S1"), root + "index.php", root + "index.php?session_id=S1"},
      // The fragment stays behind the query instead of swallowing it.
      {nlohmann::json("S1"), root + "index.php#top", root + "index.php?session_id=S1#top"},
      // The id is escaped; a numeric id is written as its digits.
      {nlohmann::json("a b&c"), root + "p", root + "p?session_id=a%20b%26c"},
      {nlohmann::json(4711), root + "p", root + "p?session_id=4711"},
      // Dropping the last pair leaves no dangling "?".
      {std::nullopt, root + "p?session_id=OLD", root + "p"},
      {std::nullopt, root + "p?session_id=OLD#f", root + "p#f"},
      // A member without an id adds nothing, and a stale id still goes.
      {nlohmann::json(nullptr), root + "p?session_id=OLD&x=1", root + "p?x=1"},
      {nlohmann::json(""), root + "p?x=1", root + "p?x=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    UserController::sharedUserController().setUserModel(nullptr);
    // Only a present optional logs in; the JSON value inside may itself be null.
    if (c.session) logIn(*c.session);
    EXPECT_EQ(UserController::loadRequest(requestFor(c.url)).url, c.expected);
  }
}

// When the URL is rebuilt, only url and headers are carried over and method, body and timeout fall
// back to HttpRequest defaults. A foreign URL returns the request as given.
TEST_F(SessionRuleTest, RebuiltRequestKeepsHeadersOnlyAndUntouchedOneStaysWhole) {
  logIn("S1");
  net::HttpRequest given = requestFor(std::string(kRoot) + "index.php?m=a");
  given.method = "POST";
  given.body = "x=1";
  given.timeout = base::Seconds(5);
  net::HttpRequest loaded = UserController::loadRequest(given);
  EXPECT_EQ(loaded.headers, given.headers);
  // Compared with a default-constructed request so the test does not hard-code the default method
  // or timeout.
  EXPECT_EQ(loaded.method, net::HttpRequest().method);
  EXPECT_TRUE(loaded.body.empty());
  EXPECT_EQ(loaded.timeout, net::HttpRequest().timeout);

  // Same POST request, only pointed at another host, so any kept field must come from leaving the
  // request untouched.
  net::HttpRequest foreign = given;
  foreign.url = "http://other.example/p";
  net::HttpRequest kept = UserController::loadRequest(foreign);
  EXPECT_EQ(kept.method, "POST");
  EXPECT_EQ(kept.body, "x=1");
  EXPECT_EQ(kept.timeout, base::Seconds(5));
}

}  // namespace
