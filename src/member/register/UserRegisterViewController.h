#pragma once
// The member registration form: an 11-character account name, one of the fixed security
// questions (picked from a sheet, never typed), its answer, the password twice and the
// ticked terms. It checks the input in a fixed order, sends the register request, shows the
// backend's message and, when the backend accepts, goes back half a second later.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TextField.h"
#include "shell/base/BaseTableViewController.h"

namespace ui {
class Button;
class Checkbox;
class ImageView;
class StringPicker;
}  // namespace ui

namespace member {

class FormFieldCell;

class UserRegisterViewController : public shell::BaseTableViewController, public ui::TextFieldDelegate {
 public:
  static constexpr const char* kScene = "UserRegisterViewController";
  // How long after an accepted registration the screen goes back.
  static constexpr double kPopDelay = 0.5;

  UserRegisterViewController();
  // The scene of the "User" interface; nullptr when it is not registered.
  static std::shared_ptr<UserRegisterViewController> init();

  std::string kind() const override { return "UserRegisterViewController"; }
  void loadView() override;
  void viewDidLoad() override;

  // The static form.
  int numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                           const ui::IndexPath& indexPath) override;

  // The question field opens the picker instead of a keyboard.
  bool textFieldShouldBeginEditing(ui::TextField& field) override;

  void initData();
  // The picker's answers.
  void pickerDidPick(std::size_t index);
  void pickerDidCancel();
  // True when the form may be sent; otherwise the first failing rule is shown as a toast.
  bool checkInputContent();
  // Whether any UTF-16 code unit of the text is 128 or more.
  static bool isChinese(const std::string& text);
  void registerHandler();
  void pop();
  // Opens the terms page.
  void pushToProtocol();

  const std::vector<std::string>& dataAry() const { return dataAry_; }
  const std::vector<std::string>& keyCodeAry() const { return keyCodeAry_; }
  const std::map<std::string, std::string>& dataDiction() const { return dataDiction_; }

  // Outlets.
  std::shared_ptr<ui::TextField> nameTextField() const;
  std::shared_ptr<ui::TextField> questionTextField() const;
  std::shared_ptr<ui::TextField> answerTextField() const;
  std::shared_ptr<ui::TextField> passwordTextField() const;
  std::shared_ptr<ui::TextField> passwordConfirTextField() const;
  std::shared_ptr<ui::ImageView> nameBgView() const;
  std::shared_ptr<ui::ImageView> questionBgView() const;
  std::shared_ptr<ui::ImageView> answerBgView() const;
  std::shared_ptr<ui::ImageView> pwdBgView() const;
  std::shared_ptr<ui::ImageView> pwdConfirBgVIew() const;
  const std::shared_ptr<ui::Button>& registerBtn() const { return registerBtn_; }
  const std::shared_ptr<ui::Checkbox>& checkBox() const { return checkBox_; }
  const std::shared_ptr<ui::Button>& protocolButton() const { return protocolButton_; }

 private:
  enum Row { kName = 0, kQuestion, kAnswer, kPassword, kConfirmation, kRows };

  std::vector<std::string> dataAry_;
  std::vector<std::string> keyCodeAry_;
  std::map<std::string, std::string> dataDiction_;
  std::vector<std::shared_ptr<FormFieldCell>> cells_;
  std::shared_ptr<ui::Button> registerBtn_;
  std::shared_ptr<ui::Checkbox> checkBox_;
  std::shared_ptr<ui::Button> protocolButton_;
};

}  // namespace member
