#pragma once
// Password recovery, step 3: a new password (typed twice) for the account that step 1
// remembered. After the backend resets it, the new password is remembered (sealed) and the
// flow returns to the login screen with both fields filled.
#include <memory>
#include <string>

#include "member/recovery/RecoveryStepViewController.h"

namespace store {
class KeyValueConnection;
}
namespace ui {
class Label;
}

namespace member {

class ResetPasswordViewController : public RecoveryStepViewController {
 public:
  static constexpr const char* kScene = "ResetPasswordController";

  ResetPasswordViewController();
  // The scene of the "User" interface; nullptr when it is not registered.
  static std::shared_ptr<ResetPasswordViewController> init();

  std::string kind() const override { return "ResetPasswordViewController"; }
  void loadView() override;
  void viewDidLoad() override;

  bool checkInputContent();
  void resetHandler();

  // Outlets.
  const std::shared_ptr<ui::Label>& userLab() const { return userLab_; }
  const std::shared_ptr<ui::TextField>& passwordTextField() const { return passwordTextField_; }
  const std::shared_ptr<ui::TextField>& passwordConfirTextField() const { return passwordConfirTextField_; }

 protected:
  void nextHandler() override { resetHandler(); }

 private:
  void finishReset(const std::string& name, const std::string& password);

  std::shared_ptr<ui::Label> userLab_;
  std::shared_ptr<ui::TextField> passwordTextField_;
  std::shared_ptr<ui::TextField> passwordConfirTextField_;
  std::shared_ptr<store::KeyValueConnection> databaseConnection_;
};

}  // namespace member
