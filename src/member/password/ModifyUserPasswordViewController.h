#pragma once
// The password-change form: account name, current password, new password and its
// confirmation. The button is enabled only while every length rule holds; a confirmation
// that differs from the new password is refused before anything is sent. On success the
// screen goes back; nothing is stored.
#include <memory>
#include <string>
#include <vector>

#include "shell/base/BaseTableViewController.h"

namespace ui {
class Button;
class ImageView;
class TextField;
}  // namespace ui

namespace member {

class FormFieldCell;

class ModifyUserPasswordViewController : public shell::BaseTableViewController {
 public:
  static constexpr const char* kScene = "ModifyUserPasswordViewController";

  ModifyUserPasswordViewController();
  // The scene of the "User" interface, its table on a light grey; nullptr when the scene is
  // not registered.
  static std::shared_ptr<ModifyUserPasswordViewController> init();

  std::string kind() const override { return "ModifyUserPasswordViewController"; }
  void loadView() override;
  void viewDidLoad() override;

  int numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                           const ui::IndexPath& indexPath) override;

  // What the fields send on every edit: recomputes whether the button is enabled.
  void textFiledInput();
  // Whether the four length rules hold.
  bool inputMeetsRules() const;
  void setSecondTemplate();
  void requestModifyPWD();

  // Outlets.
  std::shared_ptr<ui::TextField> nameTextField() const;
  std::shared_ptr<ui::TextField> passwordTextField() const;
  std::shared_ptr<ui::TextField> passwordNewTextField() const;
  std::shared_ptr<ui::TextField> passwordNewConfiTextField() const;
  std::shared_ptr<ui::ImageView> nameBgView() const;
  std::shared_ptr<ui::ImageView> pwdBgView() const;
  std::shared_ptr<ui::ImageView> pwdConfirBgVIew() const;
  std::shared_ptr<ui::ImageView> pwdNewConfirBgView() const;
  const std::shared_ptr<ui::Button>& modifyBtn() const { return modifyBtn_; }

 private:
  enum Row { kName = 0, kPassword, kNewPassword, kConfirmation, kRows };

  std::vector<std::shared_ptr<FormFieldCell>> cells_;
  std::shared_ptr<ui::Button> modifyBtn_;
};

}  // namespace member
