#pragma once
// What the three password-recovery steps share: the light background, the rounded panel
// behind their fields and the next-step button in the skin's look, whose tap runs the
// step's handler.
#include <memory>
#include <string>

#include "shell/base/BaseViewController.h"

namespace ui {
class Button;
class TextField;
}  // namespace ui

namespace member {

class RecoveryStepViewController : public shell::BaseViewController {
 public:
  void loadView() override;
  void viewDidLoad() override;

  // Outlets.
  const std::shared_ptr<ui::View>& bgView() const { return bgView_; }
  const std::shared_ptr<ui::Button>& nextButton() const { return nextButton_; }

 protected:
  // The panel's frame and the button's title and top.
  RecoveryStepViewController(ui::Rect panelFrame, std::string nextTitle);
  // The step's own work when the button is tapped.
  virtual void nextHandler() = 0;
  static std::shared_ptr<ui::TextField> makeField(const std::string& name, const std::string& placeholder,
                                                  double y, bool secure = false);

 private:
  ui::Rect panelFrame_;
  std::string nextTitle_;
  std::shared_ptr<ui::View> bgView_;
  std::shared_ptr<ui::Button> nextButton_;
};

}  // namespace member
