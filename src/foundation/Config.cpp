/*
 * Reads the bundle's AppConfig property list into one shared Config, with appid and host replaced
 * by those cached in the user defaults when a cache exists, and applies it at launch:
 * installAllConfig sets appearance, log colours, push and analytics in that order. cacheConfig and
 * removeCachedConfig change only the stored cache; the shared instance picks the change up when
 * reloadShared() rebuilds it.
 */
#include "foundation/Config.h"

#include <cstdlib>
#include <mutex>

#include "foundation/BuildSettings.h"
#include "foundation/PushHandling.h"
#include "platform/base/Bundle.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/CallLog.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Application.h"

namespace foundation {

namespace {

const char* const kConfigCacheKey = "configCacheKey";
constexpr int kAnalyticsReportPolicy = 7;

// A missing key, a non-object on the way, or a final value that is neither string nor number gives
// an empty string; a number gives its JSON text, e.g. 12 gives "12".
std::string text(const nlohmann::json& dict, std::initializer_list<const char*> path) {
  const nlohmann::json* node = &dict;
  for (const char* key : path) {
    if (!node->is_object()) return {};
    auto it = node->find(key);
    if (it == node->end()) return {};
    node = &*it;
  }
  if (node->is_string()) return node->get<std::string>();
  if (node->is_number()) return node->dump();
  return {};
}

// The push access id is a text or a number; anything that is not an integer counts as 0.
long long integerValue(const nlohmann::json& v) {
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number()) return static_cast<long long>(v.get<double>());
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    char* end = nullptr;
    long long n = std::strtoll(s.c_str(), &end, 10);
    // Leading digits are enough: "123abc" gives 123, while "abc" or an empty text gives 0; a real
    // number is truncated, 12.9 giving 12.
    return end == s.c_str() ? 0 : n;
  }
  return 0;
}

std::mutex& sharedMutex() {
  static std::mutex m;
  return m;
}

std::unique_ptr<Config>& sharedSlot() {
  static std::unique_ptr<Config> slot;
  return slot;
}

}  // namespace

Config::Config() {
  auto resource = base::Bundle::main().propertyList("AppConfig");
  nlohmann::json dict = resource && resource->is_object() ? *resource : nlohmann::json::object();

  appid_ = text(dict, {"appid"});
  hostURL_ = text(dict, {"host"});
  name_ = text(dict, {"name"});
  // Kept as raw JSON and converted to an integer only when push starts, by integerValue().
  if (dict.contains("push") && dict["push"].is_object() && dict["push"].contains("kXGAccessID"))
    xgAccessID_ = dict["push"]["kXGAccessID"];
  xgAccessKey_ = text(dict, {"push", "kXGAccessKey"});
  wxAppID_ = text(dict, {"share", "wx", "kWXAppID"});
  wxAppSecret_ = text(dict, {"share", "wx", "kWXAppSecret"});
  qqAppID_ = text(dict, {"share", "tx", "kQQAppID"});
  qqAppKEY_ = text(dict, {"share", "tx", "kQQAppKEY"});
  sinaAppKey_ = text(dict, {"share", "sn", "kSinaAppKey"});
  sinaAppSecret_ = text(dict, {"share", "sn", "kSinaAppSecret"});

  // A cached dictionary replaces both appid and host even when it lacks one of them, which then
  // reads as empty; push and share settings always come from the bundle.
  auto cached = base::UserDefaults::standard().objectForKey(kConfigCacheKey);
  if (cached.is_object()) {
    appid_ = text(cached, {"appid"});
    hostURL_ = text(cached, {"host"});
    usesCachedConfig_ = true;
  }
}

Config& Config::sharedConfig() {
  std::lock_guard<std::mutex> lock(sharedMutex());
  auto& slot = sharedSlot();
  if (!slot) slot = std::make_unique<Config>();
  return *slot;
}

void Config::reloadShared() {
  // The new instance is built before the lock is taken, so its bundle and defaults reads do not
  // hold up concurrent sharedConfig() calls.
  auto fresh = std::make_unique<Config>();
  std::lock_guard<std::mutex> lock(sharedMutex());
  sharedSlot() = std::move(fresh);
}

void Config::installAllConfig() {
  uiConfig();
  logConfig();
  notificationConfig();
  analyticsConfig();
}

void Config::uiConfig() {
  auto& appearance = ui::Appearance::shared();
  appearance.statusBarStyle = ui::StatusBarStyle::LightContent;
  ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  appearance.navigationBar.titleTextColor = ui::Color::whiteColor();
  appearance.navigationBar.tintColor = ui::Color::whiteColor();
  appearance.tabBar.selectedImageTintColor = ui::Color::whiteColor();
  appearance.tabBar.tintColor = ui::Color::whiteColor();
  services::CallLog::shared().record("config.uiConfig");
}

void Config::logConfig() {
  // Information in green (0, 0.427, 0), errors in red, verbose output in blue; no backgrounds.
  base::log::setLevelColour(base::log::Level::info, "\033[38;2;0;109;0m");
  base::log::setLevelColour(base::log::Level::error, "\033[31m");
  base::log::setLevelColour(base::log::Level::verbose, "\033[34m");
  services::CallLog::shared().record("config.logConfig");
}

void Config::notificationConfig() {
  // Reads the shared instance rather than this one, so push and analytics start with the shared
  // values whichever Config runs installAllConfig.
  const Config& config = sharedConfig();
  PushHandling::current().startApp(integerValue(config.xgAccessID()), config.xgAccessKey());
}

void Config::analyticsConfig() {
  services::AnalyticsClient::shared().startWithAppKey(BuildSettings::analyticsAppKey(), kAnalyticsReportPolicy,
                                                      sharedConfig().appid());
}

void Config::removeCachedConfig() { base::UserDefaults::standard().removeObject(kConfigCacheKey); }

void Config::cacheConfig() {
  // Only appid and host are cached, the two values the constructor takes from the cache.
  base::UserDefaults::standard().setObject(kConfigCacheKey, {{"appid", appid_}, {"host", hostURL_}});
}

}  // namespace foundation
