#pragma once
// The application delegate's way into the WeChat login user-info exchange, which lives in
// the member layer's pay helper and registers itself here at start-up. Until it does, an
// authorisation code is dropped with a log line.
#include <functional>
#include <string>

namespace foundation {

struct WeChatLoginHandling {
  // Exchanges a WeChat authorisation code for the user's profile.
  std::function<void(const std::string& code)> getWXUserInfo;

  static WeChatLoginHandling& current();
  static void install(WeChatLoginHandling handlers);
  static void resetToDefaults();
};

}  // namespace foundation
