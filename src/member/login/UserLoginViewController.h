#pragma once
// The member login screen: account name and password, or QQ and WeChat through the share
// client's platform login followed by the backend's OAuth login. It remembers the last
// successful login (sealed) when its opener gave it a finished block, and leads to
// registration and to password recovery. It never closes itself.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/AppHTTPManagerRequests.h"
#include "shell/base/BaseViewController.h"

namespace store {
class KeyValueConnection;
}
namespace ui {
class Button;
class TextField;
class View;
}  // namespace ui

namespace member {

class UserLoginViewController : public shell::BaseViewController {
 public:
  static constexpr const char* kStoryboard = "User";
  static constexpr const char* kScene = "UserLoginViewController";
  // The platform names of the two social logins.
  static constexpr const char* kQQ = "qq";
  static constexpr const char* kWeChat = "wxsession";

  using LoginFinished = std::function<void(const nlohmann::json& msg)>;

  // The scene of the "User" interface, hiding the bottom bar when pushed; nullptr when the
  // scene is not registered.
  static std::shared_ptr<UserLoginViewController> init();

  std::string kind() const override { return "UserLoginViewController"; }
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Called once per successful login, after the remembered login is written, with the
  // backend's member record. Without one a login only sets the session.
  const LoginFinished& loginFinished() const { return loginFinished_; }
  void setLoginFinished(LoginFinished block) { loginFinished_ = std::move(block); }

  // Fills the two fields (the password recovery's way back).
  void userName(const std::string& name, const std::string& password);

  // The screen's own actions.
  bool checkInputContent();
  void requestLogin();
  void pusToRegister();
  // The QQ ("qq") or WeChat ("wxsession") login.
  void loginWithPlatform(const std::string& platform);
  // The link to the first step of password recovery.
  void pushToRecovery();
  // Template 2's look: the "login_bg" picture behind the form, the panel clear.
  void setSecondTemplate();
  // The tester's button (version as its title, named "testSetting") that opens the
  // environment screen. Shown on every login screen once a tester's build asks for it
  // (portal-client's --environment-button); ordinary builds never do.
  void testSetting();
  static void setShowsTestSetting(bool shown);
  static bool showsTestSetting();

  // True from sending a password login until its answer.
  bool isLoginPending() const { return loginPending_; }

  // Outlets.
  const std::shared_ptr<ui::View>& bgView() const { return bgView_; }
  const std::shared_ptr<ui::Button>& loginButton() const { return loginButton_; }
  const std::shared_ptr<ui::TextField>& nameTextField() const { return nameTextField_; }
  const std::shared_ptr<ui::TextField>& pwdTextfield() const { return pwdTextfield_; }
  const std::shared_ptr<ui::Button>& loginQQButton() const { return loginQQButton_; }
  const std::shared_ptr<ui::Button>& loginWeiXinButton() const { return loginWeiXinButton_; }
  const std::shared_ptr<ui::View>& otherLoginView() const { return otherLoginView_; }
  const std::shared_ptr<ui::Button>& forgetButton() const { return forgetButton_; }
  const std::shared_ptr<store::KeyValueConnection>& dataConnection() const { return dataConnection_; }

 private:
  void finishLogin(const std::shared_ptr<foundation::ResponseModel>& response,
                   const std::optional<net::Error>& error);
  void applySocialLoginFlags();

  LoginFinished loginFinished_;
  bool loginPending_ = false;
  std::shared_ptr<store::KeyValueConnection> dataConnection_;
  std::shared_ptr<ui::View> bgView_;
  std::shared_ptr<ui::Button> loginButton_;
  std::shared_ptr<ui::TextField> nameTextField_;
  std::shared_ptr<ui::TextField> pwdTextfield_;
  std::shared_ptr<ui::Button> loginQQButton_;
  std::shared_ptr<ui::Button> loginWeiXinButton_;
  std::shared_ptr<ui::View> otherLoginView_;
  std::shared_ptr<ui::Button> forgetButton_;
};

}  // namespace member
