#include "foundation/BuildSettings.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include "platform/base/Bundle.h"
#include "platform/base/Log.h"
#include "platform/base/PropertyList.h"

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

namespace {

constexpr std::size_t kKeycodeKeyLength = 8;

// How a property list value of the wrong type is named in an error.
std::string typeName(const nlohmann::json& v) {
  if (v.is_boolean()) return "a boolean";
  if (v.is_number_float()) return "a real number";
  if (v.is_object()) return "a dictionary";
  if (v.is_array()) return "an array";
  return "a value of another type";
}

// A text setting as text: a string, or an integer written in decimal (its only reading).
std::optional<std::string> textOf(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  return std::nullopt;
}

}  // namespace

std::string BuildSettings::value(const std::string& key) {
  auto plist = base::Bundle::main().propertyList("BuildConfig");
  if (plist && plist->is_object()) {
    auto it = plist->find(key);
    // A value of another type is refused at start (problem()); it never turns into the default.
    if (it != plist->end()) return textOf(*it).value_or(std::string());
  }
  auto d = defaults().find(key);
  return d == defaults().end() ? std::string() : d->second;
}

std::optional<std::string> BuildSettings::problem() {
  auto path = base::Bundle::main().pathForResource("BuildConfig", "plist");
  if (!path) return std::nullopt;  // the shipped values
  std::string error;
  auto plist = base::plist::readFile(*path, &error);
  if (!plist) return "the build configuration " + path->string() + " cannot be read: " + error;
  if (!plist->is_object()) return "the build configuration " + path->string() + " is not a dictionary";
  for (const auto& [key, fallback] : defaults()) {
    auto it = plist->find(key);
    if (it != plist->end() && !textOf(*it))
      return "the build setting \"" + key + "\" must be text, not " + typeName(*it) + " (" + path->string() + ")";
  }
  // The key code is enciphered with single DES, whose key is exactly 8 bytes; any other
  // length fails every request's key code.
  if (auto it = plist->find("keycodeKey"); it != plist->end()) {
    const auto length = textOf(*it)->size();
    if (length != kKeycodeKeyLength)
      return "the build setting \"keycodeKey\" must be " + std::to_string(kKeycodeKeyLength) +
             " bytes long (a DES key), not " + std::to_string(length) + " (" + path->string() + ")";
  }
  if (auto it = plist->find("environmentRoots"); it != plist->end()) {
    const bool texts = it->is_array() && std::all_of(it->begin(), it->end(), [](const auto& r) { return r.is_string(); });
    if (!texts)
      return "the build setting \"environmentRoots\" must be an array of texts (" + path->string() + ")";
  }
  return std::nullopt;
}

std::string BuildSettings::shareAppKey() { return value("shareAppKey"); }
std::string BuildSettings::analyticsAppKey() { return value("analyticsAppKey"); }
std::string BuildSettings::wechatAppId() { return value("wechatAppId"); }
std::string BuildSettings::keycodeKey() {
  std::string key = value("keycodeKey");
  // A live secret of the log for as long as the process uses it (the build setting may be
  // swapped by tests: the key in force is the one held).
  static base::log::LiveSecret held;
  static std::mutex heldMutex;
  std::lock_guard<std::mutex> lock(heldMutex);
  held.set(key);
  return key;
}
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
