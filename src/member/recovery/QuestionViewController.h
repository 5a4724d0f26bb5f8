#pragma once
// Password recovery, step 2: shows the account's security question (by the id the backend
// named) and sends the member's answer; a right answer leads to the new-password step.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "member/recovery/RecoveryStepViewController.h"

namespace ui {
class Label;
}

namespace member {

class QuestionViewController : public RecoveryStepViewController {
 public:
  static constexpr const char* kScene = "QuestionController";
  static constexpr const char* kSegueReset = "ResetPasswordViewController";

  QuestionViewController();
  // The scene of the "User" interface; nullptr when it is not registered.
  static std::shared_ptr<QuestionViewController> init();

  std::string kind() const override { return "QuestionViewController"; }
  void loadView() override;
  void viewDidLoad() override;

  // The account record of step 1 ("username", "question_id"), used as it arrived.
  const nlohmann::json& infoDict() const { return infoDict_; }
  void setInfoDict(nlohmann::json info) { infoDict_ = std::move(info); }

  // The question whose id text equals the record's "question_id"; nothing otherwise.
  std::optional<std::string> questionContent() const;
  bool checkInputContent();
  void questionHandler();

  // Outlets.
  const std::shared_ptr<ui::Label>& questionLab() const { return questionLab_; }
  const std::shared_ptr<ui::TextField>& anwserTextField() const { return anwserTextField_; }

 protected:
  void nextHandler() override { questionHandler(); }

 private:
  nlohmann::json infoDict_;
  std::shared_ptr<ui::Label> questionLab_;
  std::shared_ptr<ui::TextField> anwserTextField_;
};

}  // namespace member
