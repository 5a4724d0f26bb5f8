/*
 * Logs each request a page's web view is about to load, with the member's session id redacted,
 * then passes the decision to a scheme bridge that this object creates once and keeps for its
 * page. If the page is already gone, the request is allowed without asking the bridge.
 */
#include "shell/bridge/WebOperateModel.h"

#include <string>
#include <vector>

#include "foundation/UserController.h"
#include "foundation/models/UserModel.h"
#include "platform/base/Log.h"
#include "platform/base/Url.h"
#include "platform/web/WebView.h"
#include "shell/bridge/SchemeProtocolModel.h"
#include "shell/web/UIWebViewController.h"

namespace shell {

namespace {

// The URL for the log without the member's session id, which must never reach the log.
std::string loggableURL(const std::string& url) {
  // Collects every string to hide: each non-empty session_id query value and the current member's
  // id, each both raw and percent-escaped, so it is hidden in whichever form the URL carries it.
  std::vector<std::string> secrets;
  for (const auto& [key, value] : base::url::queryItems(url)) {
    if (key != "session_id" || value.empty()) continue;
    secrets.push_back(value);
    secrets.push_back(base::url::percentEscape(value));
  }
  if (const auto& member = foundation::UserController::sharedUserController().userModel()) {
    std::string id = member->sessionId().description();
    if (!id.empty()) {
      secrets.push_back(id);
      secrets.push_back(base::url::percentEscape(id));
    }
  }
  return base::log::redact(url, secrets);
}

}  // namespace

WebOperateModel::WebOperateModel(std::weak_ptr<UIWebViewController> page)
    : page_(std::move(page)), schemeProtocol_(std::make_shared<SchemeProtocolModel>()) {}

bool WebOperateModel::webViewShouldStartLoadWithRequest(web::WebView& webView, const net::HttpRequest& request,
                                                        web::NavigationType navigationType, bool containerLoad) {
  // The web view's redirect source marks a redirect hop; the navigation type plays no part in the
  // decision.
  return webController(page(), request, webView.redirectSource(), containerLoad);
}

bool WebOperateModel::webController(const std::shared_ptr<UIWebViewController>& page,
                                    const net::HttpRequest& request,
                                    const std::optional<std::string>& redirectedFrom, bool containerLoad) {
  base::log::info("{}", loggableURL(request.url));
  if (!page) return true;
  return schemeProtocol_->webController(page, request, redirectedFrom, containerLoad);
}

}  // namespace shell
