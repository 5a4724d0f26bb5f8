#pragma once
// The page bridge: decides by URL scheme whether a page's web view may load a request, and
// carries out what pages ask of the native side (open or refresh pages, native screens,
// sharing, WeChat Pay with its pay call-back, Alipay).
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/NotificationCenter.h"
#include "platform/net/HttpRequest.h"

namespace shell {

class JSResultModel;
class UIWebViewController;

class SchemeProtocolModel : public std::enable_shared_from_this<SchemeProtocolModel> {
 public:
  static constexpr const char* kPayNotification = "pay_notification";
  static constexpr const char* kPaySuccess = "success";
  static constexpr const char* kLoginNotification = "login_notification";
  static constexpr const char* kLoginObject = "login";

  SchemeProtocolModel() = default;
  ~SchemeProtocolModel();
  SchemeProtocolModel(const SchemeProtocolModel&) = delete;
  SchemeProtocolModel& operator=(const SchemeProtocolModel&) = delete;

  // Whether the page's web view may load the request: "jscall", "login", "setting" and
  // "message" are acted on here and never loaded, a document's "tel" link shows the dial
  // alert ("拨号") and is not loaded, "http" loads in place or opens a new page, every other
  // scheme goes to the web view (which runs "javascript:" links in the page, hands "mailto:"
  // and "sms:" to the system and refuses "data:"). Pages whose current document is not the
  // backend's may not use "jscall", "login", "setting", "message" or "tel": their requests
  // are refused with a log line.
  // `redirectedFrom` is the URL that answered with a redirect to the request, when it is a
  // redirect hop: a native scheme reached that way is refused with a log line whoever the
  // document is, since no page asked for it.
  // `containerLoad`: the request is the page's own load of what the native side gave it (a
  // module's link from the portal description, a bar's page), not a request of a document;
  // the document rule does not apply to it, since no document made it.
  bool webController(const std::shared_ptr<UIWebViewController>& page, const net::HttpRequest& request,
                     const std::optional<std::string>& redirectedFrom = std::nullopt,
                     bool containerLoad = false);

  // The actions of the schemes, for the page and request being decided.
  bool jscallAction();
  bool httpAction();
  bool loginAction();
  bool settingAction();
  bool messageAction();
  // Shows the share sheet with the result's content; false.
  bool shareActionWithResult(const JSResultModel& result);
  // Hands the order to WeChat Pay, closes the paying page and waits for the payment's
  // success to send the pay call-back; false.
  bool WXPayWithResult(const nlohmann::json& order);
  // Hands the order to Alipay and closes the paying page; false.
  bool ALiPayWithResult(const nlohmann::json& order);
  // The answer to "pay_notification": a "success" sends the pending pay call-back.
  void getOrderPayResult(const base::Notification& notification);

  // The page and request of the decision in progress (the page is not held).
  std::shared_ptr<UIWebViewController> webController() const { return webController_.lock(); }
  const std::optional<net::HttpRequest>& request() const { return request_; }
  // The order of the WeChat payment whose call-back is pending.
  const std::optional<nlohmann::json>& wxpaydic() const { return wxpaydic_; }
  bool isPayCallbackPending() const { return wxpaydic_.has_value(); }

  // What became of the latest WeChat payment's call-back, for reports: "pending (trade_no=…)
  // …", "sent (…), waiting for the answer", "answered (…): OK (HTTP 200)" or "failed (…): why";
  // "" before any payment.
  static std::string payCallbackState();
  // The pay call-back URL for an order: the call-back root's route with the application id,
  // the order's trade number and the member's session id, each escaped as a query value.
  static std::string payCallbackURL(const nlohmann::json& order);
  // Whether the page's current document lies under the backend root.
  static bool isBackendPage(const UIWebViewController& page);
  // Whether the URL's scheme is one this bridge acts on itself instead of loading a page
  // ("jscall", "login", "setting", "message", "tel").
  static bool isNativeSchemeURL(const std::string& url);

 private:
  void sendPayCallback(const nlohmann::json& order);
  void endPayCallback();
  bool refuseForeignPage(const char* scheme) const;
  static bool isNativeScheme(const std::string& scheme);

  std::weak_ptr<UIWebViewController> webController_;
  std::optional<net::HttpRequest> request_;
  std::optional<nlohmann::json> wxpaydic_;
  base::ObserverId payObserver_ = 0;
  // Keeps this bridge alive, after its page may be gone, until the pending call-back is sent.
  std::shared_ptr<SchemeProtocolModel> pendingSelf_;
};

}  // namespace shell
