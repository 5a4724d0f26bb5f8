#pragma once
// Stand-in for the push-notification client: started with an access id and key, registers
// device tokens, and is handed launch options and received notifications. It sends nothing;
// the program and tests read what it was given.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace services {

class PushClient {
 public:
  static PushClient& shared();

  void startApp(long long accessId, const std::string& accessKey);
  // Registers the token and answers the device token text the service would use.
  std::string registerDevice(const std::string& tokenBytes);
  void handleLaunching(const nlohmann::json& launchOptions);
  void handleReceiveNotification(const nlohmann::json& payload);
  // Whether the service considers this installation unregistered (tests may set it).
  bool isUnRegisterStatus() const;
  // The service's re-registration check: it calls `completion` on the main loop when it
  // wants the application to register for notifications (the stand-in: always, once).
  void checkReRegister(std::function<void()> completion);
  int reRegisterChecks() const;
  void setUnRegisterStatus(bool value);

  long long accessId() const;
  bool started() const;
  std::vector<std::string> registeredTokens() const;
  std::vector<nlohmann::json> receivedNotifications() const;
  std::vector<nlohmann::json> launches() const;
  void reset();

 private:
  mutable std::mutex mutex_;
  bool started_ = false;
  bool unregistered_ = false;
  int reRegisterChecks_ = 0;
  long long accessId_ = 0;
  std::vector<std::string> tokens_;
  std::vector<nlohmann::json> notifications_;
  std::vector<nlohmann::json> launches_;
};

}  // namespace services
