#include "member/push/PushManager.h"

#include <algorithm>
#include <cctype>

#include "foundation/AppDelegate.h"
#include "foundation/PushHandling.h"
#include "foundation/ShellViewModel.h"
#include "platform/base/Log.h"
#include "platform/base/Url.h"
#include "platform/services/PushClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "shell/conveniences/AlertBlock.h"
#include "shell/web/LevelOneViewController.h"
#include "shell/web/UIWebViewController.h"

namespace member {

namespace {

constexpr const char* kAction = "action";
constexpr const int kViewButton = 1;

void registerForNotifications() {
  auto& application = ui::Application::shared();
  if (PushManager::compareVersions(ui::Device::currentDevice().systemVersion(), "8.0") < 0) {
    application.registerForRemoteNotificationTypes(PushManager::kNotificationTypes);
    return;
  }
  ui::UserNotificationAction action;
  action.identifier = PushManager::kActionIdentifier;
  action.title = PushManager::kActionTitle;
  action.activationMode = ui::UserNotificationAction::ActivationMode::Foreground;
  action.destructive = false;
  action.authenticationRequired = false;
  ui::UserNotificationCategory category;
  category.identifier = PushManager::kCategoryIdentifier;
  category.defaultActions = {action};
  category.minimalActions = {action};
  ui::UserNotificationSettings settings;
  settings.types = PushManager::kNotificationTypes;
  settings.categories = {category};
  application.registerUserNotificationSettings(settings);
  application.registerForRemoteNotifications();
}

// Opens the link on the shell's selected tab, where there is a tab bar.
void openOnSelectedTab(const std::string& url) {
  auto delegate = foundation::AppDelegate::shared();
  auto model = delegate ? delegate->appViewModel() : nullptr;
  auto tabs = model ? model->tabBarController() : nullptr;
  if (!tabs) return;
  auto selected = tabs->selectedViewController();
  std::shared_ptr<ui::NavigationController> nav;
  if (auto asNav = std::dynamic_pointer_cast<ui::NavigationController>(selected))
    nav = asNav;
  else if (auto page = std::dynamic_pointer_cast<shell::UIWebViewController>(selected))
    nav = page->navigationController();
  if (!nav) return;
  nav->pushViewController(shell::LevelOneViewController::initWithURL(url), true);
}

}  // namespace

int PushManager::compareVersions(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      // Compare the runs as numbers without converting (no overflow on long runs).
      std::string x = a.substr(i, ei - i), y = b.substr(j, ej - j);
      x.erase(0, std::min(x.find_first_not_of('0'), x.size()));
      y.erase(0, std::min(y.find_first_not_of('0'), y.size()));
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

std::optional<std::string> PushManager::actionURL(const nlohmann::json& payload) {
  if (!payload.is_object() || !payload.contains(kAction)) return std::nullopt;
  const auto& action = payload[kAction];
  if (!action.is_string()) {
    base::log::warn("push: an action that is no text is ignored");
    return std::nullopt;
  }
  const auto text = action.get<std::string>();
  auto parts = base::url::parse(text);
  std::string scheme = parts ? parts->scheme : std::string();
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme != "http" && scheme != "https") {
    base::log::warn("push: an action that is no http or https link is ignored ({})",
                    scheme.empty() ? std::string("unparsable") : scheme);
    return std::nullopt;
  }
  return text;
}

void PushManager::startApp(long long accessId, const std::string& accessKey) {
  auto& client = services::PushClient::shared();
  client.startApp(accessId, accessKey);
  client.checkReRegister([] {
    if (services::PushClient::shared().isUnRegisterStatus()) return;
    registerForNotifications();
  });
}

std::string PushManager::registerDevice(const std::string& tokenBytes) {
  return services::PushClient::shared().registerDevice(tokenBytes);
}

void PushManager::handleReceiveNotification(const nlohmann::json& payload) {
  services::PushClient::shared().handleReceiveNotification(payload);
  // A payload is outside input: only a web link is offered.
  auto url = actionURL(payload);
  if (!url) return;
  std::string message;
  if (payload.contains("aps") && payload["aps"].is_object() && payload["aps"].contains("alert") &&
      payload["aps"]["alert"].is_string())
    message = payload["aps"]["alert"].get<std::string>();
  auto alert = ui::AlertView::create("新的消息", message, std::string("取消"), {"查看"});
  const std::string link = *url;
  shell::alert_block::showWithHandler(alert, [link](ui::AlertView&, int buttonIndex) {
    if (buttonIndex == kViewButton) openOnSelectedTab(link);
  });
}

void PushManager::handleLaunching(const nlohmann::json& launchOptions) {
  services::PushClient::shared().handleLaunching(launchOptions);
  const bool hasOptions = !launchOptions.is_null() && !(launchOptions.is_object() && launchOptions.empty());
  if (hasOptions) ui::Application::shared().setApplicationIconBadgeNumber(0);
}

void PushManager::registerWithFoundation() {
  foundation::PushHandling handling;
  handling.startApp = &PushManager::startApp;
  handling.handleLaunching = &PushManager::handleLaunching;
  handling.registerDevice = &PushManager::registerDevice;
  handling.handleReceiveNotification = &PushManager::handleReceiveNotification;
  foundation::PushHandling::install(std::move(handling));
}

}  // namespace member
