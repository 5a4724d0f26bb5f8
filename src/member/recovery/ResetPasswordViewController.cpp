/*
 * Runs the last recovery step. viewDidLoad shows the remembered account name, and the button's tap
 * calls resetHandler. resetHandler checks both password fields and sends the reset request; on
 * success, finishReset stores the password and returns to the login screen. The account name comes
 * from the local store, not from the previous step's record, and the request sends whatever the
 * label holds.
 */
#include "member/recovery/ResetPasswordViewController.h"

#include "foundation/AppHTTPManagerRequests.h"
#include "foundation/UserStore.h"
#include "member/common/MemberForm.h"
#include "member/login/UserLoginViewController.h"
#include "platform/base/Log.h"
#include "platform/store/KeyValueConnection.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SceneRegistry.h"
#include "platform/ui/TextField.h"
#include "shell/conveniences/Hud.h"

namespace member {

namespace form = member_form;

// The 88-high panel holds the two 44-high fields, at y 0 and y 44.
ResetPasswordViewController::ResetPasswordViewController()
    : RecoveryStepViewController({10, 66, 300, 88}, "完成") {}

std::shared_ptr<ResetPasswordViewController> ResetPasswordViewController::init() {
  return std::dynamic_pointer_cast<ResetPasswordViewController>(
      ui::SceneRegistry::shared().instantiate("User", kScene));
}

void ResetPasswordViewController::loadView() {
  RecoveryStepViewController::loadView();
  setTitle("重置密码");
  userLab_ = std::make_shared<ui::Label>(ui::Rect{10, 20, 300, 36});
  userLab_->setName("userLab");
  view()->addSubview(userLab_);
  passwordTextField_ = makeField("passwordTextField", "请输入6-20位新密码", 0, true);
  passwordConfirTextField_ = makeField("passwordConfirTextField", "请再次输入新密码", 44, true);
  bgView()->addSubview(passwordTextField_);
  bgView()->addSubview(passwordConfirTextField_);
}

void ResetPasswordViewController::viewDidLoad() {
  RecoveryStepViewController::viewDidLoad();
  // openConnection may yield nothing. In that case the label stays empty and finishReset stores no
  // password.
  databaseConnection_ = form::openConnection();
  if (databaseConnection_) {
    userLab_->setText(foundation::UserStore::remembered(*databaseConnection_).userName.value_or(""));
  }
}

// Rules are checked in order and only the first failure is shown. A 5-character password fails the
// length rule before the confirmation is looked at.
bool ResetPasswordViewController::checkInputContent() {
  const std::string& password = passwordTextField_->text();
  const std::string& confirmation = passwordConfirTextField_->text();
  const char* failure = nullptr;
  if (form::length(password) < 6 || form::length(password) > 20) {
    failure = "请填写6-20位字符或数字";
  } else if (form::length(confirmation) < 6 || form::length(confirmation) > 20) {
    failure = "请输入确认密码";
  } else if (confirmation != password) {
    // A typo in an unchecked confirmation would set a password the member does not know.
    failure = "密码不一致,请重新输入";
  }
  if (failure) shell::hud::toastWithText(*this, failure);
  return failure == nullptr;
}

void ResetPasswordViewController::resetHandler() {
  if (!checkInputContent()) return;
  shell::hud::HUD(*this);
  const std::string name = userLab_->text();
  const std::string password = passwordTextField_->text();
  // The callback holds the controller weakly. Name and password are copied, so it stores the
  // values that were sent even if the fields change while the request runs.
  std::weak_ptr<ResetPasswordViewController> weak = sharedAs<ResetPasswordViewController>();
  foundation::AppHTTPManagerUser::requestResetPasswordWithUserName(
      name, password,
      [weak, name, password](const std::shared_ptr<foundation::ResponseModel>& response,
                             const std::optional<net::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        shell::hud::HUDDismiss(*self);
        // A network error is only logged. The HUD has already been dismissed, so the member sees
        // no message.
        if (error) {
          base::log::info("the password reset failed: {}", error->description());
          return;
        }
        if (!response || !response->isSuccess()) {
          form::toastMessage(*self, response);
          return;
        }
        base::log::info("{}", form::forLog(response->msg().raw(), {password}));
        self->finishReset(name, password);
      });
}

void ResetPasswordViewController::finishReset(const std::string& name, const std::string& password) {
  // The password is stored before the navigation checks, so it is kept even when there is no stack
  // to return through.
  if (databaseConnection_) foundation::UserStore::rememberPassword(*databaseConnection_, password);
  auto nav = navigationController();
  if (!nav) return;
  std::shared_ptr<UserLoginViewController> login;
  // Searches from the bottom of the stack and takes the first login screen it finds.
  for (const auto& controller : nav->viewControllers()) {
    if ((login = std::dynamic_pointer_cast<UserLoginViewController>(controller))) break;
  }
  if (!login) {
    base::log::warn("no login screen below the password reset; going back to the first screen");
    nav->popToRootViewControllerAnimated(true);
    return;
  }
  login->userName(name, password);
  nav->popToViewController(login, true);
}

}  // namespace member
