/*
 * Builds the screen shared by the recovery steps. loadView creates the panel and the next button,
 * viewDidLoad styles them and wires the tap, and the subclass's nextHandler does the step's own
 * work. Subclasses add their fields to bgView() after calling loadView here, so the panel must
 * exist first.
 */
#include "member/recovery/RecoveryStepViewController.h"

#include "foundation/models/ColorHelpers.h"
#include "foundation/models/ResourceModel.h"
#include "member/common/MemberForm.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "shell/conveniences/ButtonBlock.h"

namespace member {

namespace form = member_form;

RecoveryStepViewController::RecoveryStepViewController(ui::Rect panelFrame, std::string nextTitle)
    : panelFrame_(panelFrame), nextTitle_(std::move(nextTitle)) {}

// Fields are 280 wide at x 10 and are added to the panel, so y is measured from the panel's top. A
// 44-high panel holds one field and an 88-high panel holds two.
std::shared_ptr<ui::TextField> RecoveryStepViewController::makeField(const std::string& name,
                                                                     const std::string& placeholder, double y,
                                                                     bool secure) {
  auto field = std::make_shared<ui::TextField>(ui::Rect{10, y, 280, 44});
  field->setName(name);
  field->setPlaceholder(placeholder);
  field->setSecureTextEntry(secure);
  return field;
}

void RecoveryStepViewController::loadView() {
  shell::BaseViewController::loadView();
  bgView_ = std::make_shared<ui::View>(panelFrame_);
  bgView_->setName("bgView");
  bgView_->setBackgroundColor(ui::Color::whiteColor());
  view()->addSubview(bgView_);
  // The button sits 20 below the panel. For a panel {10, 84, 300, 44}, maxY is 128, so the
  // button's top is 148.
  nextButton_ = ui::Button::create(ui::Button::Type::Custom, {10, panelFrame_.maxY() + 20, 300, 44});
  nextButton_->setName("nextButton");
  nextButton_->setTitle(nextTitle_);
  view()->addSubview(nextButton_);
}

void RecoveryStepViewController::viewDidLoad() {
  shell::BaseViewController::viewDidLoad();
  view()->setBackgroundColor(foundation::color_helpers::colorWithHexString("#f8f8f8"));
  form::stylePanel(*bgView_);
  auto skin = form::skin();
  const json::Value none;
  form::setTitleColor(*nextButton_, skin ? skin->btn_text_color() : none);
  form::setBackground(nextButton_, ui::ControlStateNormal, skin ? skin->next_button() : none, "ui1_user_login_btn");
  // The block holds only a weak reference, so the button does not keep the controller alive. A tap
  // after the controller is gone does nothing.
  std::weak_ptr<RecoveryStepViewController> weak = sharedAs<RecoveryStepViewController>();
  shell::button_block::handleWithBlock(
      *nextButton_,
      [weak](ui::Button&) {
        auto self = weak.lock();
        if (!self) return;
        self->view()->endEditing();
        self->nextHandler();
      },
      ui::ControlEventTouchUpInside);
}

}  // namespace member
