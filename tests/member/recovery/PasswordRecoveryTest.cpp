/*
 * Drives the password-recovery steps (name check, security question, new password) against test
 * backends and checks what each step shows, sends and leaves on top. Each test pushes a step onto
 * the fixture's navigation stack, fills its fields and goes on through next(), then reads the
 * toast, the recorded requests and the top controller. useCraftedBackend replaces the backend with
 * a local server whose replies are scripted per value of the "a" parameter, and craftedRequests
 * reads back what that server was sent. openLogin puts a login screen under the flow and counts
 * completed logins, which the last test uses to show that the new password logs in.
 */
#include <map>
#include <memory>
#include <string>

#include <httplib.h>

#include "member/MemberTestFixture.h"
#include "member/login/UserLoginViewController.h"
#include "member/recovery/QuestionViewController.h"
#include "member/recovery/ResetPasswordViewController.h"
#include "member/recovery/UserNameVerifiedViewController.h"
#include "platform/store/SecretStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

using member::QuestionViewController;
using member::ResetPasswordViewController;
using member::UserLoginViewController;
using member::UserNameVerifiedViewController;
using membertest::MemberTest;

// Fixture for the recovery steps; crafted stays null until useCraftedBackend runs, so
// craftedRequests may only be called after it.
class RecoveryTest : public MemberTest {
 protected:
  void SetUp() override {
    MemberTest::SetUp();
    // Requests made while the fixture was being set up are dropped, so memberRequests counts only
    // what the test itself causes.
    backend->clearRequests();
  }
  // A backend of the test's own: each member action answers with the envelope given for it.
  void useCraftedBackend(std::map<std::string, nlohmann::json> answers) {
    // Assigning a new server releases the previous one, so only the latest crafted backend is
    // listening.
    crafted = std::make_unique<testsupport::TestHttpServer>();
    // The answers map is captured by value, so the handler keeps its own copy after this call
    // returns.
    crafted->on("POST", "/index.php", [answers](const httplib::Request& req, httplib::Response& res) {
      auto it = answers.find(req.get_param_value("a"));
      // An action with no scripted answer is refused with flag 0, so an unplanned request shows up
      // as a failure toast.
      nlohmann::json body = it == answers.end() ? nlohmann::json{{"flag", 0}, {"msg", "未知"}} : it->second;
      res.set_content(body.dump(), "text/html; charset=utf-8");
    });
    useBackend(crafted->url("/"));
  }
  // Keeps only the requests whose "a" query value equals action, in the order the server recorded
  // them.
  std::vector<testsupport::RecordedRequest> craftedRequests(const std::string& action) const {
    std::vector<testsupport::RecordedRequest> out;
    for (auto& r : crafted->requests())
      if (r.queryValue("a") == action) out.push_back(r);
    return out;
  }
  std::shared_ptr<UserLoginViewController> openLogin() {
    auto screen = std::dynamic_pointer_cast<UserLoginViewController>(
        shell::ScreenRegistry::shared().loginScreen([this](const nlohmann::json&) {
          ++loginsFinished;
          navigation->popViewControllerAnimated(true);
        }));
    return push(screen);
  }
  // A failed tap is recorded but the helper goes on; a failed drain ends only this helper, because
  // a gtest ASSERT inside a void helper returns from the helper and not from the test.
  void next(const std::shared_ptr<member::RecoveryStepViewController>& step) {
    EXPECT_TRUE(tap(step->nextButton()));
    ASSERT_TRUE(drain());
  }

  std::unique_ptr<testsupport::TestHttpServer> crafted;
  int loginsFinished = 0;
};

// The local check counts characters, not digits: ten or twelve units are refused without a
// request, while eleven letters pass and reach the backend, whose answer becomes the toast.
TEST_F(RecoveryTest, TheAccountNameMustHaveElevenUnits) {
  struct Case {
    const char* name;
    bool sent;
  } cases[] = {{"1380000000", false}, {"138000000000", false}, {"abcdefghijk", true}};
  auto step = push(UserNameVerifiedViewController::init());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so the size check counts only this case's request.
    backend->clearRequests();
    fill(step->userTextField(), c.name);
    next(step);
    EXPECT_EQ(memberRequests("isusername").size(), c.sent ? 1u : 0u);
    EXPECT_EQ(toast(*step), c.sent ? "用户名不存在" : "请填写账号11位手机号");
    EXPECT_EQ(top(), step);
    // Dismisses the toast, so the next case cannot read this one's text.
    passToast();
  }
}

