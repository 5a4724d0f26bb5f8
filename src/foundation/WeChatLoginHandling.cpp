/*
 * Keeps one process-wide WeChat login handler, at first a default that only logs and drops the
 * code. install keeps a supplied handler, or the default when it is empty, and resetToDefaults
 * brings the default back.
 */
#include "foundation/WeChatLoginHandling.h"

#include "platform/base/Log.h"

namespace foundation {

namespace {

WeChatLoginHandling defaults() {
  WeChatLoginHandling h;
  h.getWXUserInfo = [](const std::string&) { base::log::info("no WeChat user-info exchange is registered"); };
  return h;
}

}  // namespace

WeChatLoginHandling& WeChatLoginHandling::current() {
  static WeChatLoginHandling handlers = defaults();
  return handlers;
}

void WeChatLoginHandling::install(WeChatLoginHandling handlers) {
  if (!handlers.getWXUserInfo) handlers.getWXUserInfo = defaults().getWXUserInfo;
  current() = std::move(handlers);
}

void WeChatLoginHandling::resetToDefaults() { current() = defaults(); }

}  // namespace foundation
