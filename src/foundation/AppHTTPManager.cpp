/*
 * Holds the shared backend client behind a mutex, creating it on first use from the
 * configuration's host and retiring it on reset, and shapes each request it sends: POST adds the
 * application id to the URL unless the query already names one, and lays the caller's parameters
 * over public parameters built afresh for each call.
 */
#include "foundation/AppHTTPManager.h"

#include <mutex>
#include <vector>

#include "foundation/Config.h"
#include "foundation/StringCategory.h"
#include "platform/base/Bundle.h"

namespace foundation {

namespace {

std::mutex& sharedMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<AppHTTPManager>& sharedSlot() {
  static std::shared_ptr<AppHTTPManager> slot;
  return slot;
}

// Replaced instances are kept so references handed out earlier never dangle.
std::vector<std::shared_ptr<AppHTTPManager>>& retired() {
  static std::vector<std::shared_ptr<AppHTTPManager>> list;
  return list;
}

std::string resourceText(const nlohmann::json& resource, const char* key) {
  if (!resource.is_object()) return {};
  auto it = resource.find(key);
  if (it == resource.end()) return {};
  // Integers are turned into decimal text, so a resource holding 12 or "12" gives the same key
  // code input.
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  if (it->is_number()) return it->dump();
  return {};
}

}  // namespace

AppHTTPManager& AppHTTPManager::sharedManager() {
  std::lock_guard lock(sharedMutex());
  auto& slot = sharedSlot();
  if (!slot) slot = std::make_shared<AppHTTPManager>(Config::sharedConfig().hostURL());
  return *slot;
}

void AppHTTPManager::resetSharedManager() {
  std::lock_guard lock(sharedMutex());
  // The retired list keeps the old client alive because sharedManager() handed out references to
  // it; the next sharedManager() builds one on the host the configuration gives then.
  if (sharedSlot()) retired().push_back(std::move(sharedSlot()));
  sharedSlot().reset();
}

AppHTTPManager::AppHTTPManager(const std::string& baseURL) : net::HttpClient(baseURL) {
  setResponseSerializer(std::make_shared<net::JsonResponseSerializer>(std::set<std::string>{"text/html"}));
}

bool AppHTTPManager::isContantAppid(const std::string& urlText) const {
  // With no "?" the whole URL is searched. For "index.php?c=data_app" the tail is "c=data_app", so
  // this returns false and POST appends the id.
  std::size_t last = urlText.rfind('?');
  std::string tail = last == std::string::npos ? urlText : urlText.substr(last + 1);
  return tail.find("appid") != std::string::npos;
}

nlohmann::json AppHTTPManager::publicParameters() const {
  auto resource = base::Bundle::main().propertyList("AppConfig").value_or(nlohmann::json::object());
  // The key code is formed from the bundle's AppConfig name and appid, not from Config's appid,
  // which a cached configuration can replace.
  std::string keycodeInput = resourceText(resource, "name") + resourceText(resource, "appid");
  // Every entry is present even when its value cannot be formed; the backend refuses the
  // request then instead of the client failing to build it.
  auto keycode = string_category::encryptUseDES(keycodeInput);
  return nlohmann::json{
      {"os", "ios"},
      {"appid", Config::sharedConfig().appid()},
      {"ver", "2.0.2"},
      {"IP", string_category::getIPAddress()},
      {"phonetype", 1},
      {"times", string_category::getCurrentTime()},
      {"keycode", keycode.value_or("")},
  };
}

std::shared_ptr<net::HttpOperation> AppHTTPManager::POST(const std::string& urlText,
                                                         const nlohmann::json& parameters, Success success,
                                                         Failure failure) {
  std::string url = urlText;
  if (!isContantAppid(url)) url += "&appid=" + Config::sharedConfig().appid();
  nlohmann::json body = publicParameters();
  // A parameters value that is not an object, such as null, adds nothing; an object's keys
  // override public ones of the same name.
  if (parameters.is_object())
    for (const auto& [key, value] : parameters.items()) body[key] = value;
  return net::HttpClient::POST(url, body, std::move(success), std::move(failure));
}

}  // namespace foundation
