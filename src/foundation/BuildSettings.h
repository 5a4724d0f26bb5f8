#pragma once
// The values that come with each build (application keys, the WeChat id registered at
// launch, the key code key, the pay call-back root, outside service hosts), read from the
// bundle's "BuildConfig" property list. The shipped demo values are the defaults.
#include <optional>
#include <string>
#include <vector>

namespace foundation {

class BuildSettings {
 public:
  static std::string shareAppKey();
  static std::string analyticsAppKey();
  static std::string wechatAppId();
  static std::string keycodeKey();
  static std::string payCallbackRoot();
  static std::string webPayGatewayHost();
  static std::string wechatPayHost();
  static std::string wechatApiHost();
  static std::string wechatNotifyUrl();
  static std::string alipayNotifyUrl();
  static std::string alipayShowHost();
  static std::vector<std::string> environmentRoots();

  // Any text setting by key, with the demo default when the resource lacks it. An integer
  // reads as its decimal text.
  static std::string value(const std::string& key);
  // Why the build configuration cannot be used (unreadable, or a known setting of another
  // type, named), or nothing. Checked at start: a wrong setting is an error, not a default.
  static std::optional<std::string> problem();
};

}  // namespace foundation