// The backend answers with a different name than the one typed; the step must keep the backend's
// name, both in the store and in the record handed to the question step, and the question_id "3"
// picks the label shown.
TEST_F(RecoveryTest, TheNameCheckRemembersTheBackendsNameAndHandsTheRecordOn) {
  useCraftedBackend({{"isusername", {{"flag", 1}, {"msg", {{"username", "13800009999"}, {"question_id", "3"}}}}}});
  auto step = push(UserNameVerifiedViewController::init());
  fill(step->userTextField(), "13800001111");
  next(step);
  EXPECT_EQ(craftedRequests("isusername").at(0).form.at("username"), "13800001111");
  EXPECT_EQ(remembered().userName, "13800009999");
  auto question = std::dynamic_pointer_cast<QuestionViewController>(top());
  ASSERT_TRUE(question);
  EXPECT_EQ(question->infoDict()["username"], "13800009999");
  EXPECT_EQ(question->questionLab()->text(), "您母亲的名字是？");
}

// The label comes from looking up a string id: "0" and "10" are known, while "11", a missing key
// and the number 3 give an empty label. Whatever id arrived is sent back as text, and a missing id
// is sent as an empty string.
TEST_F(RecoveryTest, TheQuestionFollowsTheIdTextAndTheIdGoesBackAsItCame) {
  struct Case {
    nlohmann::json id;
    const char* label;
    const char* sent;
  } cases[] = {
      {"0", "您的出生地是？", "0"},
      {"10", "您的学号（或工号）是？", "10"},
      {"11", "", "11"},
      {nullptr, "", ""},
      {3, "", "3"},
  };
  useCraftedBackend({{"ispwdquestion", {{"flag", 0}, {"msg", "密保答案错误"}}}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id.dump());
    crafted->clearRequests();
    auto question = QuestionViewController::init();
    nlohmann::json info = {{"username", "13800000000"}};
    // The null case leaves question_id out entirely instead of storing a JSON null.
    if (!c.id.is_null()) info["question_id"] = c.id;
    question->setInfoDict(info);
    push(question);
    EXPECT_EQ(question->questionLab()->text(), c.label);

    // An empty answer is refused locally, before any request.
    next(question);
    EXPECT_EQ(toast(*question), "请输入密保答案");
    EXPECT_TRUE(craftedRequests("ispwdquestion").empty());
    passToast();

    fill(question->anwserTextField(), "答");
    next(question);
    auto sent = craftedRequests("ispwdquestion");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].form.at("question_id"), c.sent);
    EXPECT_EQ(sent[0].form.at("username"), "13800000000");
    EXPECT_EQ(toast(*question), "密保答案错误");
    EXPECT_EQ(top(), question);
    // Popping to the root empties the stack, so the next case pushes a fresh question step.
    navigation->popToRootViewControllerAnimated(false);
    drain();
  }
}

// The rules run in a fixed order: the password length (6 to 20) first, so "12345" fails even with
// a matching confirmation; then the confirmation length; then equality. No case reaches the
// backend.
TEST_F(RecoveryTest, TheNewPasswordIsCheckedAndItsConfirmationCompared) {
  struct Case {
    const char* password;
    const char* confirmation;
    const char* toast;
  } cases[] = {
      {"12345", "12345", "请填写6-20位字符或数字"},
      {"123456789012345678901", "x", "请填写6-20位字符或数字"},
      {"123456", "12345", "请输入确认密码"},
      {"123456", "123456789012345678901", "请输入确认密码"},
      {"123456", "123457", "密码不一致,请重新输入"},
  };
  useCraftedBackend({{"resetpassword", {{"flag", 1}, {"msg", "密码重置成功"}}}});
  auto step = push(ResetPasswordViewController::init());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.password) + "/" + c.confirmation);
    fill(step->passwordTextField(), c.password);
    fill(step->passwordConfirTextField(), c.confirmation);
    next(step);
    EXPECT_EQ(toast(*step), c.toast);
    passToast();
  }
  EXPECT_TRUE(craftedRequests("resetpassword").empty());
}

