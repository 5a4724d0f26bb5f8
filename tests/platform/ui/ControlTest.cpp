/*
 * Drives controls through their target handlers and the test driver. Handlers registered for an
 * event mask run in registration order. A tap is refused when the control or an ancestor is
 * disabled, hidden, transparent or not interactive. Button titles and colours fall back to the
 * normal state. Text fields pass every edit through a delegate that caps length in UTF-16 units
 * and handles focus and return, and secure text stays out of logs and descriptions.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "UiFixture.h"

namespace {

using ui::ControlState;

class ControlTest : public uitest::UiTest {};

TEST_F(ControlTest, TapSendsTouchEventsToEveryHandlerInOrder) {
  auto button = ui::Button::create(ui::Button::Type::Custom, ui::Rect(0, 0, 44, 44));
  std::vector<std::string> seen;
  button->addTarget(ui::ControlEventTouchDown, [&](ui::Control&) { seen.push_back("down"); });
  button->addTarget(ui::ControlEventTouchUpInside, [&](ui::Control&) { seen.push_back("up1"); });
  // One handler listens to two events and can be removed by the returned id. A tap sends only
  // touch events, so this handler runs once.
  auto id = button->addTarget(ui::ControlEventTouchUpInside | ui::ControlEventValueChanged,
                              [&](ui::Control& sender) { seen.push_back(&sender == button.get() ? "up2" : "?"); });
  showInWindow({button});
  EXPECT_TRUE(ui::Driver::tap(button));
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "up1", "up2"}));
  // The tap does not leave the button highlighted.
  EXPECT_FALSE(button->isHighlighted());

  button->removeTarget(id);
  seen.clear();
  // Sending the event directly, with no tap, reaches only the touch-up handler that is left.
  button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(seen, std::vector<std::string>{"up1"});
  // Removing by mask drops the remaining touch handlers, which leaves none.
  button->removeTargets(ui::ControlEventAllTouchEvents);
  EXPECT_EQ(button->targetCount(), 0u);
}

TEST_F(ControlTest, UntappableControlsRefuseTaps) {
  struct Case {
    const char* what;
    // Each setup makes the tap fail in a different way, on the button itself or on its parent.
    void (*setup)(ui::View& parent, ui::Button& button);
  };
  const Case cases[] = {
      {"disabled", [](ui::View&, ui::Button& b) { b.setEnabled(false); }},
      {"hidden", [](ui::View&, ui::Button& b) { b.setHidden(true); }},
      {"transparent", [](ui::View&, ui::Button& b) { b.setAlpha(0); }},
      {"not interactive", [](ui::View&, ui::Button& b) { b.setUserInteractionEnabled(false); }},
      {"hidden parent", [](ui::View& p, ui::Button&) { p.setHidden(true); }},
      {"parent not interactive", [](ui::View& p, ui::Button&) { p.setUserInteractionEnabled(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh parent and button for each case keep one case's setting from carrying into the next.
    auto parent = std::make_shared<ui::View>();
    auto button = ui::Button::create();
    parent->addSubview(button);
    int taps = 0;
    button->addTarget(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++taps; });
    c.setup(*parent, *button);
    EXPECT_FALSE(button->tap());
    EXPECT_EQ(taps, 0);
  }
}

TEST_F(ControlTest, ButtonValuesFallBackToTheNormalState) {
  auto button = ui::Button::create();
  button->setTitle("登录");
  button->setTitle("登录中", ui::ControlStateDisabled);
  button->setTitleColor(ui::Color::rgba(1, 0, 0), ui::ControlStateHighlighted);
  // The selected state has no title of its own, so the normal title is returned.
  EXPECT_EQ(button->titleForState(ui::ControlStateSelected), "登录");
  EXPECT_EQ(button->titleLabel()->text(), "登录");
  button->setEnabled(false);
  // While disabled, the disabled title wins and is also pushed into the title label.
  EXPECT_EQ(button->currentTitle(), "登录中");
  EXPECT_EQ(button->titleLabel()->text(), "登录中");
  button->setEnabled(true);
  button->setHighlighted(true);
  EXPECT_EQ(button->currentTitleColor(), ui::Color::rgba(1, 0, 0));
  EXPECT_EQ(button->titleLabel()->textColor(), ui::Color::rgba(1, 0, 0));
  // Setting nullopt clears the normal title rather than storing an empty one.
  button->setTitle(std::nullopt);
  EXPECT_EQ(button->titleForState(ui::ControlStateNormal), std::nullopt);
}

TEST_F(ControlTest, FindButtonByTitleAndTapIt) {
  auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 480));
  auto panel = std::make_shared<ui::View>(ui::Rect(0, 100, 320, 200));
  root->addSubview(panel);
  auto button = ui::Button::create(ui::Button::Type::Custom, ui::Rect(20, 20, 100, 44));
  button->setTitle("注册");
  panel->addSubview(button);
  int taps = 0;
  button->addTarget(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++taps; });
  showInWindow({root});
  // tapButton searches the tree from root by title and finds the button nested inside panel.
  EXPECT_TRUE(ui::Driver::tapButton(*root, "注册"));
  EXPECT_FALSE(ui::Driver::tapButton(*root, "登录"));
  EXPECT_EQ(taps, 1);
  panel->setHidden(true);
  // Under a hidden panel the search finds nothing.
  EXPECT_EQ(ui::Driver::findButton(*root, "注册"), nullptr);
}

TEST_F(ControlTest, SwitchFlipsAndReportsTheChange) {
  auto toggle = std::make_shared<ui::Switch>();
  int changes = 0;
  toggle->addTarget(ui::ControlEventValueChanged, [&](ui::Control&) { ++changes; });
  // Setting the value in code sends no value-changed event. Only toggle() does.
  toggle->setOn(true);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(toggle->toggle());
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(changes, 1);
}

// ---- text fields -----------------------------------------------------------------------------

// Allows at most `limit` UTF-16 units, as the member forms do.
class LimitDelegate : public ui::TextFieldDelegate {
 public:
  // The limit is counted in UTF-16 units. The default of 11 matches the 11-digit number in the
  // first typing test.
  std::size_t limit = 11;
  bool allowBegin = true;
  std::vector<std::string> events;
  bool textFieldShouldBeginEditing(ui::TextField&) override { return allowBegin; }
  void textFieldDidBeginEditing(ui::TextField&) override { events.push_back("begin"); }
  void textFieldDidEndEditing(ui::TextField&) override { events.push_back("end"); }
  bool textFieldShouldChangeCharacters(ui::TextField& field, ui::TextRange range, const std::string& text) override {
    // New length = current units - replaced units + inserted units. For example, 10 units with an
    // empty range plus one more unit gives 11, which passes at the default limit.
    return ui::text::utf16Length(field.text()) - range.length + ui::text::utf16Length(text) <= limit;
  }
  bool textFieldShouldReturn(ui::TextField& field) override {
    events.push_back("return");
    field.resignFirstResponder();
    // The delegate resigns focus itself and then answers false, so editing ends even though the
    // press reports false.
    return false;
  }
};

class TextFieldTest : public uitest::UiTest {
 protected:
  // Each test gets its own field and delegate, and SetUp shows them in a window.
  std::shared_ptr<ui::TextField> field = std::make_shared<ui::TextField>(ui::Rect(20, 100, 280, 40));
  std::shared_ptr<LimitDelegate> delegate = std::make_shared<LimitDelegate>();
  void SetUp() override {
    UiTest::SetUp();
    field->setDelegate(delegate);
    showInWindow({field});
  }
};

TEST_F(TextFieldTest, TypingAsksTheDelegateForEachCharacter) {
  int changes = 0;
  field->addTarget(ui::ControlEventEditingChanged, [&](ui::Control&) { ++changes; });
  // Of 13 offered digits the delegate accepts 11. Each accepted character fires one
  // editing-changed event.
  EXPECT_FALSE(ui::Driver::type(*field, "1380013800099"));  // two characters too many
  EXPECT_EQ(field->text(), "13800138000");
  EXPECT_EQ(changes, 11);
  // The field stays focused after typing, so only "begin" is logged.
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_EQ(delegate->events, std::vector<std::string>{"begin"});
}

// What a secure field holds is a live secret of the log while it holds it: typed, set by
// code, or made secure afterwards; once the field lets go of it, the log shows it again.
TEST_F(TextFieldTest, ASecureFieldsTextIsMaskedInTheLogWhileItHoldsIt) {
  delegate->limit = 100;
  field->setSecureTextEntry(true);
  field->typeText("pw-typed-1");
  // Text typed into a secure field is masked wherever it appears in a log line.
  EXPECT_EQ(base::log::masked("echo pw-typed-1"), "echo ***");
  field->setText("pw-set-2");
  // Once the text is replaced, only the current text stays masked.
  EXPECT_EQ(base::log::masked("pw-typed-1 pw-set-2"), "pw-typed-1 ***");
  field->setSecureTextEntry(false);
  // Turning secure entry off stops the masking. Turning it back on masks the current text again.
  EXPECT_EQ(base::log::masked("pw-set-2"), "pw-set-2");
  field->setSecureTextEntry(true);
  EXPECT_EQ(base::log::masked("pw-set-2"), "***");
  {
    auto other = std::make_shared<ui::TextField>();
    other->setText("pw-other-3");
    other->setSecureTextEntry(true);
    // Text set before the field became secure is masked as well.
    EXPECT_EQ(base::log::masked("pw-other-3"), "***");
  }
  // The other field is destroyed at the end of the block, so its text is no longer masked.
  EXPECT_EQ(base::log::masked("pw-other-3"), "pw-other-3");
}

TEST_F(TextFieldTest, LimitsCountUtf16Units) {
  delegate->limit = 3;
  // Each of the two characters takes one unit, and the emoji would make 4 against a limit of 3.
  // Only the 2 characters are accepted and counted.
  EXPECT_EQ(field->typeText("密码😀"), 2u);  // the emoji takes two units
  EXPECT_EQ(field->text(), "密码");
  delegate->limit = 4;
  field->typeText("😀");
  EXPECT_EQ(field->text(), "密码😀");
  // Replacing a range counts in units too: drop the emoji, put in one letter.
  EXPECT_TRUE(field->replaceCharacters({2, 2}, "a"));
  EXPECT_EQ(field->text(), "密码a");
}

TEST_F(TextFieldTest, RefusedBeginKeepsTheFieldUntouched) {
  delegate->allowBegin = false;
  // The delegate refuses to begin, so no character is offered.
  EXPECT_FALSE(ui::Driver::type(*field, "abc"));
  EXPECT_EQ(field->text(), "");
  EXPECT_FALSE(field->isEditing());
}

TEST_F(TextFieldTest, ReturnKeyAndFocusMoves) {
  auto other = std::make_shared<ui::TextField>();
  std::vector<std::string> otherEvents;
  other->addTarget(ui::ControlEventEditingDidBegin, [&](ui::Control&) { otherEvents.push_back("begin"); });
  ui::Driver::type(*field, "a");
  // Focus moving to the other field ends editing on the first one.
  EXPECT_TRUE(other->becomeFirstResponder());  // takes the focus from the first field
  EXPECT_FALSE(field->isEditing());
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"begin", "end"}));
  EXPECT_EQ(otherEvents, std::vector<std::string>{"begin"});

  ui::Driver::type(*field, "b");
  EXPECT_FALSE(ui::Driver::pressReturn(*field));  // the delegate answers no, after resigning
  EXPECT_FALSE(field->isEditing());
  EXPECT_EQ(delegate->events.back(), "end");
}

TEST_F(TextFieldTest, SecureTextNeverShowsInDescriptions) {
  field->setSecureTextEntry(true);
  field->setText("secret12");
  // The description shows a run of 8 asterisks for the 8-character value.
  EXPECT_EQ(field->describe().find("secret"), std::string::npos);
  EXPECT_NE(field->describe().find("********"), std::string::npos);
  field->setText("");
  // When the text is empty, the placeholder appears in the description.
  field->setPlaceholder("请输入密码");
  EXPECT_NE(field->describe().find("请输入密码"), std::string::npos);
}

}  // namespace
