/*
 * Records what the program hands a push-notification client under one mutex: start settings,
 * device tokens, launch options, notifications and re-registration checks. Each call is written to
 * the shared call log, and the getters return copies.
 */
#include "platform/services/PushClient.h"

#include "platform/base/MainLoop.h"
#include "platform/services/CallLog.h"

namespace services {

namespace {
// Turns each byte into two lowercase hex digits, high nibble first. For example, the bytes 0x0A
// 0xFF give "0aff", and empty input gives an empty string.
std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}
}  // namespace

PushClient& PushClient::shared() {
  static PushClient client;
  return client;
}

// The access key is accepted but neither kept nor logged.
void PushClient::startApp(long long accessId, const std::string&) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    started_ = true;
    accessId_ = accessId;
  }
  CallLog::shared().record("push.startApp " + std::to_string(accessId));
}

std::string PushClient::registerDevice(const std::string& tokenBytes) {
  // Every registration is kept, duplicates included, and the log entry leaves the token out.
  std::string token = hex(tokenBytes);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tokens_.push_back(token);
  }
  CallLog::shared().record("push.registerDevice");
  return token;
}

void PushClient::handleLaunching(const nlohmann::json& launchOptions) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    launches_.push_back(launchOptions);
  }
  CallLog::shared().record("push.handleLaunching");
}

void PushClient::handleReceiveNotification(const nlohmann::json& payload) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    notifications_.push_back(payload);
  }
  CallLog::shared().record("push.handleReceiveNotification");
}

bool PushClient::isUnRegisterStatus() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return unregistered_;
}

void PushClient::setUnRegisterStatus(bool value) {
  std::lock_guard<std::mutex> lock(mutex_);
  unregistered_ = value;
}

void PushClient::checkReRegister(std::function<void()> completion) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The count grows on each call. A non-empty completion is posted once to the main loop rather
    // than run inside this call.
    ++reRegisterChecks_;
  }
  CallLog::shared().record("push.checkReRegister");
  if (completion) base::MainLoop::main().async(std::move(completion));
}

int PushClient::reRegisterChecks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reRegisterChecks_;
}

long long PushClient::accessId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return accessId_;
}

bool PushClient::started() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return started_;
}

std::vector<std::string> PushClient::registeredTokens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tokens_;
}

std::vector<nlohmann::json> PushClient::receivedNotifications() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return notifications_;
}

std::vector<nlohmann::json> PushClient::launches() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return launches_;
}

void PushClient::reset() {
  // Returns every field to its initial value, including an unregistered status set by a test.
  std::lock_guard<std::mutex> lock(mutex_);
  started_ = false;
  unregistered_ = false;
  reRegisterChecks_ = 0;
  accessId_ = 0;
  tokens_.clear();
  notifications_.clear();
  launches_.clear();
}

}  // namespace services
