/*
 * Builds the password-change screen as a one-section table of four rows whose cells are made once
 * in the constructor and kept in cells_, indexed by the Row enum; every field and background
 * accessor reads through that vector. loadView puts the confirm button in the table footer, and
 * viewDidLoad skins the cells and button, disables the button and wires each field's edits to
 * textFiledInput, which enables it only while inputMeetsRules holds. Tapping the button runs
 * requestModifyPWD, which checks the confirmation before showing a HUD and sending the request.
 * The answer pops the screen on success and otherwise logs or toasts; callbacks hold only a weak
 * reference, so a closed screen ignores them.
 */
#include "member/password/ModifyUserPasswordViewController.h"

#include "foundation/AppHTTPManagerRequests.h"
#include "foundation/models/ResourceModel.h"
#include "member/common/FormFieldCell.h"
#include "member/common/MemberForm.h"
#include "platform/base/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SceneRegistry.h"
#include "shell/conveniences/ButtonBlock.h"
#include "shell/conveniences/Hud.h"
#include "shell/templates/TemplateModel.h"

namespace member {

namespace form = member_form;

namespace {

// Both bounds are inclusive: a 5-character password fails, while 6 and 20 pass.
bool passwordLength(const std::string& text) {
  const auto n = form::length(text);
  return n >= 6 && n <= 20;
}

}  // namespace

// The order must match the Row enum (kName 0 to kConfirmation 3), because the accessors and
// cellForRowAtIndexPath index cells_ by those values; the three password rows pass true, the
// account row does not.
ModifyUserPasswordViewController::ModifyUserPasswordViewController() {
  cells_ = {
      std::make_shared<FormFieldCell>("nameBgView", "nameTextField", "请输入账号（11位手机号）"),
      std::make_shared<FormFieldCell>("pwdBgView", "passwordTextField", "请输入原密码", true),
      std::make_shared<FormFieldCell>("pwdConfirBgVIew", "passwordNewTextField", "请输入6-20位新密码", true),
      std::make_shared<FormFieldCell>("pwdNewConfirBgView", "passwordNewConfiTextField", "请再次输入新密码", true),
  };
}

// The cast yields nullptr when the registry returns nothing or another type, which is why the
// background colour is set only behind the check.
std::shared_ptr<ModifyUserPasswordViewController> ModifyUserPasswordViewController::init() {
  auto screen = std::dynamic_pointer_cast<ModifyUserPasswordViewController>(
      ui::SceneRegistry::shared().instantiate("User", kScene));
  if (screen) screen->tableView()->setBackgroundColor(ui::Color::rgba(0.91, 0.91, 0.91, 1));
  return screen;
}

// Indexing without a bounds check is sound because the constructor always fills exactly kRows (4)
// cells.
std::shared_ptr<ui::TextField> ModifyUserPasswordViewController::nameTextField() const {
  return cells_[kName]->field();
}
std::shared_ptr<ui::TextField> ModifyUserPasswordViewController::passwordTextField() const {
  return cells_[kPassword]->field();
}
std::shared_ptr<ui::TextField> ModifyUserPasswordViewController::passwordNewTextField() const {
  return cells_[kNewPassword]->field();
}
std::shared_ptr<ui::TextField> ModifyUserPasswordViewController::passwordNewConfiTextField() const {
  return cells_[kConfirmation]->field();
}
std::shared_ptr<ui::ImageView> ModifyUserPasswordViewController::nameBgView() const {
  return cells_[kName]->background();
}
std::shared_ptr<ui::ImageView> ModifyUserPasswordViewController::pwdBgView() const {
  return cells_[kPassword]->background();
}
std::shared_ptr<ui::ImageView> ModifyUserPasswordViewController::pwdConfirBgVIew() const {
  return cells_[kNewPassword]->background();
}
std::shared_ptr<ui::ImageView> ModifyUserPasswordViewController::pwdNewConfirBgView() const {
  return cells_[kConfirmation]->background();
}

// The footer is 320 wide and 80 tall; the 300-wide button sits 10 in from each side (10 + 300 + 10
// = 320) and 20 from the top, leaving 16 below it.
void ModifyUserPasswordViewController::loadView() {
  shell::BaseTableViewController::loadView();
  setTitle("修改密码");
  auto table = tableView();
  table->setRowHeight(44);
  table->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
  auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 80});
  footer->setName("modifyFooter");
  modifyBtn_ = ui::Button::create(ui::Button::Type::Custom, {10, 20, 300, 44});
  modifyBtn_->setName("modifyBtn");
  modifyBtn_->setTitle("确认修改");
  footer->addSubview(modifyBtn_);
  table->setTableFooterView(footer);
  // Reloads after the row height and footer are set, so the rows are laid out with both in place.
  table->reloadData();
}

