/*
 * Drives the registration form as a one-section table. Its five rows are cells built once in the
 * constructor, in the order of the Row enum that the outlet accessors and the data source index
 * by. initData loads the security questions into a display list and a text-to-id map. The picker
 * fills the question field from the list, and registerHandler turns the chosen text back into an
 * id. checkInputContent gates registerHandler, whose callback shows the backend's message and,
 * after an accepted registration, schedules pop.
 */
#include "member/register/UserRegisterViewController.h"

#include "foundation/AppHTTPManagerRequests.h"
#include "foundation/models/ResourceModel.h"
#include "member/common/FormFieldCell.h"
#include "member/common/MemberForm.h"
#include "member/common/SecurityQuestions.h"
#include "member/register/UserProtocolViewController.h"
#include "platform/base/Log.h"
#include "platform/base/MainLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Checkbox.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SceneRegistry.h"
#include "platform/ui/StringPicker.h"
#include "shell/conveniences/ButtonBlock.h"
#include "shell/conveniences/Hud.h"
#include "shell/templates/TemplateModel.h"

namespace member {

namespace form = member_form;

// Cells are made here rather than in loadView so the outlet accessors work from construction.
// Their order must match kName through kConfirmation.
UserRegisterViewController::UserRegisterViewController() {
  cells_ = {
      std::make_shared<FormFieldCell>("nameBgView", "nameTextField", "请输入11位手机号"),
      std::make_shared<FormFieldCell>("questionBgView", "questionTextField", "请选择密保问题"),
      std::make_shared<FormFieldCell>("answerBgView", "answerTextField", "请输入密保答案"),
      std::make_shared<FormFieldCell>("pwdBgView", "passwordTextField", "请输入6-20位密码", true),
      std::make_shared<FormFieldCell>("pwdConfirBgVIew", "passwordConfirTextField", "请再次输入密码", true),
  };
}

std::shared_ptr<UserRegisterViewController> UserRegisterViewController::init() {
  return std::dynamic_pointer_cast<UserRegisterViewController>(ui::SceneRegistry::shared().instantiate("User", kScene));
}

std::shared_ptr<ui::TextField> UserRegisterViewController::nameTextField() const { return cells_[kName]->field(); }
std::shared_ptr<ui::TextField> UserRegisterViewController::questionTextField() const {
  return cells_[kQuestion]->field();
}
std::shared_ptr<ui::TextField> UserRegisterViewController::answerTextField() const { return cells_[kAnswer]->field(); }
std::shared_ptr<ui::TextField> UserRegisterViewController::passwordTextField() const {
  return cells_[kPassword]->field();
}
std::shared_ptr<ui::TextField> UserRegisterViewController::passwordConfirTextField() const {
  return cells_[kConfirmation]->field();
}
std::shared_ptr<ui::ImageView> UserRegisterViewController::nameBgView() const { return cells_[kName]->background(); }
std::shared_ptr<ui::ImageView> UserRegisterViewController::questionBgView() const {
  return cells_[kQuestion]->background();
}
std::shared_ptr<ui::ImageView> UserRegisterViewController::answerBgView() const {
  return cells_[kAnswer]->background();
}
std::shared_ptr<ui::ImageView> UserRegisterViewController::pwdBgView() const { return cells_[kPassword]->background(); }
std::shared_ptr<ui::ImageView> UserRegisterViewController::pwdConfirBgVIew() const {
  return cells_[kConfirmation]->background();
}

void UserRegisterViewController::loadView() {
  shell::BaseTableViewController::loadView();
  setTitle("注册");
  auto table = tableView();
  table->setRowHeight(FormFieldCell::kHeight);
  table->setSeparatorStyle(ui::TableView::SeparatorStyle::None);

  auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 120});
  footer->setName("registerFooter");
  checkBox_ = ui::Checkbox::create({10, 10, 120, 30});
  checkBox_->setName("checkBox");
  checkBox_->setTitle("我已阅读并同意");
  protocolButton_ = ui::Button::create(ui::Button::Type::Custom, {130, 10, 180, 30});
  protocolButton_->setName("protocolButton");
  protocolButton_->setTitle("《使用条款和隐私政策》");
  registerBtn_ = ui::Button::create(ui::Button::Type::Custom, {10, 56, 300, 44});
  registerBtn_->setName("registerBtn");
  registerBtn_->setTitle("注册");
  footer->addSubview(checkBox_);
  footer->addSubview(protocolButton_);
  footer->addSubview(registerBtn_);
  table->setTableFooterView(footer);
  // The form's rows exist from the start, as a static table's do.
  table->reloadData();
}

