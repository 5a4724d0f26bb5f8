#pragma once
// Stand-in for the WeChat client: application registration, pay and login requests, and
// the return URLs through which WeChat answers, turned into responses for a delegate.
// Return URLs have the registered application id as scheme: "<id>://pay/?ret=0" gives a
// pay response, "<id>://oauth?code=C&ret=0" an authorisation response, any other host a
// plain response; "ret" is the error code.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services {

struct WeChatResponse {
  enum class Kind { Auth, Pay, Other };
  Kind kind = Kind::Other;
  int errCode = 0;  // 0: success
  std::string errStr;
  // Authorisation: the code to exchange; nothing when WeChat sent a null in its place.
  std::optional<std::string> code;
  std::string state;
  // Pay: what the pay request carried back.
  std::string returnKey;
};

class WeChatResponseDelegate {
 public:
  virtual ~WeChatResponseDelegate() = default;
  virtual void onResp(const WeChatResponse& response) = 0;
};

struct WeChatPayRequest {
  std::string openID;
  std::string partnerId;
  std::string prepayId;
  std::string nonceStr;
  std::uint32_t timeStamp = 0;
  std::string package;
  std::string sign;
};

class WeChatClient {
 public:
  static WeChatClient& shared();

  bool registerApp(const std::string& appId);
  std::string registeredAppId() const;

  bool isWXAppInstalled() const;
  void setWXAppInstalled(bool installed);

  // Takes the URL when it is a WeChat return URL of the registered id and hands its
  // response to `delegate` (when there is one) before answering.
  bool handleOpenURL(const std::string& url, const std::shared_ptr<WeChatResponseDelegate>& delegate);
  std::vector<std::string> handledURLs() const;

  bool sendPayReq(const WeChatPayRequest& request);
  std::vector<WeChatPayRequest> payRequests() const;
  bool sendAuthReq(const std::string& scope, const std::string& state);

  void reset();

 private:
  mutable std::mutex mutex_;
  std::string appId_;
  bool installed_ = true;
  std::vector<std::string> handledURLs_;
  std::vector<WeChatPayRequest> payRequests_;
};

}  // namespace services
