/*
 * Tests the registration screen: the order of its input rules, the security-question picker, the
 * request it sends, how it handles acceptance, refusal and network failure, its skin, and the
 * terms page. RegisterTest puts a login screen at the bottom of the stack, so a successful
 * registration has a screen to go back to. fillForm sets every field from a Form whose defaults
 * pass all the rules, so each case changes only the field it tests. pickQuestion drives the picker
 * sheet that the question field opens instead of a keyboard.
 */
#include <memory>
#include <string>

#include "member/MemberTestFixture.h"
#include "member/common/SecurityQuestions.h"
#include "member/login/UserLoginViewController.h"
#include "member/register/UserProtocolViewController.h"
#include "member/register/UserRegisterViewController.h"
#include "foundation/models/UserModel.h"
#include "platform/base/Url.h"
#include "platform/ui/Button.h"
#include "platform/ui/Checkbox.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

using member::UserRegisterViewController;
using membertest::MemberTest;

// Returns n copies of unit concatenated; n of zero or less gives an empty string.
std::string repeat(const std::string& unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}

class RegisterTest : public MemberTest {
 protected:
  void SetUp() override {
    MemberTest::SetUp();
    backend->clearRequests();
    // The login screen sits under every register screen, so popping after success lands on it.
    push(std::shared_ptr<ui::ViewController>(member::UserLoginViewController::init()));
  }
  std::shared_ptr<UserRegisterViewController> openRegister() {
    return push(UserRegisterViewController::init());
  }
  // Taps the question field and picks row `index` of the sheet it opens.
  void pickQuestion(const std::shared_ptr<UserRegisterViewController>& screen, std::size_t index) {
    // A finger on the field asks to begin editing; the screen answers with the sheet.
    EXPECT_FALSE(screen->questionTextField()->becomeFirstResponder());
    // The sheet opened by the tap above; without it the pick below has nothing to act on.
    auto picker = ui::StringPicker::current();
    ASSERT_TRUE(picker);
    // Every opening starts on row 0, whichever row was picked last time.
    EXPECT_EQ(picker->selectedIndex(), 0u);
    picker->pick(index);
  }
  // Defaults pass every rule: an 11-unit name, question row 0, a two-character answer, matching
  // 7-unit passwords and the terms ticked.
  struct Form {
    std::string name = "13912345678";
    std::size_t question = 0;
    bool pickQuestion = true;
    std::string answer = "北京";
    std::string password = "secret1";
    std::string confirmation = "secret1";
    bool ticked = true;
  };
  void fillForm(const std::shared_ptr<UserRegisterViewController>& screen, const Form& form) {
    fill(screen->nameTextField(), form.name);
    // Cleared first, so a form with pickQuestion false really has no question.
    screen->questionTextField()->setText("");
    if (form.pickQuestion) pickQuestion(screen, form.question);
    fill(screen->answerTextField(), form.answer);
    fill(screen->passwordTextField(), form.password);
    fill(screen->passwordConfirTextField(), form.confirmation);
    // The box starts ticked, so it is tapped only when the wanted state differs.
    if (screen->checkBox()->isChecked() != form.ticked) { EXPECT_TRUE(ui::Driver::tap(*screen->checkBox())); }
  }
};

