#pragma once
// The application object: its delegate, windows, and what the app asks of the system (URLs
// to open, remote-notification registration, badge, status bar), recorded for tests.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/Appearance.h"

namespace ui {

class Application;
class Window;

// An action a notification offers (interactive notifications).
struct UserNotificationAction {
  enum class ActivationMode { Foreground, Background };
  std::string identifier;
  std::string title;
  ActivationMode activationMode = ActivationMode::Background;
  bool destructive = false;
  bool authenticationRequired = false;
};

// A named set of actions; the default and the minimal context each list their actions.
struct UserNotificationCategory {
  std::string identifier;
  std::vector<UserNotificationAction> defaultActions;
  std::vector<UserNotificationAction> minimalActions;
};

// What the application asks to be allowed: types (Application::NotificationType bits) and
// categories.
struct UserNotificationSettings {
  unsigned types = 0;
  std::vector<UserNotificationCategory> categories;
};

// Receives what the system hands the application as a whole.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool didFinishLaunchingWithOptions(Application& app, const nlohmann::json& launchOptions) { return true; }
  virtual void willResignActive(Application& app) {}
  virtual void didEnterBackground(Application& app) {}
  virtual void willEnterForeground(Application& app) {}
  virtual void didBecomeActive(Application& app) {}
  virtual void willTerminate(Application& app) {}
  virtual void didRegisterUserNotificationSettings(Application& app, unsigned types) {}
  virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application& app, const std::string& token) {}
  virtual void didFailToRegisterForRemoteNotificationsWithError(Application& app, const std::string& error) {}
  virtual void didReceiveRemoteNotification(Application& app, const nlohmann::json& userInfo) {}
  // Short form of URL opening.
  virtual bool handleOpenURL(Application& app, const std::string& url) { return false; }
  // Full form, with the application that sent the URL.
  virtual bool openURL(Application& app, const std::string& url, const std::string& sourceApplication,
                       const nlohmann::json& annotation) {
    return handleOpenURL(app, url);
  }
};

class Application {
 public:
  enum class State { Active, Inactive, Background };
  // Notification types for user-notification registration.
  enum NotificationType : unsigned { NotificationTypeNone = 0, Badge = 1, Sound = 2, Alert = 4 };

  static Application& shared();

  // The application owns its delegate, as the platform's does.
  const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<ApplicationDelegate> d) { delegate_ = std::move(d); }

  // Windows that were made visible (weakly held), and the key one.
  std::vector<std::shared_ptr<Window>> windows() const;
  std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
  void makeKeyWindow(const std::shared_ptr<Window>& w);

  // Asking the system to open a URL: recorded; answers what canOpenURL answers.
  bool openURL(const std::string& url);
  bool canOpenURL(const std::string& url) const;
  const std::vector<std::string>& openedURLs() const { return opened_; }
  // Tests decide which URLs another application would take (default: none but http/https/tel).
  void setCanOpenURL(std::function<bool(const std::string&)> answer) { canOpen_ = std::move(answer); }

  void registerForRemoteNotifications() { ++remoteRegistrations_; }
  // The older form, by notification types alone; also counts as a registration.
  void registerForRemoteNotificationTypes(unsigned types) {
    ++remoteRegistrations_;
    remoteTypeRequests_.push_back(types);
  }
  const std::vector<unsigned>& remoteNotificationTypeRequests() const { return remoteTypeRequests_; }
  int remoteNotificationRegistrations() const { return remoteRegistrations_; }
  void registerUserNotificationSettings(unsigned types);
  const std::vector<unsigned>& userNotificationSettingsRequests() const { return settingsRequests_; }
  // The settings form, with categories; also recorded among the plain type requests.
  void registerUserNotificationSettings(const UserNotificationSettings& settings);
  const std::vector<UserNotificationSettings>& userNotificationSettings() const { return settings_; }

  long applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(long n) { badge_ = n; }
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool h, bool animated = false) { statusBarHidden_ = h; }
  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle s, bool animated = false) { statusBarStyle_ = s; }
  bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
  void setNetworkActivityIndicatorVisible(bool v) { networkActivity_ = v; }
  State applicationState() const { return state_; }
  void setApplicationState(State s) { state_ = s; }

  // The system's side, for the program and tests: launch, URLs from other applications, push.
  bool launch(const nlohmann::json& launchOptions = nlohmann::json::object());
  bool openURLFromSystem(const std::string& url, const std::string& sourceApplication = {},
                         const nlohmann::json& annotation = nullptr);
  void deliverDeviceToken(const std::string& token);
  void deliverRegistrationError(const std::string& error);
  void deliverRemoteNotification(const nlohmann::json& userInfo);
  void deliverUserNotificationSettings(unsigned types);

  // Back to a fresh application (no delegate, windows, records; default answers).
  void reset();

 private:
  Application();

  std::shared_ptr<ApplicationDelegate> delegate_;
  std::vector<std::weak_ptr<Window>> windows_;
  std::weak_ptr<Window> keyWindow_;
  std::vector<std::string> opened_;
  std::function<bool(const std::string&)> canOpen_;
  int remoteRegistrations_ = 0;
  std::vector<unsigned> settingsRequests_;
  std::vector<UserNotificationSettings> settings_;
  std::vector<unsigned> remoteTypeRequests_;
  long badge_ = 0;
  bool statusBarHidden_ = false;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  bool networkActivity_ = false;
  State state_ = State::Active;
};

}  // namespace ui