void UserRegisterViewController::viewDidLoad() {
  shell::BaseTableViewController::viewDidLoad();
  shell::TemplateModel::modifyTemplateWithView(tableView(), registerBtn_, ui::Color::blackColor(), *this);
  initData();

  auto skin = form::skin();
  const json::Value none;
  // Row backgrounds follow position: the first row takes the top image, the last takes the bottom
  // image, and the three between take the middle one. When no skin is loaded, an empty json value
  // is passed in place of the skin's entry.
  form::setBackground(nameBgView(), skin ? skin->reg_cell_bg_top() : none, "reg_cell_bg_top");
  form::setBackground(questionBgView(), skin ? skin->reg_cell_bg_middle() : none, "reg_cell_bg_middle");
  form::setBackground(answerBgView(), skin ? skin->reg_cell_bg_middle() : none, "reg_cell_bg_middle");
  form::setBackground(pwdBgView(), skin ? skin->reg_cell_bg_middle() : none, "reg_cell_bg_middle");
  form::setBackground(pwdConfirBgVIew(), skin ? skin->reg_cell_bg_bottom() : none, "reg_cell_bg_bottom");
  form::setTitleColor(*registerBtn_, skin ? skin->btn_text_color() : none);
  form::setBackground(registerBtn_, ui::ControlStateNormal, skin ? skin->user_login_btn() : none,
                      "ui1_user_login_btn");
  form::setBackground(registerBtn_, ui::ControlStateHighlighted, skin ? skin->user_login_btn_h() : none,
                      "ui1_user_login_btn");

  // The controller is the question field's delegate so that textFieldShouldBeginEditing can
  // replace the keyboard with the picker.
  questionTextField()->setDelegate(sharedAs<ui::TextFieldDelegate>());

  std::weak_ptr<UserRegisterViewController> weak = sharedAs<UserRegisterViewController>();
  shell::button_block::handleWithBlock(
      *registerBtn_,
      [weak](ui::Button&) {
        auto self = weak.lock();
        if (!self) return;
        // Every field gives up focus before the checks run.
        for (auto& cell : self->cells_) cell->field()->resignFirstResponder();
        self->registerHandler();
      },
      ui::ControlEventTouchUpInside);
  shell::button_block::handleWithBlock(
      *protocolButton_, [weak](ui::Button&) { if (auto self = weak.lock()) self->pushToProtocol(); },
      ui::ControlEventTouchUpInside);
  // The terms box starts ticked, so the last check passes unless the member unticks it.
  checkBox_->setCheckState(1);
}

int UserRegisterViewController::numberOfRowsInSection(ui::TableView&, int section) {
  // Only section 0 has rows; any other section is empty.
  return section == 0 ? kRows : 0;
}

std::shared_ptr<ui::TableViewCell> UserRegisterViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                                     const ui::IndexPath& indexPath) {
  // Out-of-range paths get no cell instead of indexing past the end of cells_.
  if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= kRows) return nullptr;
  return cells_[static_cast<std::size_t>(indexPath.row)];
}

// Clearing first makes repeated calls rebuild the lists rather than append to them. The map is
// keyed by display text, so two questions with the same text would keep the later id.
void UserRegisterViewController::initData() {
  dataAry_ = SecurityQuestions::texts();
  keyCodeAry_.clear();
  dataDiction_.clear();
  for (const auto& q : SecurityQuestions::all()) {
    keyCodeAry_.push_back(q.id);
    dataDiction_[q.text] = q.id;
  }
}

// Every other field edits normally. For the question field, the other fields give up focus, the
// picker opens at index 0, and false is returned so no keyboard appears. The field's text changes
// only through pickerDidPick.
bool UserRegisterViewController::textFieldShouldBeginEditing(ui::TextField& field) {
  if (&field != questionTextField().get()) return true;
  nameTextField()->resignFirstResponder();
  answerTextField()->resignFirstResponder();
  passwordTextField()->resignFirstResponder();
  passwordConfirTextField()->resignFirstResponder();
  std::weak_ptr<UserRegisterViewController> weak = sharedAs<UserRegisterViewController>();
  ui::StringPicker::show(
      std::nullopt, dataAry_, 0,
      [weak](ui::StringPicker&, std::size_t index, const std::string&) {
        if (auto self = weak.lock()) self->pickerDidPick(index);
      },
      [weak](ui::StringPicker&) {
        if (auto self = weak.lock()) self->pickerDidCancel();
      },
      questionTextField());
  return false;
}