// Each case reports only the first rule that fails. Lengths are counted in units: each Chinese
// character counts as one in the name, and the escaped character at the end of one name counts as
// two (9 + 2 = 11). In the answer a Chinese character weighs two, so 19 of them (38) pass and 20
// (40) fail, the same limits as 2 to 38 ASCII characters.
TEST_F(RegisterTest, TheCheckShowsTheFirstFailingRuleInOrder) {
  struct Case {
    const char* what;
    Form form;
    const char* toast;  // nullptr: the form passes
  };
  auto with = [](auto change) {
    Form f;
    change(f);
    return f;
  };
  const Case cases[] = {
      {"all valid", Form{}, nullptr},
      {"10-unit name", with([](Form& f) { f.name = "1391234567"; }), "请填写账号11位手机号"},
      {"12-unit name", with([](Form& f) { f.name = "139123456789"; }), "请填写账号11位手机号"},
      {"11 letters", with([](Form& f) { f.name = "abcdefghijk"; }), nullptr},
      {"9 letters and a character of two units", with([](Form& f) { f.name = "abcdefghi\xF0\x9F\x98\x80"; }), nullptr},
      {"11 Chinese characters", with([](Form& f) { f.name = repeat("中", 11); }), nullptr},
      {"bad name first, everything else bad too",
       with([](Form& f) {
         // Everything is wrong here, yet the name rule's toast is the one expected, which shows
         // that the name is checked first.
         f.name = "1";
         f.pickQuestion = false;
         f.answer = "";
         f.password = "1";
         f.ticked = false;
       }),
       "请填写账号11位手机号"},
      {"no question", with([](Form& f) { f.pickQuestion = false; }), "请选择密保问题"},
      {"no answer", with([](Form& f) { f.answer = ""; }), "请输入密保答案"},
      {"1 ASCII", with([](Form& f) { f.answer = "a"; }), "请输入密保答案"},
      {"2 ASCII", with([](Form& f) { f.answer = "ab"; }), nullptr},
      {"38 ASCII", with([](Form& f) { f.answer = repeat("a", 38); }), nullptr},
      {"39 ASCII", with([](Form& f) { f.answer = repeat("a", 39); }), "请输入密保答案"},
      {"19 Chinese", with([](Form& f) { f.answer = repeat("京", 19); }), nullptr},
      {"20 Chinese", with([](Form& f) { f.answer = repeat("京", 20); }), "请输入密保答案"},
      {"1 Chinese", with([](Form& f) { f.answer = "京"; }), nullptr},
      {"ASCII then Chinese", with([](Form& f) { f.answer = "a京"; }), nullptr},
      {"5-unit password, wrong confirmation",
       with([](Form& f) {
         f.password = "12345";
         f.confirmation = "x";
       }),
       "请填写6-20位字符或数字"},
      {"6-unit passwords", with([](Form& f) { f.password = f.confirmation = "123456"; }), nullptr},
      {"20-unit passwords", with([](Form& f) { f.password = f.confirmation = repeat("p", 20); }), nullptr},
      {"21-unit password", with([](Form& f) { f.password = f.confirmation = repeat("p", 21); }), "请填写6-20位字符或数字"},
      {"5-unit confirmation", with([](Form& f) { f.confirmation = "12345"; }), "请输入确认密码"},
      {"21-unit confirmation", with([](Form& f) { f.confirmation = repeat("p", 21); }), "请输入确认密码"},
      {"confirmation longer by one",
       with([](Form& f) {
         f.password = "abcdef";
         f.confirmation = "abcdefg";
       }),
       "密码不一致,请重新输入"},
      {"terms unticked", with([](Form& f) { f.ticked = false; }), "请阅读并勾选《使用条款和隐私政策》"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto screen = openRegister();
    fillForm(screen, c.form);
    // Only failing forms are submitted; submitting a valid form would send a register request, and
    // the final check expects none.
    if (c.toast) {
      // The register button with this input: the rule's toast, and nothing is sent.
      EXPECT_TRUE(tap(screen->registerBtn()));
      drain();
      EXPECT_EQ(toast(*screen), c.toast);
      EXPECT_TRUE(memberRequests("register").empty());
    }
    // checkInputContent is true only for a passing form and, when it fails, shows the same toast
    // again; a passing form leaves the toast empty.
    EXPECT_EQ(screen->checkInputContent(), c.toast == nullptr);
    EXPECT_EQ(toast(*screen), c.toast ? c.toast : "");
    // Pops the screen, so each case starts with a new register screen over the login screen.
    navigation->popViewControllerAnimated(false);
    drain();
  }
  EXPECT_TRUE(memberRequests("register").empty());
}

// Picking a question sets its text and the answer's placeholder but keeps the answer already
// typed; a cancelled sheet changes nothing; and the request carries the picked question's id.
TEST_F(RegisterTest, TheQuestionFieldOpensThePickerAndSetsTheAnswerHint) {
  auto screen = openRegister();
  EXPECT_TRUE(screen->checkBox()->isChecked()) << "ticked from the start";
  fill(screen->answerTextField(), "已填");

  pickQuestion(screen, 7);
  EXPECT_FALSE(screen->questionTextField()->isEditing()) << "no keyboard for the question";
  EXPECT_EQ(screen->questionTextField()->text(), "您的生日是？");
  EXPECT_EQ(screen->answerTextField()->placeholder(), "19000101");
  EXPECT_EQ(screen->answerTextField()->text(), "已填");

  pickQuestion(screen, 6);  // starts at the first row again
  EXPECT_EQ(screen->questionTextField()->text(), "您的姓名是？");
  EXPECT_EQ(screen->answerTextField()->placeholder(), "1-9个中文或2-38个英文");

  EXPECT_FALSE(screen->questionTextField()->becomeFirstResponder());
  auto picker = ui::StringPicker::current();
  ASSERT_TRUE(picker);
  // Moving the selection without picking leaves the field's text as it was once the sheet is
  // cancelled.
  picker->selectRow(3);
  picker->cancel();
  EXPECT_EQ(screen->questionTextField()->text(), "您的姓名是？");

  // The sheet lists the shared questions; the id sent is the question's.
  EXPECT_EQ(screen->dataAry(), member::SecurityQuestions::texts());
  EXPECT_EQ(screen->dataDiction().at("您的学号（或工号）是？"), "10");
  const std::string name = freshName();
  fill(screen->nameTextField(), name);
  fill(screen->answerTextField(), "张三");
  fill(screen->passwordTextField(), "secret1");
  fill(screen->passwordConfirTextField(), "secret1");
  // The terms box is ticked from the start, so no tap is needed before registering.
  EXPECT_TRUE(tap(screen->registerBtn()));
  ASSERT_TRUE(drain());
  auto sent = memberRequests("register");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].form.at("question_id"), "6");
  EXPECT_EQ(sent[0].form.at("username"), name);
  EXPECT_EQ(sent[0].form.at("answer"), "张三");
  // The confirmation field is checked locally but is not part of the request.
  EXPECT_EQ(sent[0].form.count("passwordConfir"), 0u);
}

