/*
 * Runs the login screen. loadView builds the fields and buttons in code, and viewDidLoad fills
 * them from the remembered login and the skin, then wires the buttons. viewWillAppear adds the
 * register item and applies the backend's social-login flags. Password and social logins both end
 * in finishLogin, which toasts refusals, stores the fields' name and password when a finish
 * callback is set, and hands msg to that callback. loginPending_ stops a second password login
 * from starting while one is outstanding, and every asynchronous callback holds the controller
 * weakly.
 */
#include "member/login/UserLoginViewController.h"

#include <atomic>

#include "foundation/AppDelegate.h"
#include "foundation/UserStore.h"
#include "foundation/models/AppInfoModel.h"
#include "foundation/models/ColorHelpers.h"
#include "foundation/models/ResourceModel.h"
#include "member/common/MemberForm.h"
#include "member/register/UserRegisterViewController.h"
#include "member/settings/TestSettingTableViewController.h"
#include "platform/base/Bundle.h"
#include "platform/base/Log.h"
#include "platform/services/ShareClient.h"
#include "platform/store/KeyValueConnection.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SceneRegistry.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "shell/conveniences/ButtonBlock.h"
#include "shell/conveniences/Hud.h"
#include "shell/conveniences/ImageCategory.h"
#include "shell/templates/TemplateModel.h"

