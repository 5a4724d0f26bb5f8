/*
 * Exercises the change-password screen as a person would use it. SetUp pushes a plain view
 * controller to stand as the settings screen below. open() pushes the screen made by init(), and
 * fillAll types into all four fields. The cases check that the button is enabled only while every
 * length rule holds, that a mismatched confirmation is caught before anything is sent, that a
 * refusal from the backend keeps the screen with its text, and that a success pops back to the
 * screen below without touching the stored login. A final case covers the skin and template 2.
 */
#include <memory>
#include <string>

#include "member/MemberTestFixture.h"
#include "member/password/ModifyUserPasswordViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

using member::ModifyUserPasswordViewController;
using membertest::MemberTest;

class ModifyPasswordTest : public MemberTest {
 protected:
  void SetUp() override {
    MemberTest::SetUp();
    backend->clearRequests();
    // The settings screen below it.
    push(std::make_shared<ui::ViewController>());
  }
  std::shared_ptr<ModifyUserPasswordViewController> open() {
    return push(ModifyUserPasswordViewController::init());
  }
  void fillAll(const std::shared_ptr<ModifyUserPasswordViewController>& screen, const std::string& name,
               const std::string& password, const std::string& fresh, const std::string& confirmation) {
    fill(screen->nameTextField(), name);
    fill(screen->passwordTextField(), password);
    fill(screen->passwordNewTextField(), fresh);
    fill(screen->passwordNewConfiTextField(), confirmation);
  }
};

TEST_F(ModifyPasswordTest, TheButtonIsEnabledOnlyWhileEveryLengthRuleHolds) {
  // From the cases: the name must be exactly 11 units long, and each password field 6 to 20 units.
  // A 10- or 12-unit name, or a 5- or 21-unit password, disables the button. Letters count the
  // same as digits. A confirmation that differs but has the right length still enables the button,
  // as "all at their bounds" shows.
  struct Case {
    const char* what;
    std::string name, password, fresh, confirmation;
    bool enabled;
  } cases[] = {
      {"all at their bounds", "13800000000", "123456", "12345678901234567890", "123456", true},
      {"letters as the name", "abcdefghijk", "123456", "654321", "654321", true},
      {"10-unit name", "1380000000", "123456", "654321", "654321", false},
      {"12-unit name", "138000000000", "123456", "654321", "654321", false},
      {"5-unit password", "13800000000", "12345", "654321", "654321", false},
      {"21-unit password", "13800000000", "123456789012345678901", "654321", "654321", false},
      {"5-unit new password", "13800000000", "123456", "65432", "654321", false},
      {"21-unit new password", "13800000000", "123456", "123456789012345678901", "654321", false},
      {"5-unit confirmation", "13800000000", "123456", "654321", "65432", false},
      {"21-unit confirmation", "13800000000", "123456", "654321", "123456789012345678901", false},
      {"different confirmation of the right length", "13800000000", "123456", "654321", "654329", true},
  };
  auto screen = open();
  EXPECT_FALSE(screen->modifyBtn()->isEnabled()) << "disabled from the start";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same screen is reused for every case, and the button state follows whatever the four
    // fields hold now.
    fillAll(screen, c.name, c.password, c.fresh, c.confirmation);
    EXPECT_EQ(screen->modifyBtn()->isEnabled(), c.enabled);
  }
  // Emptying a field (as a person deletes its text) disables it again.
  fillAll(screen, "13800000000", "123456", "654321", "654321");
  ASSERT_TRUE(screen->modifyBtn()->isEnabled());
  auto field = screen->passwordTextField();
  ASSERT_TRUE(field->becomeFirstResponder());
  // The whole text is replaced through the editing path, measured in UTF-16 units, so the rules
  // are checked again as they would be after a person deletes the text.
  field->replaceCharacters({0, ui::text::utf16Length(field->text())}, "");
  EXPECT_FALSE(screen->modifyBtn()->isEnabled());
  // The driver refuses a tap on the disabled button, so no request is sent.
  EXPECT_FALSE(ui::Driver::tap(std::static_pointer_cast<ui::Control>(screen->modifyBtn())));
  EXPECT_TRUE(memberRequests("modpassword").empty());
}