void UserRegisterViewController::pickerDidPick(std::size_t index) {
  // The index counts into dataAry_, which comes from texts(), but the placeholder is read from
  // all(). The two must therefore list the questions in the same order.
  if (index >= dataAry_.size()) return;
  answerTextField()->setPlaceholder(SecurityQuestions::all()[index].placeholder);
  questionTextField()->setText(dataAry_[index]);
}

void UserRegisterViewController::pickerDidCancel() {}

// Any byte of 0x80 or more counts. "abc" gives false, while any text holding a non-ASCII character
// in UTF-8 gives true.
bool UserRegisterViewController::isChinese(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return true;
  return false;
}

bool UserRegisterViewController::checkInputContent() {
  const std::string& name = nameTextField()->text();
  const std::string& answer = answerTextField()->text();
  const std::string& password = passwordTextField()->text();
  const std::string& confirmation = passwordConfirTextField()->text();
  const std::size_t answerLength = form::length(answer);
  const char* failure = nullptr;
  // Rules run in this order and only the first failure is shown. For example, an empty question is
  // caught before any answer rule.
  if (form::length(name) != 11) {
    failure = "请填写账号11位手机号";
  } else if (questionTextField()->text().empty()) {
    failure = "请选择密保问题";
  } else if (answer.empty()) {
    failure = "请输入密保答案";
  } else if (isChinese(answer) ? answerLength > 19 : (answerLength < 2 || answerLength > 38)) {
    failure = "请输入密保答案";
  } else if (form::length(password) < 6 || form::length(password) > 20) {
    failure = "请填写6-20位字符或数字";
  } else if (form::length(confirmation) < 6 || form::length(confirmation) > 20) {
    failure = "请输入确认密码";
  } else if (confirmation != password) {
    failure = "密码不一致,请重新输入";
  } else if (checkBox_->checkState() == 0) {
    failure = "请阅读并勾选《使用条款和隐私政策》";
  }
  if (failure) shell::hud::toastWithText(*this, failure);
  return failure == nullptr;
}

void UserRegisterViewController::registerHandler() {
  if (!checkInputContent()) return;
  shell::hud::HUD(*this);
  std::string questionId;
  // The id is looked up by the field's text. A text missing from dataDiction_ leaves questionId
  // empty, and the request is still sent.
  if (auto it = dataDiction_.find(questionTextField()->text()); it != dataDiction_.end()) questionId = it->second;
  std::weak_ptr<UserRegisterViewController> weak = sharedAs<UserRegisterViewController>();
  foundation::AppHTTPManagerUser::requestUserRegisterWithName(
      nameTextField()->text(), passwordTextField()->text(), questionId, answerTextField()->text(),
      [weak](const std::shared_ptr<foundation::ResponseModel>& response, const std::optional<net::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        shell::hud::HUDDismiss(*self);
        if (error) {
          base::log::info("registration failed: {}", error->description());
          // Unlike the account and reset steps, a network error here is shown to the member.
          shell::hud::toastWithText(*self, "网络出错，请重试!");
          return;
        }
        // The backend's message is shown for both outcomes; only an accepted registration
        // schedules the return.
        form::toastMessage(*self, response);
        if (response && response->isSuccess()) {
          // The pop waits kPopDelay (0.5 s) on the main loop. The weak capture means a controller
          // released in the meantime is neither kept alive nor popped.
          base::MainLoop::main().after(base::Seconds(kPopDelay), [weak] {
            if (auto later = weak.lock()) later->pop();
          });
        }
      });
}

void UserRegisterViewController::pop() {
  auto nav = navigationController();
  // Pops only when this screen is still on top, so if the member opened the terms page during the
  // delay, nothing is popped.
  if (nav && nav->topViewController().get() == this) nav->popViewControllerAnimated(true);
}

void UserRegisterViewController::pushToProtocol() {
  auto nav = navigationController();
  if (!nav) return;
  // init yields nothing when the scene is not registered, and then no page is pushed.
  if (auto page = UserProtocolViewController::init()) nav->pushViewController(page, true);
}

}  // namespace member