namespace member {

namespace form = member_form;

namespace {

// Makes a named text field with a placeholder in the given frame; used only by loadView.
std::shared_ptr<ui::TextField> field(const std::string& name, const std::string& placeholder, ui::Rect frame) {
  auto f = std::make_shared<ui::TextField>(frame);
  f->setName(name);
  f->setPlaceholder(placeholder);
  return f;
}

std::shared_ptr<ui::Button> button(const std::string& name, const std::string& title, ui::Rect frame) {
  auto b = ui::Button::create(ui::Button::Type::Custom, frame);
  b->setName(name);
  b->setTitle(title);
  return b;
}

}  // namespace

// Goes through the scene registry, so it returns nullptr until registerUserScreens has run, or
// when the controller it makes is not of this type.
std::shared_ptr<UserLoginViewController> UserLoginViewController::init() {
  auto screen = std::dynamic_pointer_cast<UserLoginViewController>(
      ui::SceneRegistry::shared().instantiate(kStoryboard, kScene));
  if (screen) screen->setHidesBottomBarWhenPushed(true);
  return screen;
}

void UserLoginViewController::loadView() {
  shell::BaseViewController::loadView();
  auto root = view();
  setTitle("登录");

  // Frames are fixed for a 320-point-wide layout; the 88-high panel holds the two 44-high fields,
  // stacked at y 0 and y 44.
  bgView_ = std::make_shared<ui::View>(ui::Rect{10, 20, 300, 88});
  bgView_->setName("bgView");
  bgView_->setBackgroundColor(ui::Color::whiteColor());
  nameTextField_ = field("nameTextField", "请输入用户名", {10, 0, 280, 44});
  nameTextField_->setReturnKeyType(ui::ReturnKeyType::Next);
  pwdTextfield_ = field("pwdTextfield", "请输入密码", {10, 44, 280, 44});
  pwdTextfield_->setSecureTextEntry(true);
  pwdTextfield_->setReturnKeyType(ui::ReturnKeyType::Done);
  bgView_->addSubview(nameTextField_);
  bgView_->addSubview(pwdTextfield_);
  root->addSubview(bgView_);

  loginButton_ = button("loginButton", "登录", {10, 128, 300, 44});
  root->addSubview(loginButton_);
  forgetButton_ = button("forgetButton", "忘记密码", {220, 182, 90, 30});
  root->addSubview(forgetButton_);

  // Starts visible; applySocialLoginFlags hides the whole row, or one of its buttons, on each
  // appearance.
  otherLoginView_ = std::make_shared<ui::View>(ui::Rect{0, 380, 320, 84});
  otherLoginView_->setName("otherLoginView");
  loginQQButton_ = button("loginQQButton", "QQ登录", {40, 20, 80, 44});
  loginWeiXinButton_ = button("loginWeiXinButton", "微信登录", {200, 20, 80, 44});
  otherLoginView_->addSubview(loginQQButton_);
  otherLoginView_->addSubview(loginWeiXinButton_);
  root->addSubview(otherLoginView_);
}

void UserLoginViewController::viewDidLoad() {
  shell::BaseViewController::viewDidLoad();

  // Kept for the life of the screen, and finishLogin later writes the remembered login through it.
  // Without a connection, the fields start empty.
  dataConnection_ = form::openConnection();
  if (dataConnection_) {
    auto remembered = foundation::UserStore::remembered(*dataConnection_);
    nameTextField_->setText(remembered.userName.value_or(""));
    pwdTextfield_->setText(remembered.passWorld.value_or(""));
  }

  // The template styling runs first, so stylePanel's radius, border and clipping come after
  // whatever the template sets.
  shell::TemplateModel::modifyTemplateWithView(bgView_, loginButton_, ui::Color::blackColor(), *this);
  form::stylePanel(*bgView_);

  auto skin = form::skin();
  // Stands in for every skin entry when no skin has arrived yet. Each setBackground then uses its
  // bundled image, and the title colour is left unchanged.
  const json::Value none;
  form::setTitleColor(*loginButton_, skin ? skin->btn_text_color() : none);
  form::setBackground(loginButton_, ui::ControlStateNormal, skin ? skin->user_login_btn() : none,
                      "ui1_user_login_btn");
  form::setBackground(loginButton_, ui::ControlStateHighlighted, skin ? skin->user_login_btn_h() : none,
                      "ui1_user_login_btn_h");

  // Held weakly so the button blocks, kept by this controller's own views, do not keep the
  // controller alive.
  std::weak_ptr<UserLoginViewController> weak = sharedAs<UserLoginViewController>();
  shell::button_block::handleWithBlock(
      *loginButton_,
      [weak](ui::Button&) {
        auto self = weak.lock();
        if (!self) return;
        // Both fields give up the keyboard before the input is checked and sent.
        self->nameTextField_->resignFirstResponder();
        self->pwdTextfield_->resignFirstResponder();
        self->requestLogin();
      },
      ui::ControlEventTouchUpInside);
  shell::button_block::handleWithBlock(
      *loginQQButton_, [weak](ui::Button&) { if (auto self = weak.lock()) self->loginWithPlatform(kQQ); },
      ui::ControlEventTouchUpInside);
  shell::button_block::handleWithBlock(
      *loginWeiXinButton_, [weak](ui::Button&) { if (auto self = weak.lock()) self->loginWithPlatform(kWeChat); },
      ui::ControlEventTouchUpInside);
  shell::button_block::handleWithBlock(
      *forgetButton_, [weak](ui::Button&) { if (auto self = weak.lock()) self->pushToRecovery(); },
      ui::ControlEventTouchUpInside);
  // Runs only when setShowsTestSetting(true) was called before this screen loaded.
  if (showsTestSetting()) testSetting();
}

void UserLoginViewController::viewWillAppear(bool animated) {
  shell::BaseViewController::viewWillAppear(animated);
  std::weak_ptr<UserLoginViewController> weak = sharedAs<UserLoginViewController>();
  // Rebuilt on every appearance, so a skin colour that arrives after loading still reaches the
  // item.
  auto registerItem = ui::BarButtonItem::withTitle("注册", ui::BarButtonItem::Style::Plain, [weak](ui::BarButtonItem&) {
    if (auto self = weak.lock()) self->pusToRegister();
  });
  auto skin = form::skin();
  if (skin) {
    if (auto hex = skin->top_text_color().text())
      registerItem->setTintColor(foundation::color_helpers::colorWithHexString(*hex));
  }
  navigationItem()->setRightBarButtonItem(registerItem);
  applySocialLoginFlags();
}

void UserLoginViewController::applySocialLoginFlags() {
  auto info = foundation::currentAppInfoModel();
  // Missing app info counts as both flags being 0, which hides the whole row.
  const long long qq = info ? info->thirdpartylogin().integerValue() : 0;
  const long long wx = info ? info->wxthirdpartylogin().integerValue() : 0;
  if (qq == 0 && wx == 0) {
    otherLoginView_->setHidden(true);
    return;
  }
  // With both flags on, both buttons keep their current frames.
  if (qq != 0 && wx != 0) return;
  // The remaining button's x moves to the midpoint of the two x values; with the loadView frames,
  // that is (40 + 200) / 2 = 120.
  const double middle = (loginQQButton_->frame().x() + loginWeiXinButton_->frame().x()) * 0.5;
  auto& shown = qq != 0 ? loginQQButton_ : loginWeiXinButton_;
  auto& hidden = qq != 0 ? loginWeiXinButton_ : loginQQButton_;
  if (qq != 0) {
    base::log::info("-------WX=0");
  } else {
    base::log::info("-------QQ=0");
  }
  hidden->setHidden(true);
  ui::Rect frame = shown->frame();
  frame.origin.x = middle;
  shown->setFrame(frame);
}

// The name is checked before the password, so only the first empty field is toasted; text made
// only of whitespace passes.
bool UserLoginViewController::checkInputContent() {
  if (nameTextField_->text().empty()) {
    shell::hud::toastWithText(*this, "请输入用户名");
    return false;
  }
  if (pwdTextfield_->text().empty()) {
    shell::hud::toastWithText(*this, "请输入用户密码");
    return false;
  }
  return true;
}

void UserLoginViewController::requestLogin() {
  // The overlay takes every touch while a login is on its way; a second request from any
  // other path is dropped too, so one login never goes out twice.
  if (loginPending_) return;
  if (!checkInputContent()) return;
  shell::hud::HUDWithText(*this, "正在登陆");
  loginPending_ = true;
  std::weak_ptr<UserLoginViewController> weak = sharedAs<UserLoginViewController>();
  foundation::AppHTTPManagerUser::requestUserLoginWithName(
      nameTextField_->text(), pwdTextfield_->text(),
      [weak](const std::shared_ptr<foundation::ResponseModel>& response, const std::optional<net::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        // Cleared on every outcome, before the HUD goes and before finishLogin runs, so a failed
        // or refused login can be tried again.
        self->loginPending_ = false;
        shell::hud::HUDDismiss(*self);
        self->finishLogin(response, error);
      });
}

void UserLoginViewController::loginWithPlatform(const std::string& platform) {
  std::weak_ptr<UserLoginViewController> weak = sharedAs<UserLoginViewController>();
  // The true flag and kind() go to ShareClient unchanged. Any response code other than kSuccess
  // ends the attempt without a message.
  services::ShareClient::shared().login(platform, true, kind(), [weak, platform](int responseCode) {
    if (responseCode != services::ShareClient::kSuccess) return;
    auto account = services::ShareClient::shared().account(platform);
    if (!account) {
      base::log::warn("the {} login reported success without an account", platform);
      return;
    }
    // Social logins have no loginPending_ guard and no HUD, so each successful platform login
    // starts its own request.
    foundation::AppHTTPManagerUser::requestUserOAuthLoginWithNickname(
        account->userName, account->usid, account->iconURL,
        [weak](const std::shared_ptr<foundation::ResponseModel>& response, const std::optional<net::Error>& error) {
          if (auto self = weak.lock()) self->finishLogin(response, error);
        });
    // Only the access token is masked; the user name, uid and icon URL are logged as they are.
    base::log::info("username is {}, uid is {}, token is {} url is {}", account->userName, account->usid,
                    form::mask(account->accessToken), account->iconURL);
  });
}

void UserLoginViewController::finishLogin(const std::shared_ptr<foundation::ResponseModel>& response,
                                          const std::optional<net::Error>& error) {
  // A transport error is only logged, with the typed password hidden; the user sees no toast.
  if (error) {
    base::log::info("login failed: {}", form::forLog(error->description(), {pwdTextfield_->text()}));
    return;
  }
  // A missing response, or a flag whose value is not 1, counts as a refusal; msg is toasted when
  // the response exists.
  if (!response || !response->isSuccess()) {
    if (response) base::log::info("login refused: {}", form::forLog(response->msg().raw(), {pwdTextfield_->text()}));
    form::toastMessage(*this, response);
    return;
  }
  // A copy of the payload; it is both logged and passed to the callback.
  const nlohmann::json msg = response->msg().raw();
  auto finished = loginFinished_;
  // The login is remembered only when a finish callback is set. It is taken from the fields'
  // current text, which holds for social logins too.
  if (finished) {
    if (dataConnection_) {
      foundation::UserStore::rememberLogin(*dataConnection_, nameTextField_->text(), pwdTextfield_->text());
    } else {
      base::log::warn("the login is not remembered: the local store is not open");
    }
  }
  base::log::info("{}", form::forLog(msg, {pwdTextfield_->text()}));
  if (finished) finished(msg);
}

void UserLoginViewController::userName(const std::string& name, const std::string& password) {
  // view() is called first so the fields made in loadView exist before their text is set.
  view();
  nameTextField_->setText(name);
  pwdTextfield_->setText(password);
}

void UserLoginViewController::pusToRegister() {
  auto nav = navigationController();
  if (!nav) return;
  // Does nothing when there is no navigation controller or the register scene cannot be made.
  if (auto screen = UserRegisterViewController::init()) nav->pushViewController(screen, true);
}

void UserLoginViewController::pushToRecovery() {
  auto nav = navigationController();
  if (!nav) return;
  // Looks the scene up by the literal name, not by UserNameVerifiedViewController::kScene, so the
  // two must stay equal.
  if (auto screen = ui::SceneRegistry::shared().instantiate(kStoryboard, "UserNameVerifiedViewController"))
    nav->pushViewController(screen, true);
}

void UserLoginViewController::setSecondTemplate() {
  shell::TemplateModel::addBackgroundImageWithView(*bgView_, *this);
}

namespace {
// Process-wide and shared by every login screen; it is atomic, so it can be set from any thread.
std::atomic<bool> testSettingShown{false};
}  // namespace

void UserLoginViewController::setShowsTestSetting(bool shown) { testSettingShown = shown; }

bool UserLoginViewController::showsTestSetting() { return testSettingShown; }

void UserLoginViewController::testSetting() {
  // Titled with the bundle's short version, and it uses bundled images resized by image_category
  // instead of the skin.
  auto button = ui::Button::create(ui::Button::Type::Custom, ui::Rect{10, 436, 300, 44});
  button->setName("testSetting");
  button->setTitle(base::Bundle::main().shortVersionString(), ui::ControlStateNormal);
  button->setBackgroundImage(shell::image_category::resizeBgImageWithName("user_login_btn"), ui::ControlStateNormal);
  button->setBackgroundImage(shell::image_category::resizeBgImageWithName("user_login_btn_h"),
                             ui::ControlStateHighlighted);
  std::weak_ptr<UserLoginViewController> weakSelf = sharedAs<UserLoginViewController>();
  shell::button_block::handleWithBlock(
      *button,
      [weakSelf](ui::Button&) {
        auto self = weakSelf.lock();
        if (!self) return;
        // Pushes a new environment settings screen on each tap, and only when a navigation
        // controller exists.
        if (auto nav = self->navigationController()) nav->pushViewController(makeEnvironmentSettingsScreen(), true);
      },
      ui::ControlEventTouchUpInside);
  view()->addSubview(button);
}

}  // namespace member
