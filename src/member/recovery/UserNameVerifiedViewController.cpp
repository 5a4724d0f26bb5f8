/*
 * Runs the first recovery step. verifiedHandler checks that the typed name has 11 characters, asks
 * the backend about it and, on success, stores the name from the answer and segues to the question
 * step. The answer is kept in rm_ so that prepareForSegue can hand its msg record to the
 * QuestionViewController.
 */
#include "member/recovery/UserNameVerifiedViewController.h"

#include "foundation/AppHTTPManagerRequests.h"
#include "foundation/UserStore.h"
#include "member/common/MemberForm.h"
#include "member/recovery/QuestionViewController.h"
#include "platform/base/Log.h"
#include "platform/store/KeyValueConnection.h"
#include "platform/ui/SceneRegistry.h"
#include "platform/ui/TextField.h"
#include "shell/conveniences/Hud.h"

namespace member {

namespace form = member_form;

UserNameVerifiedViewController::UserNameVerifiedViewController()
    : RecoveryStepViewController({10, 84, 300, 44}, "下一步") {}

std::shared_ptr<UserNameVerifiedViewController> UserNameVerifiedViewController::init() {
  return std::dynamic_pointer_cast<UserNameVerifiedViewController>(
      ui::SceneRegistry::shared().instantiate("User", kScene));
}

void UserNameVerifiedViewController::loadView() {
  RecoveryStepViewController::loadView();
  setTitle("找回密码");
  userTextField_ = makeField("userTextField", "请输入账号（11位手机号）", 0);
  bgView()->addSubview(userTextField_);
}

void UserNameVerifiedViewController::viewDidLoad() {
  RecoveryStepViewController::viewDidLoad();
  databaseConnection_ = form::openConnection();
}

bool UserNameVerifiedViewController::checkInputContent() {
  // Only the length, as form::length gives it, is checked; the characters themselves are not.
  if (form::length(userTextField_->text()) != 11) {
    shell::hud::toastWithText(*this, "请填写账号11位手机号");
    return false;
  }
  return true;
}

void UserNameVerifiedViewController::verifiedHandler() {
  if (!checkInputContent()) return;
  shell::hud::HUD(*this);
  std::weak_ptr<UserNameVerifiedViewController> weak = sharedAs<UserNameVerifiedViewController>();
  foundation::AppHTTPManagerUser::requestUserVerifiedWithUserName(
      userTextField_->text(),
      [weak](const std::shared_ptr<foundation::ResponseModel>& response, const std::optional<net::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        shell::hud::HUDDismiss(*self);
        if (error) {
          base::log::info("the account check failed: {}", error->description());
          return;
        }
        // The answer is kept even when it reports failure. Only a successful answer leads on to
        // the segue that reads it.
        self->rm_ = response;
        if (!response || !response->isSuccess()) {
          form::toastMessage(*self, response);
          return;
        }
        const nlohmann::json& msg = response->msg().raw();
        base::log::info("{}", form::forLog(msg));
        // The name as the backend knows it, not as it was typed.
        const nlohmann::json name = msg.is_object() && msg.contains("username") ? msg["username"] : nlohmann::json();
        // A numeric name is turned into text through json::Value's description. Any other type, or
        // a msg that is not an object, leaves the stored name unchanged, but the step still moves
        // on.
        if (name.is_string() || name.is_number()) {
          const std::string text = name.is_string() ? name.get<std::string>() : json::Value(name).description();
          if (self->databaseConnection_) foundation::UserStore::rememberUserName(*self->databaseConnection_, text);
        } else {
          base::log::warn("the account check named no account; the remembered name is left as it was");
        }
        self->performSegueWithIdentifier(kSegueQuestion);
      });
}

void UserNameVerifiedViewController::prepareForSegue(const std::string& identifier,
                                                     const std::shared_ptr<ui::ViewController>& destination) {
  // Only the question segue is handled; other identifiers leave the destination untouched.
  if (identifier != kSegueQuestion) return;
  if (auto question = std::dynamic_pointer_cast<QuestionViewController>(destination)) {
    // Without a kept answer, the question step gets an empty json value.
    question->setInfoDict(rm_ ? rm_->msg().raw() : nlohmann::json());
  }
}

}  // namespace member