void ModifyUserPasswordViewController::viewDidLoad() {
  shell::BaseTableViewController::viewDidLoad();
  auto skin = form::skin();
  // When form::skin() returns null, every skin lookup below receives this default-constructed
  // value together with the named image.
  const json::Value none;
  form::setBackground(nameBgView(), skin ? skin->reg_cell_bg_top() : none, "reg_cell_bg_top");
  form::setBackground(pwdBgView(), skin ? skin->reg_cell_bg_middle() : none, "reg_cell_bg_middle");
  form::setBackground(pwdConfirBgVIew(), skin ? skin->reg_cell_bg_middle() : none, "reg_cell_bg_middle");
  form::setBackground(pwdNewConfirBgView(), skin ? skin->reg_cell_bg_bottom() : none, "reg_cell_bg_bottom");
  form::setTitleColor(*modifyBtn_, skin ? skin->btn_text_color() : none);
  form::setBackground(modifyBtn_, ui::ControlStateNormal, skin ? skin->user_login_btn() : none, "ui1_user_login_btn");
  form::setBackground(modifyBtn_, ui::ControlStateHighlighted, skin ? skin->user_login_btn_h() : none,
                      "ui1_user_login_btn");
  // Runs after the skinning above, so clearing the cell backgrounds acts on the already skinned
  // table.
  if (shell::TemplateModel::templateStype() == 2) setSecondTemplate();
  // The button stays off until an edit makes textFiledInput check the rules.
  modifyBtn_->setEnabled(false);

  // The handlers capture only a weak reference, so they do not keep the screen alive.
  std::weak_ptr<ModifyUserPasswordViewController> weak = sharedAs<ModifyUserPasswordViewController>();
  for (auto& cell : cells_) {
    // Both editing-changed and editing-did-end trigger the re-check, so the button state follows
    // typing as well as leaving a field.
    cell->field()->addTarget(ui::ControlEventEditingChanged | ui::ControlEventEditingDidEnd, [weak](ui::Control&) {
      if (auto self = weak.lock()) self->textFiledInput();
    });
  }
  shell::button_block::handleWithBlock(
      *modifyBtn_,
      [weak](ui::Button&) {
        auto self = weak.lock();
        if (!self) return;
        self->passwordNewTextField()->resignFirstResponder();
        self->requestModifyPWD();
      },
      ui::ControlEventTouchUpInside);
}

// Only section 0 has rows; any other section reports none.
int ModifyUserPasswordViewController::numberOfRowsInSection(ui::TableView&, int section) {
  return section == 0 ? kRows : 0;
}

std::shared_ptr<ui::TableViewCell> ModifyUserPasswordViewController::cellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
  // A row outside 0..3 or another section gets nullptr rather than an out-of-range read.
  if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= kRows) return nullptr;
  return cells_[static_cast<std::size_t>(indexPath.row)];
}

// For example, an 11-character name with a 5-character current password fails, and so does any
// name that is not exactly 11 long.
bool ModifyUserPasswordViewController::inputMeetsRules() const {
  return form::length(nameTextField()->text()) == 11 && passwordLength(passwordTextField()->text()) &&
         passwordLength(passwordNewTextField()->text()) && passwordLength(passwordNewConfiTextField()->text());
}

void ModifyUserPasswordViewController::textFiledInput() { modifyBtn_->setEnabled(inputMeetsRules()); }

void ModifyUserPasswordViewController::setSecondTemplate() {
  shell::TemplateModel::clearCellBackgroundColorWithView(*tableView());
}

void ModifyUserPasswordViewController::requestModifyPWD() {
  // A typo in an unchecked confirmation would leave the member with a password nobody knows.
  if (passwordNewConfiTextField()->text() != passwordNewTextField()->text()) {
    shell::hud::toastWithText(*this, "密码不一致,请重新输入");
    return;
  }
  // The HUD shown here is dismissed first thing in the callback, on every path that still has the
  // screen.
  shell::hud::HUD(*this);
  std::weak_ptr<ModifyUserPasswordViewController> weak = sharedAs<ModifyUserPasswordViewController>();
  foundation::AppHTTPManagerUser::requestUserModifyWithAccount(
      nameTextField()->text(), passwordTextField()->text(), passwordNewTextField()->text(),
      [weak](const std::shared_ptr<foundation::ResponseModel>& response, const std::optional<net::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        shell::hud::HUDDismiss(*self);
        // A transport error is only logged; the member sees the HUD go away with no toast.
        if (error) {
          base::log::info("the password change failed: {}", error->description());
          return;
        }
        // On success the screen pops back; nothing from the response is kept.
        if (response && response->isSuccess()) {
          if (auto nav = self->navigationController()) nav->popViewControllerAnimated(true);
          return;
        }
        // A null response or a non-success answer is handed to form::toastMessage.
        form::toastMessage(*self, response);
      });
}

}  // namespace member
