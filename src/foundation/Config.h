#pragma once
// The build-time configuration of this portal client: the application id, the backend root
// and the keys of the push and share services, loaded once from the bundle's "AppConfig"
// property list, with the application id and backend root cached under "configCacheKey"
// taking their place. Also runs the four installation steps of the launch.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace foundation {

class Config {
 public:
  static Config& sharedConfig();
  // Loads a fresh instance (what -init does): the resource, then the cached override.
  Config();

  // Runs uiConfig, logConfig, notificationConfig and analyticsConfig, in that order.
  static void installAllConfig();
  static void uiConfig();
  static void logConfig();
  static void notificationConfig();
  static void analyticsConfig();

  // Stores the current appid and hostURL under "configCacheKey".
  void cacheConfig();

  // Whether the application id and backend root are the ones cached under "configCacheKey"
  // (an earlier run's environment screen) rather than the resource's.
  bool usesCachedConfig() const { return usesCachedConfig_; }
  // Forgets the cached application id and backend root, so that the next load takes the
  // resource's again (the program's way back from an environment screen's choice).
  static void removeCachedConfig();

  // Reloads the shared instance from the resource and the user defaults (tests and the
  // program, where a real device would start a new process).
  static void reloadShared();

  const std::string& appid() const { return appid_; }
  const std::string& hostURL() const { return hostURL_; }
  const std::string& name() const { return name_; }
  // Text or number, as the resource holds it.
  const nlohmann::json& xgAccessID() const { return xgAccessID_; }
  const std::string& xgAccessKey() const { return xgAccessKey_; }
  const std::string& sinaAppKey() const { return sinaAppKey_; }
  const std::string& sinaAppSecret() const { return sinaAppSecret_; }
  const std::string& qqAppID() const { return qqAppID_; }
  const std::string& qqAppKEY() const { return qqAppKEY_; }
  const std::string& wxAppID() const { return wxAppID_; }
  const std::string& wxAppSecret() const { return wxAppSecret_; }

  void setAppid(const std::string& v) { appid_ = v; }
  void setHostURL(const std::string& v) { hostURL_ = v; }
  void setName(const std::string& v) { name_ = v; }
  void setXgAccessID(const nlohmann::json& v) { xgAccessID_ = v; }
  void setXgAccessKey(const std::string& v) { xgAccessKey_ = v; }
  void setSinaAppKey(const std::string& v) { sinaAppKey_ = v; }
  void setSinaAppSecret(const std::string& v) { sinaAppSecret_ = v; }
  void setQqAppID(const std::string& v) { qqAppID_ = v; }
  void setQqAppKEY(const std::string& v) { qqAppKEY_ = v; }
  void setWxAppID(const std::string& v) { wxAppID_ = v; }
  void setWxAppSecret(const std::string& v) { wxAppSecret_ = v; }

 private:
  bool usesCachedConfig_ = false;
  std::string appid_, hostURL_, name_;
  nlohmann::json xgAccessID_;
  std::string xgAccessKey_, sinaAppKey_, sinaAppSecret_, qqAppID_, qqAppKEY_, wxAppID_,
      wxAppSecret_;
};

}  // namespace foundation
