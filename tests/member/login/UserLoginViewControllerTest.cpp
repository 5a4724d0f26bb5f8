/*
 * Drives the login screen the way a person would: it fills the fields, taps buttons, drains queued
 * work, then checks toasts, navigation, the session, the stored login and the captured log.
 * LoginTest builds on MemberTest. openLogin pushes a screen obtained from the shell's
 * ScreenRegistry, whose finished block appends the member record to `finished` and pops the
 * screen. logIn fills both fields, taps the login button and drains. SetUp clears the backend's
 * recorded requests, so memberRequests sees only what the test itself sent. Later cases check that
 * passwords and session ids are masked in the log, that third-party buttons follow the
 * description, and that the skin and template looks apply.
 */
#include <memory>
#include <string>
#include <vector>

#include "member/MemberTestFixture.h"
#include "member/login/UserLoginViewController.h"
#include "member/recovery/UserNameVerifiedViewController.h"
#include "member/register/UserRegisterViewController.h"
#include "platform/store/SecretStore.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"

namespace {

using member::UserLoginViewController;
using membertest::MemberTest;

// These credentials succeed against the default backend, as the successful-login test shows; the
// refusal tests depend on any other password being turned down.
constexpr const char* kDemoName = "13800000000";
constexpr const char* kDemoPassword = "demo123";

class LoginTest : public MemberTest {
 protected:
  void SetUp() override {
    MemberTest::SetUp();
    // Cleared after the base SetUp so that requests from fixture setup never count, for example in
    // EmptyFieldsAreRefusedBeforeAnythingIsSent, which expects no login request at all.
    backend->clearRequests();
  }
  // A login screen as the shell opens it; with `finishes` it gets a block that records the
  // member record and closes the screen, as the page bridge's does.
  std::shared_ptr<UserLoginViewController> openLogin(bool finishes = true) {
    // When `finishes` is false the block stays empty and the screen has no finished block.
    // WithoutAFinishedBlockTheLoginOnlySetsTheSession relies on this.
    shell::ScreenRegistry::LoginFinished block;
    if (finishes) {
      block = [this](const nlohmann::json& msg) {
        finished.push_back(msg);
        // This pop is what returns top() to root after a success; without it the screen would stay
        // on top.
        navigation->popViewControllerAnimated(true);
      };
    }
    // The registry hands back a generic screen, and the cast yields null if it is not a
    // UserLoginViewController.
    auto screen = std::dynamic_pointer_cast<UserLoginViewController>(shell::ScreenRegistry::shared().loginScreen(block));
    return push(screen);
  }
  void logIn(const std::shared_ptr<UserLoginViewController>& screen, const std::string& name,
             const std::string& password) {
    fill(screen->nameTextField(), name);
    fill(screen->pwdTextfield(), password);
    // This is EXPECT rather than ASSERT so that drain still runs when the tap is refused, and the
    // caller then checks whatever state resulted.
    EXPECT_TRUE(tap(screen->loginButton()));
    // drain runs the queued work, including the backend round trip, so the checks that follow see
    // the answer.
    ASSERT_TRUE(drain());
  }

