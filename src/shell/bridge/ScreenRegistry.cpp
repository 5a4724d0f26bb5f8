#include "shell/bridge/ScreenRegistry.h"

#include "platform/base/Log.h"
#include "platform/ui/ViewController.h"

namespace shell {

namespace {

void missing(const char* what) { base::log::warn("{} is not available in this build", what); }

}  // namespace

ScreenRegistry& ScreenRegistry::shared() {
  static ScreenRegistry registry;
  return registry;
}

void ScreenRegistry::setLoginScreenFactory(LoginScreenFactory factory) {
  std::lock_guard<std::mutex> lock(mutex_);
  login_ = std::move(factory);
}

void ScreenRegistry::setSettingScreenFactory(SettingScreenFactory factory) {
  std::lock_guard<std::mutex> lock(mutex_);
  setting_ = std::move(factory);
}

void ScreenRegistry::setMessageScreenFactory(ScreenFactory factory) {
  std::lock_guard<std::mutex> lock(mutex_);
  message_ = std::move(factory);
}

void ScreenRegistry::setSearchScreenFactory(ScreenFactory factory) {
  std::lock_guard<std::mutex> lock(mutex_);
  search_ = std::move(factory);
}

void ScreenRegistry::setShareEntry(ShareEntry entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  share_ = std::move(entry);
}

void ScreenRegistry::setWXPayEntry(PayEntry entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  wxpay_ = std::move(entry);
}

void ScreenRegistry::setALiPayEntry(PayEntry entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  alipay_ = std::move(entry);
}

// The factories are copied out of the lock: a factory may itself consult the registry.

std::shared_ptr<ui::ViewController> ScreenRegistry::loginScreen(LoginFinished loginFinished) {
  LoginScreenFactory factory;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    factory = login_;
  }
  if (!factory) {
    missing(kUserLoginViewController);
    return nullptr;
  }
  return factory(std::move(loginFinished));
}

std::shared_ptr<ui::ViewController> ScreenRegistry::settingScreen(LogoutBlock logoutBlock) {
  SettingScreenFactory factory;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    factory = setting_;
  }
  if (!factory) {
    missing(kSettingViewController);
    return nullptr;
  }
  return factory(std::move(logoutBlock));
}

std::shared_ptr<ui::ViewController> ScreenRegistry::messageScreen() {
  ScreenFactory factory;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    factory = message_;
  }
  if (!factory) {
    missing(kMessageViewController);
    return nullptr;
  }
  return factory();
}

std::shared_ptr<ui::ViewController> ScreenRegistry::searchScreen() {
  ScreenFactory factory;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    factory = search_;
  }
  if (!factory) {
    missing(kSearchViewController);
    return nullptr;
  }
  return factory();
}

std::shared_ptr<ui::ViewController> ScreenRegistry::screenWithClassName(const std::string& className) {
  if (className == kSearchViewController) return searchScreen();
  if (className == kUserLoginViewController) return loginScreen({});
  if (className == kSettingViewController) return settingScreen({});
  if (className == kMessageViewController) return messageScreen();
  base::log::warn("no screen of class \"{}\"", className);
  return nullptr;
}

bool ScreenRegistry::presentShare(ui::ViewController& controller, const std::string& text,
                                  const ui::ImagePtr& image) {
  ShareEntry entry;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    entry = share_;
  }
  if (!entry) {
    missing("ShareManager");
    return false;
  }
  entry(controller, text, image);
  return true;
}

bool ScreenRegistry::WXPayWithDic(const nlohmann::json& order) {
  PayEntry entry;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    entry = wxpay_;
  }
  if (!entry) {
    missing("WeChat Pay");
    return false;
  }
  entry(order);
  return true;
}

bool ScreenRegistry::ALiPayWithDic(const nlohmann::json& order) {
  PayEntry entry;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    entry = alipay_;
  }
  if (!entry) {
    missing("Alipay");
    return false;
  }
  entry(order);
  return true;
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
