/*
 * Drives a real window, holding a two-field form inside a navigation controller, through the
 * program's CommandRunner with script text. Each test runs scripts through run(), then checks the
 * field text, the picker callbacks recorded by the fixture, and the error stream, one line per
 * refused command. The password field's delegate caps its length and counts return keys.
 */
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/CommandRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StringPicker.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/UiFixture.h"

namespace {

using ui::Rect;

// At most six characters; counts the return key.
class PasswordRule : public ui::TextFieldDelegate {
 public:
  bool textFieldShouldChangeCharacters(ui::TextField& field, ui::TextRange range, const std::string& text) override {
    // Length after the change is the current length, minus the replaced range, plus the insertion,
    // all in UTF-16 units. With "12345" and "6" inserted over an empty range, 5 - 0 + 1 = 6 is
    // allowed; a seventh character gives 7 and is refused.
    return ui::text::utf16Length(field.text()) - range.length + ui::text::utf16Length(text) <= 6;
  }
  bool textFieldShouldReturn(ui::TextField&) override {
    ++returns;
    return true;
  }
  int returns = 0;
};

// A form with two fields, a button that shows a question picker and a disabled login button,
// driven through the program's own commands.
class ScreenCommandsTest : public uitest::UiTest {
 protected:
  std::shared_ptr<ui::Window> window = ui::Window::create();
  std::shared_ptr<ui::ViewController> form = std::make_shared<ui::ViewController>();
  std::shared_ptr<ui::TextField> name = std::make_shared<ui::TextField>(Rect(20, 120, 280, 40));
  std::shared_ptr<ui::TextField> password = std::make_shared<ui::TextField>(Rect(20, 170, 280, 40));
  std::shared_ptr<PasswordRule> rule = std::make_shared<PasswordRule>();
  std::vector<std::string> picked;
  int cancelled = 0;

  void SetUp() override {
    UiTest::SetUp();
    name->setName("nameTextField");
    name->setPlaceholder("请输入 用户名");
    password->setName("passWordTextField");
    password->setPlaceholder("密码");
    password->setSecureTextEntry(true);
    password->setDelegate(rule);
    auto question = ui::Button::create(ui::Button::Type::System, Rect(20, 220, 280, 44));
    question->setName("questionBtn");
    question->setTitle("选择问题");
    // The button is captured as a raw pointer. The handler is stored on the button, so this keeps
    // the handler from holding the button itself.
    question->addTarget(ui::ControlEventTouchUpInside, [this, q = question.get()](ui::Control&) {
      // Choosing a row records its text in `picked`; cancelling counts in `cancelled`.
      ui::StringPicker::show(
          std::string("密保问题"), {"你的生日", "你的学校"}, 0,
          [this](ui::StringPicker&, std::size_t, const std::string& row) { picked.push_back(row); },
          [this](ui::StringPicker&) { ++cancelled; }, q->sharedAs<ui::View>());
    });
    auto login = ui::Button::create(ui::Button::Type::System, Rect(20, 270, 280, 44));
    login->setName("loginBtn");
    login->setTitle("登录");
    // Disabled, so "tap loginBtn" must be refused.
    login->setEnabled(false);
    for (std::shared_ptr<ui::View> v : std::vector<std::shared_ptr<ui::View>>{name, password, question, login})
      form->view()->addSubview(v);
    window->setRootViewController(std::make_shared<ui::NavigationController>(form));
    window->makeKeyAndVisible();
  }

  // Runs the script; returns the error stream.
  std::string run(const std::string& script) {
    app::CommandRunner::Settings settings;
    settings.virtualTime = true;
    // The runner reaches this fixture's window through a callback.
    settings.window = [this] { return window; };
    std::ostringstream out, err;
    app::CommandRunner runner(settings, out, err);
    app::CommandInput in(script, "the script");
    runner.run(in);
    // Output is kept for checks on the tree; the error stream is returned.
    out_ = out.str();
    return err.str();
  }
  std::string out_;
};

TEST_F(ScreenCommandsTest, TypeTakesQuotedFieldsAndTextsAndEmptiesWithoutText) {
  // A quoted field is matched by its placeholder, and the remaining words are joined with one
  // space. A quoted text keeps its leading and trailing spaces and its escaped quote.
  const std::string err = run(
      "type \"请输入 用户名\" 张 三\n"
      "type passWordTextField \" a\\\"b \"\n"
      "key return\n");
  EXPECT_EQ(err, "");
  EXPECT_EQ(name->text(), "张 三");
  EXPECT_EQ(password->text(), " a\"b ");
  EXPECT_EQ(rule->returns, 1);

  // "#1" counts visible elements from 1, so it is the name field. An empty quoted text empties a
  // field.
  EXPECT_EQ(run("type #1\ntype 密码 \"\"\n"), "");
  EXPECT_EQ(name->text(), "");
  EXPECT_EQ(password->text(), "");
}

TEST_F(ScreenCommandsTest, ThePickerIsAnsweredByRowTextOrCancel) {
  // "pick 1" picks by index and "pick 你的生日" by row text. "#3" is questionBtn, the third of four
  // elements. "2" is past the last row. typing is refused while the sheet shows. The final "pick
  // 0" comes after the sheet has closed.
  const std::string err = run(
      "tap questionBtn\npick 1\n"
      "tap 选择问题\npick 你的生日\n"
      "tap #3\ntree\npick 2\ntype nameTextField x\npick cancel\n"
      "pick 0\n");
  EXPECT_EQ(picked, (std::vector<std::string>{"你的学校", "你的生日"}));
  EXPECT_EQ(cancelled, 1);
  EXPECT_NE(out_.find("picker \"密保问题\": [0] \"你的生日\" *  [1] \"你的学校\""), std::string::npos) << out_;
  EXPECT_EQ(err,
            "pick: no row \"2\" — rows: 0 \"你的生日\", 1 \"你的学校\" (or cancel)\n"
            "type: field \"请输入 用户名\" (nameTextField) refused: a picker sheet is showing\n"
            "pick: no picker is showing\n");
}

TEST_F(ScreenCommandsTest, RefusalsAndMissesSayWhyOnOneLine) {
  // The login button is disabled, the password exceeds the rule's six characters, "登录" is a button
  // rather than a field, and "#9" is past the four elements.
  const std::string err = run(
      "tap loginBtn\n"
      "type passWordTextField 12345678\n"
      "type 登录 x\n"
      "tap #9\n"
      "key return\n");
  // The secret stays hidden in the message about what the field took.
  EXPECT_EQ(err,
            "tap: button \"登录\" (loginBtn) refused: \"登录\" is disabled\n"
            "type: field \"密码\" (passWordTextField) took 6 of 8 characters; it shows \"******\"\n"
            "type: no visible field \"登录\" — fields here: \"请输入 用户名\" (nameTextField), \"密码\" "
            "(passWordTextField)\n"
            "tap: no visible \"#9\" — elements here: \"请输入 用户名\" (nameTextField), \"密码\" (passWordTextField), "
            "\"选择问题\" (questionBtn), \"登录\" (loginBtn)\n");
  // Only the first six of the eight characters were taken.
  EXPECT_EQ(password->text(), "123456");
  EXPECT_EQ(rule->returns, 1);  // the password field was still being edited
}

}  // namespace