  // One entry per call of the finished block, in call order; tests count completed logins by its
  // size.
  std::vector<nlohmann::json> finished;
};

TEST_F(LoginTest, TheShellOpensTheScreenThroughTheRegistry) {
  // An empty block gives a screen whose loginFinished() is false, the same as a screen made by
  // class name.
  auto screen = shell::ScreenRegistry::shared().loginScreen({});
  auto login = std::dynamic_pointer_cast<UserLoginViewController>(screen);
  ASSERT_TRUE(login);
  EXPECT_TRUE(login->hidesBottomBarWhenPushed());
  EXPECT_FALSE(login->loginFinished());
  // A native action by class name makes one without a finished block.
  auto byName = std::dynamic_pointer_cast<UserLoginViewController>(
      shell::ScreenRegistry::shared().screenWithClassName(shell::ScreenRegistry::kUserLoginViewController));
  ASSERT_TRUE(byName);
  EXPECT_FALSE(byName->loginFinished());
  // Every outlet is a named view a person's commands can find.
  login->view();
  for (const char* outlet : {"bgView", "loginButton", "nameTextField", "pwdTextfield", "loginQQButton",
                             "loginWeiXinButton", "otherLoginView", "forgetButton"})
    EXPECT_TRUE(ui::Driver::findViewNamed(*login->view(), outlet)) << outlet;
}

TEST_F(LoginTest, EmptyFieldsAreRefusedBeforeAnythingIsSent) {
  // The cases are both fields empty, only the name empty, and only the password empty. An empty
  // name gets the name toast even when a password is typed, so the name is checked first.
  struct Case {
    const char* name;
    const char* password;
    const char* toast;
  } cases[] = {
      {"", "", "请输入用户名"},
      {"", "secret1", "请输入用户名"},
      {kDemoName, "", "请输入用户密码"},
  };
  auto screen = openLogin();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.password);
    // The same screen is reused for every case. passToast clears the current toast so that toast()
    // reads the next case's message.
    logIn(screen, c.name, c.password);
    EXPECT_EQ(toast(*screen), c.toast);
    passToast();
  }
  // No case sent a login request, which shows the empty-field checks run before anything is sent.
  EXPECT_TRUE(memberRequests("login").empty());
}

TEST_F(LoginTest, ASuccessfulLoginIsRememberedSealedAndOfferedNextTime) {
  auto screen = openLogin();
  logIn(screen, kDemoName, kDemoPassword);

  ASSERT_EQ(finished.size(), 1u);
  // The finished block receives the member record, and that record carries the session_id.
  EXPECT_TRUE(finished[0].contains("session_id"));
  EXPECT_TRUE(foundation::UserController::isLogin());
  EXPECT_EQ(top(), root) << "the finished block closed the screen";
  auto login = remembered();
  EXPECT_EQ(login.userName, kDemoName);
  EXPECT_EQ(login.passWorld, kDemoPassword);
  // rawStored reads the stored bytes under the key without opening them. The password must be
  // sealed and must not appear there in plain text.
  auto raw = rawStored(foundation::UserStore::kPassWorldKey);
  ASSERT_TRUE(raw);
  EXPECT_TRUE(store::SecretStore::isSealed(*raw));
  EXPECT_EQ(raw->find(kDemoPassword), std::string::npos);

  // A fresh screen fills both fields from the stored login.
  auto next = openLogin();
  EXPECT_EQ(next->nameTextField()->text(), kDemoName);
  EXPECT_EQ(next->pwdTextfield()->text(), kDemoPassword);
}

TEST_F(LoginTest, AFailedLoginShowsTheBackendsMessageAndLeavesTheRememberedLogin) {
  auto first = openLogin();
  logIn(first, kDemoName, kDemoPassword);
  // Clearing the user model ends the session but keeps the stored login, so the second attempt
  // starts logged out.
  foundation::UserController::sharedUserController().setUserModel(nullptr);

  auto screen = openLogin();
  logIn(screen, kDemoName, "wrong-password");
  EXPECT_EQ(toast(*screen), "用户名或密码错误");
  // After the refusal the screen stays on top, and `finished` still holds only the first login's
  // record.
  EXPECT_EQ(top(), screen);
  EXPECT_EQ(finished.size(), 1u);
  EXPECT_FALSE(foundation::UserController::isLogin());
  // The refused attempt does not overwrite the stored password with the wrong one.
  EXPECT_EQ(remembered().passWorld, kDemoPassword);

  // The refused screen is popped before a new one is opened, so the fill-from-store check runs
  // again on a fresh screen.
  navigation->popViewControllerAnimated(false);
  auto next = openLogin();
  EXPECT_EQ(next->nameTextField()->text(), kDemoName);
  EXPECT_EQ(next->pwdTextfield()->text(), kDemoPassword);
}

TEST_F(LoginTest, WithoutAFinishedBlockTheLoginOnlySetsTheSession) {
  auto screen = openLogin(false);
  logIn(screen, kDemoName, kDemoPassword);
  EXPECT_TRUE(foundation::UserController::isLogin());
  EXPECT_EQ(top(), screen);
  // The session is set, but nothing is stored and the screen stays on top: both closing and
  // storing the login happen only on the finished-block path.
  EXPECT_FALSE(rawStored(foundation::UserStore::kUserNameKey));
  EXPECT_FALSE(rawStored(foundation::UserStore::kPassWorldKey));
}

