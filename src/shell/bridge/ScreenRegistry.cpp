/*
 * Holds one process-wide registry that the member layer fills through the setters. Each setter
 * stores its slot under the mutex, and each getter copies its slot out under that lock, logs when
 * the slot is empty, then calls it outside the lock. While a slot is empty, screen getters give a
 * null controller and service calls give false. reset empties every slot again.
 */
#include "shell/bridge/ScreenRegistry.h"

#include "platform/ui/ViewController.h"

namespace shell {

ScreenRegistry& ScreenRegistry::shared() {
  // A function-local static is built on first use and shared by every caller, so registrations
  // made at start-up are seen wherever the registry is asked.
  static ScreenRegistry registry;
  return registry;
}

void ScreenRegistry::setLoginScreenFactory(LoginScreenFactory factory) { store(login_, std::move(factory)); }
void ScreenRegistry::setSettingScreenFactory(SettingScreenFactory factory) { store(setting_, std::move(factory)); }
void ScreenRegistry::setMessageScreenFactory(ScreenFactory factory) { store(message_, std::move(factory)); }
void ScreenRegistry::setSearchScreenFactory(ScreenFactory factory) { store(search_, std::move(factory)); }
void ScreenRegistry::setShareEntry(ShareEntry entry) { store(share_, std::move(entry)); }
void ScreenRegistry::setWXPayEntry(PayEntry entry) { store(wxpay_, std::move(entry)); }
void ScreenRegistry::setALiPayEntry(PayEntry entry) { store(alipay_, std::move(entry)); }

std::shared_ptr<ui::ViewController> ScreenRegistry::loginScreen(LoginFinished loginFinished) {
  auto factory = load(login_, kUserLoginViewController);
  // The finished block is moved into the factory; when the slot is empty the block is dropped and
  // null comes back.
  return factory ? factory(std::move(loginFinished)) : nullptr;
}

std::shared_ptr<ui::ViewController> ScreenRegistry::settingScreen(LogoutBlock logoutBlock) {
  auto factory = load(setting_, kSettingViewController);
  return factory ? factory(std::move(logoutBlock)) : nullptr;
}

std::shared_ptr<ui::ViewController> ScreenRegistry::messageScreen() {
  auto factory = load(message_, kMessageViewController);
  return factory ? factory() : nullptr;
}

std::shared_ptr<ui::ViewController> ScreenRegistry::searchScreen() {
  auto factory = load(search_, kSearchViewController);
  return factory ? factory() : nullptr;
}

std::shared_ptr<ui::ViewController> ScreenRegistry::screenWithClassName(const std::string& className) {
  if (className == kSearchViewController) return searchScreen();
  // Login and settings screens made by class name get empty blocks, so nothing runs after their
  // login or log-out.
  if (className == kUserLoginViewController) return loginScreen({});
  if (className == kSettingViewController) return settingScreen({});
  if (className == kMessageViewController) return messageScreen();
  // Only unknown names log here; a known name whose slot is empty logs inside its getter instead.
  base::log::warn("no screen of class \"{}\"", className);
  return nullptr;
}

bool ScreenRegistry::presentShare(ui::ViewController& controller, const std::string& text,
                                  const ui::ImagePtr& image) {
  auto entry = load(share_, "ShareManager");
  if (entry) entry(controller, text, image);
  // The result is whether the copied entry was set, so false means nothing was shown.
  return static_cast<bool>(entry);
}

bool ScreenRegistry::WXPayWithDic(const nlohmann::json& order) {
  auto entry = load(wxpay_, "WeChat Pay");
  if (entry) entry(order);
  return static_cast<bool>(entry);
}

bool ScreenRegistry::ALiPayWithDic(const nlohmann::json& order) {
  auto entry = load(alipay_, "Alipay");
  if (entry) entry(order);
  return static_cast<bool>(entry);
}

void ScreenRegistry::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  login_ = {};
  setting_ = {};
  message_ = {};
  search_ = {};
  share_ = {};
  wxpay_ = {};
  alipay_ = {};
}

}  // namespace shell
