#pragma once
// The program's one gate to the push client: starts it, registers the device for remote
// notifications (with an interactive category from system version 8.0 on), hands it the
// device token and launch options, and turns a received notification that carries a link
// into an alert that opens the link on the selected tab.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/Application.h"

namespace member {

class PushManager {
 public:
  static constexpr const char* kActionIdentifier = "ACCEPT_IDENTIFIER";
  static constexpr const char* kActionTitle = "Accept";
  static constexpr const char* kCategoryIdentifier = "INVITE_CATEGORY";
  static constexpr unsigned kNotificationTypes =
      ui::Application::Badge | ui::Application::Sound | ui::Application::Alert;

  static void startApp(long long accessId, const std::string& accessKey);
  // Answers what the push client answers for the token.
  static std::string registerDevice(const std::string& tokenBytes);
  static void handleReceiveNotification(const nlohmann::json& payload);
  static void handleLaunching(const nlohmann::json& launchOptions);

  // Compares version texts the way people read them: digit runs as numbers ("10.3" is later
  // than "8.0"). Negative, zero or positive.
  static int compareVersions(const std::string& a, const std::string& b);
  // The link of a payload that may be opened: an http or https "action" text; nothing else.
  static std::optional<std::string> actionURL(const nlohmann::json& payload);

  // Plugs the manager into the foundation's push handling.
  static void registerWithFoundation();
};

}  // namespace member
