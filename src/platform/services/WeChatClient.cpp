/*
 * Keeps one process-wide WeChat client whose registered id, installed flag, handled URLs and pay
 * requests all sit behind one mutex; each public call takes that lock only briefly. Return URLs
 * are matched against the registered id, parsed into a response and handed to the caller's
 * delegate, while registration and send calls are also noted in the shared call log.
 */
#include "platform/services/WeChatClient.h"

#include <cctype>
#include <cstdlib>
#include <map>

#include "platform/base/Url.h"
#include "platform/services/CallLog.h"
#include "platform/services/ShareClient.h"

namespace services {

namespace {

// "ret" wins over "errCode"; with neither the code is 0. atoi gives 0 for non-numeric text, and
// "ret=-2" gives -2.
int errorCodeOf(const std::map<std::string, std::string>& query) {
  auto it = query.find("ret");
  if (it == query.end()) it = query.find("errCode");
  if (it == query.end()) return 0;
  return std::atoi(it->second.c_str());
}

// The application id in lower case, as URL schemes are compared.
std::string lower(std::string text) {
  // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

WeChatClient& WeChatClient::shared() {
  static WeChatClient client;
  return client;
}

bool WeChatClient::registerApp(const std::string& appId) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    appId_ = appId;
  }
  CallLog::shared().record("wechat.registerApp");
  return !appId.empty();
}

std::string WeChatClient::registeredAppId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return appId_;
}

bool WeChatClient::isWXAppInstalled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return installed_;
}

void WeChatClient::setWXAppInstalled(bool installed) {
  std::lock_guard<std::mutex> lock(mutex_);
  installed_ = installed;
}

bool WeChatClient::handleOpenURL(const std::string& url, const std::shared_ptr<WeChatResponseDelegate>& delegate) {
  std::string appId;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The URL is recorded before it is checked, so rejected URLs also appear in handledURLs().
    handledURLs_.push_back(url);
    appId = appId_;
  }
  CallLog::shared().record("wechat.handleOpenURL " + urlForLog(url));

  auto parts = base::url::parse(url);
  // With "WXabc" registered, the scheme must equal "wxabc". With no registered id, every URL is
  // refused.
  if (!parts || appId.empty() || parts->scheme != lower(appId)) return false;

  const auto query = base::url::queryDictionary(url);
  WeChatResponse response;
  response.errCode = errorCodeOf(query);
  // Any other host leaves Kind::Other with only errCode. A missing "code" parameter leaves code
  // empty.
  if (parts->host == "pay") {
    response.kind = WeChatResponse::Kind::Pay;
    if (auto it = query.find("returnKey"); it != query.end()) response.returnKey = it->second;
  } else if (parts->host == "oauth") {
    response.kind = WeChatResponse::Kind::Auth;
    if (auto it = query.find("code"); it != query.end()) response.code = it->second;
    if (auto it = query.find("state"); it != query.end()) response.state = it->second;
  }
  // A matching URL answers true even when no delegate is given.
  if (delegate) delegate->onResp(response);
  return true;
}

std::vector<std::string> WeChatClient::handledURLs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return handledURLs_;
}

bool WeChatClient::sendPayReq(const WeChatPayRequest& request) {
  bool installed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The request is kept even when WeChat is not installed; only the answer reflects that.
    payRequests_.push_back(request);
    installed = installed_;
  }
  CallLog::shared().record("wechat.sendPayReq");
  return installed;
}

std::vector<WeChatPayRequest> WeChatClient::payRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return payRequests_;
}

bool WeChatClient::sendAuthReq(const std::string& scope, const std::string&) {
  CallLog::shared().record("wechat.sendAuthReq " + scope);
  return isWXAppInstalled();
}

void WeChatClient::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  appId_.clear();
  // Put back to true, its initial value, not to false.
  installed_ = true;
  handledURLs_.clear();
  payRequests_.clear();
}

}  // namespace services
