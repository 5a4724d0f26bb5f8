#include "foundation/BuildSettings.h"

#include <map>

#include "platform/base/Bundle.h"

namespace foundation {

namespace {

const std::map<std::string, std::string>& defaults() {
  static const std::map<std::string, std::string> values = {
      {"shareAppKey", "5a1b2c3d4e5f60718293a4b5"},
      {"analyticsAppKey", "55d2c1b0a9f8e7d6c5b4a392"},
      {"wechatAppId", "wxd930ea5d5a258f4f"},
      {"keycodeKey", "20150601"},
      {"payCallbackRoot", "http://127.0.0.1:8080"},
      {"webPayGatewayHost", "mclient.alipay.com"},
      {"wechatPayHost", "https://api.mch.weixin.qq.com"},
      {"wechatApiHost", "https://api.weixin.qq.com"},
      {"wechatNotifyUrl", "http://wxpay.weixin.qq.com/pub_v2/pay/notify.v2.php"},
      {"alipayNotifyUrl", "http://www.example.com"},
      {"alipayShowHost", "m.alipay.com"},
      {"coverTabAppId", "446"},
  };
  return values;
}

}  // namespace

std::string BuildSettings::value(const std::string& key) {
  auto plist = base::Bundle::main().propertyList("BuildConfig");
  if (plist && plist->is_object()) {
    auto it = plist->find(key);
    if (it != plist->end() && it->is_string()) return it->get<std::string>();
  }
  auto d = defaults().find(key);
  return d == defaults().end() ? std::string() : d->second;
}

std::string BuildSettings::shareAppKey() { return value("shareAppKey"); }
std::string BuildSettings::analyticsAppKey() { return value("analyticsAppKey"); }
std::string BuildSettings::wechatAppId() { return value("wechatAppId"); }
std::string BuildSettings::keycodeKey() { return value("keycodeKey"); }
std::string BuildSettings::payCallbackRoot() { return value("payCallbackRoot"); }
std::string BuildSettings::webPayGatewayHost() { return value("webPayGatewayHost"); }
std::string BuildSettings::wechatPayHost() { return value("wechatPayHost"); }
std::string BuildSettings::wechatApiHost() { return value("wechatApiHost"); }
std::string BuildSettings::wechatNotifyUrl() { return value("wechatNotifyUrl"); }
std::string BuildSettings::alipayNotifyUrl() { return value("alipayNotifyUrl"); }
std::string BuildSettings::alipayShowHost() { return value("alipayShowHost"); }

std::vector<std::string> BuildSettings::environmentRoots() {
  std::vector<std::string> roots;
  auto plist = base::Bundle::main().propertyList("BuildConfig");
  if (plist && plist->is_object() && plist->contains("environmentRoots") &&
      (*plist)["environmentRoots"].is_array()) {
    for (const auto& r : (*plist)["environmentRoots"])
      if (r.is_string()) roots.push_back(r.get<std::string>());
  }
  if (roots.empty())
    roots = {"http://127.0.0.1:8080/", "http://127.0.0.1:8900/", "http://127.0.0.1:2000/"};
  return roots;
}

}  // namespace foundation