TEST_F(ModifyPasswordTest, ADifferentConfirmationIsRefusedBeforeSending) {
  auto screen = open();
  // All lengths are valid, so the button is enabled; the mismatch is caught only when it is
  // tapped.
  fillAll(screen, "13800000000", "demo123", "newpass1", "newpass2");
  ASSERT_TRUE(screen->modifyBtn()->isEnabled());
  EXPECT_TRUE(tap(screen->modifyBtn()));
  ASSERT_TRUE(drain());
  EXPECT_EQ(toast(*screen), "密码不一致,请重新输入");
  EXPECT_TRUE(memberRequests("modpassword").empty());
  EXPECT_EQ(top(), screen);
}

TEST_F(ModifyPasswordTest, ASuccessfulChangeGoesBackAndLeavesTheRememberedLogin) {
  const std::string name = freshName();
  ASSERT_TRUE(backend->members().addMember(name, "oldpass1", "0", "北京"));
  // The old password is stored first, so the last check can show that a successful change leaves
  // it as it was.
  foundation::UserStore::rememberLogin(*connection(), name, "oldpass1");
  auto screen = open();
  auto below = navigation->viewControllers().at(1);

  fillAll(screen, name, "wrongpass", "newpass1", "newpass1");
  EXPECT_TRUE(tap(screen->modifyBtn()));
  ASSERT_TRUE(drain());
  EXPECT_EQ(toast(*screen), "用户名或原密码错误");
  EXPECT_EQ(top(), screen);
  // After the backend refuses, the typed old password stays in its field.
  EXPECT_EQ(screen->passwordTextField()->text(), "wrongpass");
  passToast();

  fillAll(screen, name, "oldpass1", "newpass1", "newpass1");
  EXPECT_TRUE(tap(screen->modifyBtn()));
  ASSERT_TRUE(drain());
  EXPECT_EQ(top(), below);
  auto sent = memberRequests("modpassword");
  ASSERT_EQ(sent.size(), 2u);
  // sent[1] is the second, successful request. It carries the new password as npassword and never
  // sends the confirmation field.
  EXPECT_EQ(sent[1].form.at("npassword"), "newpass1");
  EXPECT_EQ(sent[1].form.count("passwordNewConfi"), 0u);
  EXPECT_TRUE(backend->members().checkPassword(name, "newpass1"));
  EXPECT_EQ(remembered().passWorld, "oldpass1");
}

TEST_F(ModifyPasswordTest, TheSceneTakesTheSkinAndTemplateTwoClearsTheRows) {
  // Template 2, plus a skin whose bottom-row background URL cannot be downloaded.
  describe({{"template", 2}, {"res", {{"reg_cell_bg_bottom", backend->rootURL() + "missing.png"}}}});
  auto screen = open();
  ASSERT_TRUE(drain());
  EXPECT_EQ(screen->tableView()->backgroundColor(), ui::Color::rgba(0.91, 0.91, 0.91, 1));
  ASSERT_TRUE(screen->pwdNewConfirBgView()->image());
  // The missing download falls back to the bundled image of the same name.
  EXPECT_EQ(screen->pwdNewConfirBgView()->image()->name(), "reg_cell_bg_bottom");
  auto highlighted = screen->modifyBtn()->backgroundImageForState(ui::ControlStateHighlighted);
  ASSERT_TRUE(highlighted);
  EXPECT_EQ(highlighted->name(), "ui1_user_login_btn");
  // Template 2 gives each of the four rows a clear background.
  for (int row = 0; row < 4; ++row) {
    auto cell = screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->backgroundColor(), ui::Color::clear());
  }
}

}  // namespace