// After acceptance the message is shown and the screen leaves 0.5 s later: it is still on top at
// 0.4 s and gone after another 0.1 s.
TEST_F(RegisterTest, AnAcceptedRegistrationShowsTheMessageAndGoesBackHalfASecondLater) {
  auto screen = openRegister();
  Form form;
  form.name = freshName();
  fillForm(screen, form);
  EXPECT_TRUE(tap(screen->registerBtn()));
  ASSERT_TRUE(drain());
  EXPECT_EQ(toast(*screen), "注册成功");
  advance(0.4);
  EXPECT_EQ(top(), screen);
  advance(0.1);
  EXPECT_NE(top(), screen);
  EXPECT_TRUE(std::dynamic_pointer_cast<member::UserLoginViewController>(top()));
  EXPECT_TRUE(backend->members().findByName(form.name));
  EXPECT_FALSE(foundation::UserController::isLogin()) << "registration does not log in";
}

// A refusal shows the backend's message and a transport failure shows a generic network toast; in
// both cases the screen and its fields stay.
TEST_F(RegisterTest, ARefusalOrANetworkErrorKeepsTheScreen) {
  auto screen = openRegister();
  Form form;
  form.name = freshName();
  ASSERT_TRUE(backend->members().addMember(form.name, "other1", "0", "x"));
  fillForm(screen, form);
  EXPECT_TRUE(tap(screen->registerBtn()));
  ASSERT_TRUE(drain());
  EXPECT_EQ(toast(*screen), "该用户名已被注册");
  advance(1.0);
  EXPECT_EQ(top(), screen);
  EXPECT_EQ(screen->nameTextField()->text(), form.name);
  passToast();

  // Nothing listens on this port, so the next request fails in transport rather than getting an
  // answer.
  useBackend("http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::unusedPort()) + "/");
  EXPECT_TRUE(tap(screen->registerBtn()));
  ASSERT_TRUE(drain());
  EXPECT_EQ(toast(*screen), "网络出错，请重试!");
  advance(1.0);
  EXPECT_EQ(top(), screen);
}

// A skin URL that loads gives a downloaded image with no name; a URL that fails, or no URL at all,
// falls back to the application image named after the key. The colour "#0000ff" becomes components
// on a 0-to-1 scale.
TEST_F(RegisterTest, TheFormTakesTheSkinAndTheTemplate) {
  describe({{"template", "2"},
            {"res",
             {{"btn_text_color", "#0000ff"},
              {"reg_cell_bg_top", backend->rootURL() + "static/skin/reg_cell_bg_top.png"},
              {"reg_cell_bg_bottom", backend->rootURL() + "missing.png"}}}});
  auto screen = openRegister();
  // Waits for the skin downloads, so the images checked below are final.
  ASSERT_TRUE(drain());
  ASSERT_TRUE(screen->nameBgView()->image());
  EXPECT_EQ(screen->nameBgView()->image()->name(), "") << "downloaded";
  ASSERT_TRUE(screen->pwdConfirBgVIew()->image());
  EXPECT_EQ(screen->pwdConfirBgVIew()->image()->name(), "reg_cell_bg_bottom");
  ASSERT_TRUE(screen->questionBgView()->image()) << "no skin URL: the application's image";
  EXPECT_EQ(screen->questionBgView()->image()->name(), "reg_cell_bg_middle");
  auto highlighted = screen->registerBtn()->backgroundImageForState(ui::ControlStateHighlighted);
  ASSERT_TRUE(highlighted);
  EXPECT_EQ(highlighted->name(), "ui1_user_login_btn");
  EXPECT_EQ(screen->registerBtn()->titleColorForState(ui::ControlStateNormal), ui::Color::rgba(0, 0, 1, 1));
  // Template 2: the rows of section 0 are clear.
  for (int row = 0; row < 5; ++row) {
    auto cell = screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    ASSERT_TRUE(cell) << row;
    EXPECT_EQ(cell->backgroundColor(), ui::Color::clear()) << row;
  }
}

// The terms page loads the agreement address with the member's session id added; the query is
// compared as a map, so its order does not matter.
TEST_F(RegisterTest, TheTermsPageLoadsTheAgreementWithTheSession) {
  auto model = std::make_shared<foundation::UserModel>();
  model->setSessionId("S-terms");
  foundation::UserController::sharedUserController().setUserModel(model);
  auto screen = openRegister();
  EXPECT_TRUE(tap(screen->protocolButton()));
  drain();
  auto terms = std::dynamic_pointer_cast<member::UserProtocolViewController>(top());
  ASSERT_TRUE(terms);
  ASSERT_TRUE(runUntil([&] { return !terms->webView()->isLoading(); }));
  ASSERT_TRUE(terms->request());
  EXPECT_EQ(member::UserProtocolViewController::agreementURL(),
            backend->rootURL() + "index.php?m=doc&c=index&a=index&appid=1001&cnt=agreement");
  // The session rule adds the member's session (the query's order is the rule's own).
  const std::string url = terms->request()->url;
  // rfind with position 0 tests only for a prefix: the loaded URL has to start with the backend
  // root followed by index.php?.
  EXPECT_EQ(url.rfind(backend->rootURL() + "index.php?", 0), 0u) << url;
  const std::map<std::string, std::string> query = {{"m", "doc"},     {"c", "index"},       {"a", "index"},
                                                    {"appid", "1001"}, {"cnt", "agreement"}, {"session_id", "S-terms"}};
  EXPECT_EQ(base::url::queryDictionary(url), query);
  EXPECT_NE(terms->webView()->html().find("用户协议"), std::string::npos);
}

}  // namespace