TEST_F(LoginTest, ARequestErrorOnlyTakesTheOverlayAway) {
  auto screen = openLogin();
  // Nothing listens on an unused port, so the request fails, which exercises the request-error
  // path.
  useBackend("http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::unusedPort()) + "/");
  logIn(screen, kDemoName, kDemoPassword);
  EXPECT_FALSE(overlayShowing(*screen));
  EXPECT_EQ(top(), screen);
  EXPECT_TRUE(finished.empty());
  // With the pending flag cleared, a later tap could start a new login.
  EXPECT_FALSE(screen->isLoginPending());
}

TEST_F(LoginTest, ASecondTapWhileTheLoginIsPendingSendsNothingMore) {
  auto screen = openLogin();
  fill(screen->nameTextField(), kDemoName);
  fill(screen->pwdTextfield(), kDemoPassword);
  EXPECT_TRUE(tap(screen->loginButton()));
  // The first tap sets the pending state, and the screen shows its pending toast.
  EXPECT_TRUE(screen->isLoginPending());
  EXPECT_EQ(toast(*screen), "正在登陆");
  // The driver refuses a second tap on the pending screen, and lastRefusal carries the pending
  // toast text as the reason.
  EXPECT_FALSE(ui::Driver::tap(std::static_pointer_cast<ui::Control>(screen->loginButton())));
  EXPECT_NE(ui::Driver::lastRefusal().find("正在登陆"), std::string::npos) << ui::Driver::lastRefusal();
  screen->requestLogin();  // and were it to reach the screen, nothing more goes out
  ASSERT_TRUE(drain());
  // Only one login went out, and only one finish happened, despite both the refused tap and the
  // direct requestLogin call.
  EXPECT_EQ(memberRequests("login").size(), 1u);
  EXPECT_EQ(finished.size(), 1u);
}

TEST_F(LoginTest, NoPasswordOrSessionIdReachesTheLog) {
  // The capture collects every log line written while it lives, covering both a refused login and
  // a successful one.
  base::log::Capture capture;
  auto screen = openLogin();
  logIn(screen, kDemoName, "wrong-password");
  passToast();
  logIn(screen, kDemoName, kDemoPassword);
  ASSERT_EQ(finished.size(), 1u);
  // The ASSERT that follows makes sure the id is not empty, because finding an empty string would
  // always succeed and make the log check pass falsely.
  const std::string session = finished[0].value("session_id", "");
  ASSERT_FALSE(session.empty());
  const std::string log = capture.joined();
  EXPECT_EQ(log.find(session), std::string::npos);
  EXPECT_EQ(log.find(kDemoPassword), std::string::npos);
  EXPECT_EQ(log.find("wrong-password"), std::string::npos);
}

// A backend that echoes the typed password in its refusal, in whatever form its pages and
// messages carry text: none of it reaches the log.
TEST_F(LoginTest, APasswordEchoedInARefusalIsMaskedInEveryForm) {
  struct Case {
    const char* name;
    std::string password;
    nlohmann::json msg;  // the refusal's msg as the backend sends it
  };
  // Each msg holds the typed password in a different encoding, or inside a record. The log must
  // show the refusal with *** and none of these forms.
  const Case cases[] = {
      {"as text", "secret12", "login refused for secret12"},
      {"JSON escapes in a text", "secret12", R"({"echo":"\u0073\u0065cret\u0031\u0032"})"},
      {"JSON escapes, short forms", "se/cr\"et", R"(echo: se\/cr\"et)"},
      {"percent escapes", "se cr/et12", "password=se+cr%2Fet%31%32&x=1"},
      {"percent escapes, lower case", "se/cret12", "echo=se%2fcret12"},
      {"decimal references", "secret12", "<b>&#115;&#101;cret&#0049;2</b>"},
      {"hexadecimal references", "secret12", "<b>&#x73;&#X65;cret&#x31;2</b>"},
      {"references without ;", "secret12", "&#115&#101cret12"},
      {"named references", "se<cr\"et&12", "<p>se&lt;cr&quot;et&amp;12</p>"},
      {"in a record", "secret12", {{"error", "wrong password secret12"}, {"tries", 3}}},
      {"a key named like a password", "hidden-99", {{"user", "a"}, {"pwd", "hidden-99"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TestHttpServer server;
    // The body is flag 0 with the case's msg. dump() writes a text msg as a JSON string and a
    // record msg as a nested object.
    server.reply("POST", "/index.php", 200, "text/html", nlohmann::json{{"flag", 0}, {"msg", c.msg}}.dump());
    // A new server is started for each case, and useBackend points the screen's requests at it.
    useBackend(server.url("/"));
    base::log::Capture capture;
    auto screen = openLogin();
    logIn(screen, kDemoName, c.password);
    // A request count of 1 proves the login reached this case's server.
    ASSERT_EQ(server.requestCount(), 1u);
    const std::string log = capture.joined();
    // The refusal is logged, and the *** marker shows something in it was masked.
    EXPECT_NE(log.find("login refused: "), std::string::npos) << log;
    EXPECT_NE(log.find("***"), std::string::npos) << log;
    // The list includes tails of the password and partly encoded forms, so masking that covers
    // only the exact typed text would still fail.
    for (const char* leak : {"secret12", "cret12", "se cr/et12", "se/cret12", "se/cr\"et", "hidden-99",
                             "cret&#x31;2", "cret&#0049;2", "se&lt;cr&quot;et&amp;12", "cret\\u0031"})
      EXPECT_EQ(log.find(leak), std::string::npos) << leak << " in " << log;
    passToast();
    // The screen is popped and the queue drained before the server goes out of scope, so no work
    // from one case runs into the next.
    navigation->popViewControllerAnimated(false);
    drain();
  }
}

// An answer cut off in the middle does not parse, and still shows no session id.
TEST_F(LoginTest, ASessionIdInAnAnswerThatDoesNotParseIsMasked) {
  // Each body is cut off or is not JSON, and each carries the session id in a different form:
  // plain, spaced, with an escaped key, or in HTML.
  const std::string bodies[] = {
      R"({"flag":1,"msg":{"session_id":"sess-XYZ-123","name":"a")",
      R"({"flag":1,"msg":{"session_id" : "sess-XYZ-123)",
      R"({"flag":1,"msg":{"\u0073ession_id":"sess-XYZ-123",)",
      R"(<html>session_id=sess-XYZ-123&amp;x=1)",
  };
  for (const auto& body : bodies) {
    SCOPED_TRACE(body);
    testsupport::TestHttpServer server;
    server.reply("POST", "/index.php", 200, "text/html", body);
    useBackend(server.url("/"));
    base::log::Capture capture;
    auto screen = openLogin();
    logIn(screen, kDemoName, kDemoPassword);
    ASSERT_EQ(server.requestCount(), 1u);
    // An answer that does not parse never reaches the finished block.
    EXPECT_TRUE(finished.empty());
    const std::string log = capture.joined();
    EXPECT_NE(log.find("***"), std::string::npos) << log;
    // The test looks for the middle of the id rather than the whole id, so a mask that hides only
    // part of it still fails.
    EXPECT_EQ(log.find("XYZ"), std::string::npos) << log;
    navigation->popViewControllerAnimated(false);
    drain();
  }
}

TEST_F(LoginTest, QQAndWeChatButtonsFollowTheDescriptionsFlags) {
  // Each case gives the QQ and WeChat flags (null means the key is left out), the expected hidden
  // states, the x positions, and an optional expected log line. With both keys absent, the area is
  // hidden. A string "1" and a number 2 both show a button. When one flag is "0" or 0, that button
  // hides and the other moves from its place to x 120.
  struct Case {
    nlohmann::json qq, wx;
    bool areaHidden, qqHidden, wxHidden;
    double qqX, wxX;
    const char* line;
  } cases[] = {
      {nullptr, nullptr, true, false, false, 40, 200, nullptr},
      {"1", 2, false, false, false, 40, 200, nullptr},
      {"1", "0", false, false, true, 120, 200, "-------WX=0"},
      {0, "1", false, true, false, 40, 120, "-------QQ=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.qq.dump() + "/" + c.wx.dump());
    nlohmann::json description = nlohmann::json::object();
    // A null case value leaves the key out of the description instead of writing a null.
    if (!c.qq.is_null()) description["thirdpartylogin"] = c.qq;
    if (!c.wx.is_null()) description["wxthirdpartylogin"] = c.wx;
    describe(description);
    base::log::Capture capture;
    auto screen = openLogin();
    EXPECT_EQ(screen->otherLoginView()->isHidden(), c.areaHidden);
    EXPECT_EQ(screen->loginQQButton()->isHidden(), c.qqHidden);
    EXPECT_EQ(screen->loginWeiXinButton()->isHidden(), c.wxHidden);
    EXPECT_EQ(screen->loginQQButton()->frame().x(), c.qqX);
    EXPECT_EQ(screen->loginWeiXinButton()->frame().x(), c.wxX);
    // The y position and the width stay the same in every case.
    EXPECT_EQ(screen->loginQQButton()->frame().y(), 20);
    EXPECT_EQ(screen->loginQQButton()->frame().width(), 80);
    if (c.line) { EXPECT_TRUE(capture.contains(c.line)); }
    // Going back to root lets the next case open a screen that reads the newly described flags.
    navigation->popToRootViewControllerAnimated(false);
  }
}

TEST_F(LoginTest, PlatformLoginGoesToTheOAuthRouteAndMasksTheToken) {
  for (const char* platform : {"qq", "wxsession"}) {
    SCOPED_TRACE(platform);
    // `finished`, the recorded requests and the session (at the end of the loop) are reset, so
    // each platform is checked from the same starting state.
    finished.clear();
    backend->clearRequests();
    base::log::Capture capture;
    auto screen = openLogin();
    // Emptying the fields lets the remembered-name check below show that the field contents are
    // stored, not the platform's account name.
    fill(screen->nameTextField(), "");
    fill(screen->pwdTextfield(), "");
    auto button = std::string(platform) == "qq" ? screen->loginQQButton() : screen->loginWeiXinButton();
    EXPECT_TRUE(tap(button));
    ASSERT_TRUE(drain());

    // demoAccount supplies the values the share client answered with, and the OAuth form must
    // carry them unchanged.
    auto account = services::ShareClient::demoAccount(platform);
    ASSERT_TRUE(account);
    auto requests = services::ShareClient::shared().loginRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().platform, platform);
    EXPECT_TRUE(requests.back().presentedInController);
    EXPECT_EQ(requests.back().presenter, "UserLoginViewController");

    auto oauth = memberRequests("OAuth");
    ASSERT_EQ(oauth.size(), 1u);
    EXPECT_EQ(oauth[0].form.at("nickname"), account->userName);
    EXPECT_EQ(oauth[0].form.at("openid"), account->usid);
    EXPECT_EQ(oauth[0].form.at("headimgurl"), account->iconURL);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(foundation::UserController::isLogin());
    // Whatever the fields held is remembered: here, nothing.
    EXPECT_EQ(remembered().userName, "");

    // The log line names the user, the uid and the url, with the token replaced by ***.
    EXPECT_TRUE(capture.contains("username is " + account->userName + ", uid is " + account->usid +
                                 ", token is *** url is " + account->iconURL));
    EXPECT_EQ(capture.joined().find(account->accessToken), std::string::npos);
    EXPECT_EQ(capture.joined().find(finished[0].value("session_id", "-")), std::string::npos);
    // Logging out here means the next platform starts without a session.
    foundation::UserController::sharedUserController().setUserModel(nullptr);
  }
}

TEST_F(LoginTest, AnUnfinishedPlatformLoginSendsNothing) {
  // The QQ answer is set to carry no account value. With it, the tap sends no OAuth request,
  // finishes nothing and shows no toast.
  services::ShareClient::shared().setLoginAnswer("qq", 0, std::nullopt);
  auto screen = openLogin();
  EXPECT_TRUE(tap(screen->loginQQButton()));
  ASSERT_TRUE(drain());
  EXPECT_TRUE(memberRequests("OAuth").empty());
  EXPECT_TRUE(finished.empty());
  EXPECT_EQ(toast(*screen), "");
}

TEST_F(LoginTest, RegisterItemAndRecoveryLinkOpenTheirScreens) {
  describe({{"thirdpartylogin", 1}, {"res", {{"top_text_color", "#00ff00"}}}});
  auto screen = openLogin();
  auto item = screen->navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->title(), "注册");
  // "#00ff00" becomes rgba(0, 1, 0, 1): each two-digit hex pair is divided by 255.
  EXPECT_EQ(item->tintColor(), ui::Color::rgba(0, 1, 0, 1));
  EXPECT_TRUE(ui::Driver::tapBarButtonItem(*item));
  drain();
  EXPECT_TRUE(std::dynamic_pointer_cast<member::UserRegisterViewController>(top()));
  navigation->popViewControllerAnimated(false);
  drain();

  // The recovery screen is reached by tapping the button found by its title.
  EXPECT_TRUE(tap(ui::Driver::findButton(*screen->view(), "忘记密码")));
  drain();
  EXPECT_TRUE(std::dynamic_pointer_cast<member::UserNameVerifiedViewController>(top()));
}

TEST_F(LoginTest, FormTakesTheSkinWithFallbacks) {
  // A skin whose login images cannot be downloaded: the application's own images stand in.
  describe({{"res",
             {{"btn_text_color", "#ff0000"},
              {"user_login_btn", backend->rootURL() + "static/skin/user_login_btn.png"},
              {"user_login_btn_h", backend->rootURL() + "missing/user_login_btn_h.png"}}}});
  auto screen = openLogin();
  ASSERT_TRUE(drain());
  auto button = screen->loginButton();
  EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), ui::Color::rgba(1, 0, 0, 1));
  auto normal = button->backgroundImageForState(ui::ControlStateNormal);
  auto highlighted = button->backgroundImageForState(ui::ControlStateHighlighted);
  ASSERT_TRUE(normal);
  ASSERT_TRUE(highlighted);
  EXPECT_TRUE(normal->isResizable());
  // A left cap inset of half the width makes the image stretch from its middle.
  EXPECT_EQ(normal->capInsets().left, normal->size().width / 2);
  EXPECT_EQ(normal->name(), "") << "downloaded";
  EXPECT_EQ(highlighted->name(), "ui1_user_login_btn_h");
  EXPECT_EQ(highlighted->capInsets().left, highlighted->size().width / 2);
  EXPECT_EQ(screen->bgView()->cornerRadius(), 5);
  EXPECT_EQ(screen->bgView()->borderWidth(), 1);
  EXPECT_EQ(screen->bgView()->borderColor(), ui::Color::white(0.812));
}

}  // namespace

namespace {

TEST_F(LoginTest, TemplateLooksOfTheForm) {
  // Template 2 puts a ui2_login_bg image view as the first subview and leaves bgView clear.
  describe({{"template", 2}});
  auto second = openLogin();
  auto background = std::dynamic_pointer_cast<ui::ImageView>(second->view()->subviews().front());
  ASSERT_TRUE(background);
  ASSERT_TRUE(background->image());
  EXPECT_EQ(background->image()->name(), "ui2_login_bg");
  EXPECT_EQ(second->bgView()->backgroundColor(), ui::Color::clear());
  navigation->popToRootViewControllerAnimated(false);

  // Template 3 takes the normal title color from the skin, uses black when highlighted, and keeps
  // bgView's background.
  describe({{"template", 3}, {"res", {{"btn_text_color", "#ffffff"}}}});
  auto third = openLogin();
  EXPECT_EQ(third->loginButton()->titleColorForState(ui::ControlStateNormal), ui::Color::whiteColor());
  EXPECT_EQ(third->loginButton()->titleColorForState(ui::ControlStateHighlighted), ui::Color::blackColor());
  EXPECT_NE(third->bgView()->backgroundColor(), ui::Color::clear());
}

}  // namespace