// With a plain controller under the reset step, a successful reset pops back to the single first
// screen and logs the line captured below; the name shown and sent comes from the remembered user
// name.
TEST_F(RecoveryTest, AResetWithoutALoginScreenBelowGoesBackToTheFirstScreen) {
  useCraftedBackend({{"resetpassword", {{"flag", 1}, {"msg", "密码重置成功"}}}});
  foundation::UserStore::rememberUserName(*connection(), "13800001234");
  push(std::make_shared<ui::ViewController>());
  auto step = push(ResetPasswordViewController::init());
  EXPECT_EQ(step->userLab()->text(), "13800001234");
  fill(step->passwordTextField(), "newpass1");
  fill(step->passwordConfirTextField(), "newpass1");
  // The capture has to exist before next() so that the log line written during the reset is
  // recorded.
  base::log::Capture capture;
  next(step);
  EXPECT_EQ(craftedRequests("resetpassword").at(0).form.at("username"), "13800001234");
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  EXPECT_TRUE(capture.contains("no login screen below the password reset"));
  EXPECT_EQ(remembered().passWorld, "newpass1");
}

// A refused reset (flag 0) shows the backend's message, stays on the step and leaves the
// previously remembered password unchanged.
TEST_F(RecoveryTest, AFailedResetLeavesTheRememberedPassword) {
  foundation::UserStore::rememberLogin(*connection(), "13800001234", "oldpass1");
  useCraftedBackend({{"resetpassword", {{"flag", 0}, {"msg", "请先回答密保问题"}}}});
  openLogin();
  auto step = push(ResetPasswordViewController::init());
  fill(step->passwordTextField(), "newpass1");
  fill(step->passwordConfirTextField(), "newpass1");
  next(step);
  EXPECT_EQ(toast(*step), "请先回答密保问题");
  EXPECT_EQ(top(), step);
  EXPECT_EQ(remembered().passWorld, "oldpass1");
}

// Full run against the fixture backend: forget button, name check, a wrong and then a right
// answer, then the new password, ending on the same login screen with both fields prefilled.
TEST_F(RecoveryTest, TheWholeFlowEndsOnTheLoginScreenAndTheNewPasswordLogsIn) {
  const std::string name = freshName();
  // The answer registered here is the one the flow gives on its second try.
  ASSERT_TRUE(backend->members().addMember(name, "oldpass1", "5", "王老师"));
  auto login = openLogin();
  EXPECT_TRUE(tap(login->forgetButton()));
  drain();

  auto verify = std::dynamic_pointer_cast<UserNameVerifiedViewController>(top());
  ASSERT_TRUE(verify);
  fill(verify->userTextField(), name);
  next(verify);
  auto question = std::dynamic_pointer_cast<QuestionViewController>(top());
  ASSERT_TRUE(question);
  EXPECT_EQ(question->questionLab()->text(), "您初中班主任的名字是？");
  fill(question->anwserTextField(), "李老师");
  next(question);
  EXPECT_EQ(toast(*question), "密保答案错误");
  passToast();
  fill(question->anwserTextField(), "王老师");
  next(question);

  auto reset = std::dynamic_pointer_cast<ResetPasswordViewController>(top());
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->userLab()->text(), name);
  fill(reset->passwordTextField(), "newpass1");
  fill(reset->passwordConfirTextField(), "newpass1");
  next(reset);

  ASSERT_EQ(top(), login);
  // The fixture's root plus the login screen; every recovery step has been popped.
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
  EXPECT_EQ(login->nameTextField()->text(), name);
  EXPECT_EQ(login->pwdTextfield()->text(), "newpass1");
  auto stored = remembered();
  EXPECT_EQ(stored.userName, name);
  EXPECT_EQ(stored.passWorld, "newpass1");
  auto raw = rawStored(foundation::UserStore::kPassWorldKey);
  ASSERT_TRUE(raw);
  // The stored password is kept sealed in raw storage even though remembered() returns it in plain
  // text.
  EXPECT_TRUE(store::SecretStore::isSealed(*raw));

  // Logging in with the prefilled fields proves that the backend accepted the new password.
  EXPECT_TRUE(tap(login->loginButton()));
  ASSERT_TRUE(drain());
  EXPECT_EQ(loginsFinished, 1);
  EXPECT_TRUE(foundation::UserController::isLogin());
}

}  // namespace
