#pragma once
// Password recovery, step 1: the account name is checked with the backend, which answers
// with the account record (name and security question id). The name the backend knows is
// remembered, and the record goes on to the question step.
#include <memory>
#include <string>

#include "member/recovery/RecoveryStepViewController.h"

namespace foundation {
class ResponseModel;
}
namespace store {
class KeyValueConnection;
}

namespace member {

class UserNameVerifiedViewController : public RecoveryStepViewController {
 public:
  static constexpr const char* kScene = "UserNameVerifiedViewController";
  static constexpr const char* kSegueQuestion = "QuestionViewController";

  UserNameVerifiedViewController();
  // The scene of the "User" interface; nullptr when it is not registered.
  static std::shared_ptr<UserNameVerifiedViewController> init();

  std::string kind() const override { return "UserNameVerifiedViewController"; }
  void loadView() override;
  void viewDidLoad() override;
  void prepareForSegue(const std::string& identifier, const std::shared_ptr<ui::ViewController>& destination) override;

  bool checkInputContent();
  void verifiedHandler();

  // Outlets.
  const std::shared_ptr<ui::TextField>& userTextField() const { return userTextField_; }
  // The last name check's answer.
  const std::shared_ptr<foundation::ResponseModel>& rm() const { return rm_; }

 protected:
  void nextHandler() override { verifiedHandler(); }

 private:
  std::shared_ptr<ui::TextField> userTextField_;
  std::shared_ptr<foundation::ResponseModel> rm_;
  std::shared_ptr<store::KeyValueConnection> databaseConnection_;
};

}  // namespace member
