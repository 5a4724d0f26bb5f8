#pragma once
// The foundation's way into push handling, which lives in a higher layer: the push manager
// registers its operations here at start-up. Until it does, the push client is called
// directly, so the foundation works on its own.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace foundation {

struct PushHandling {
  std::function<void(long long accessId, const std::string& accessKey)> startApp;
  std::function<void(const nlohmann::json& launchOptions)> handleLaunching;
  // Registers the device token (raw bytes) with the push service; the answer is ignored.
  std::function<std::string(const std::string& tokenBytes)> registerDevice;
  std::function<void(const nlohmann::json& payload)> handleReceiveNotification;

  // The handlers in force (the push client's own until a push manager registers).
  static PushHandling& current();
  static void install(PushHandling handlers);
  static void resetToDefaults();
};

}  // namespace foundation
