#pragma once
// Where the shell finds the screens and services that the member layer provides (login,
// settings, messages, search, sharing, WeChat Pay and Alipay): the member layer registers
// them at start-up, and until it has, asking for one logs a line and gives nothing.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/ui/Image.h"

namespace ui {
class ViewController;
}

namespace foundation {
class ResponseModel;
}

namespace shell {

class ScreenRegistry {
 public:
  // Class names under which the control bars' native actions ask for screens.
  static constexpr const char* kSearchViewController = "SearchViewController";
  static constexpr const char* kUserLoginViewController = "UserLoginViewController";
  static constexpr const char* kSettingViewController = "SettingViewController";
  static constexpr const char* kMessageViewController = "MessageViewController";

  using ScreenFactory = std::function<std::shared_ptr<ui::ViewController>()>;
  // Run by the login screen after a successful login, with the member record the backend sent.
  using LoginFinished = std::function<void(const nlohmann::json& msg)>;
  // Makes a login screen; an empty block makes one that stays open and remembers nothing.
  using LoginScreenFactory = std::function<std::shared_ptr<ui::ViewController>(LoginFinished loginFinished)>;
  // Run by the settings screen after a successful log-out.
  using LogoutBlock = std::function<void(const std::shared_ptr<foundation::ResponseModel>& response)>;
  using SettingScreenFactory = std::function<std::shared_ptr<ui::ViewController>(LogoutBlock logoutBlock)>;
  // Shows the share sheet over a controller with a text and an optional image.
  using ShareEntry =
      std::function<void(ui::ViewController& controller, const std::string& text, const ui::ImagePtr& image)>;
  // Starts a payment with the order a page sent (the whole script result).
  using PayEntry = std::function<void(const nlohmann::json& order)>;

  static ScreenRegistry& shared();

  void setLoginScreenFactory(LoginScreenFactory factory);
  void setSettingScreenFactory(SettingScreenFactory factory);
  void setMessageScreenFactory(ScreenFactory factory);
  void setSearchScreenFactory(ScreenFactory factory);
  // ShareManager presentInController:text:image:
  void setShareEntry(ShareEntry entry);
  // PayHelper WXPayWithDic: and ALiPayWithDic:
  void setWXPayEntry(PayEntry entry);
  void setALiPayEntry(PayEntry entry);

  // Each gives nothing (and logs one line) while nobody has registered it.
  std::shared_ptr<ui::ViewController> loginScreen(LoginFinished loginFinished);
  std::shared_ptr<ui::ViewController> settingScreen(LogoutBlock logoutBlock);
  std::shared_ptr<ui::ViewController> messageScreen();
  std::shared_ptr<ui::ViewController> searchScreen();
  // A screen by the class name of a native action, made with its plain initialiser (a login
  // screen without a finished block); nothing for an unknown name.
  std::shared_ptr<ui::ViewController> screenWithClassName(const std::string& className);

  // False (with a log line) when the service is missing.
  bool presentShare(ui::ViewController& controller, const std::string& text, const ui::ImagePtr& image);
  bool WXPayWithDic(const nlohmann::json& order);
  bool ALiPayWithDic(const nlohmann::json& order);

  // Forgets every registration (tests).
  void reset();

 private:
  // Stores a slot under the lock.
  template <typename T>
  void store(T& slot, T value) {
    std::lock_guard<std::mutex> lock(mutex_);
    slot = std::move(value);
  }
  // Copies a slot out of the lock (an entry may itself consult the registry); an empty slot
  // logs that `what` is missing.
  template <typename T>
  T load(const T& slot, const char* what) const {
    T copy;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      copy = slot;
    }
    if (!copy) base::log::warn("{} is not available in this build", what);
    return copy;
  }

  mutable std::mutex mutex_;
  LoginScreenFactory login_;
  SettingScreenFactory setting_;
  ScreenFactory message_;
  ScreenFactory search_;
  ShareEntry share_;
  PayEntry wxpay_;
  PayEntry alipay_;
};

}  // namespace shell
