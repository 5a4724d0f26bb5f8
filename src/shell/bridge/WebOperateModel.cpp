#include "shell/bridge/WebOperateModel.h"

#include "platform/web/WebView.h"
#include "shell/web/UIWebViewController.h"

namespace shell {

WebOperateModel::WebOperateModel(std::weak_ptr<UIWebViewController> page) : page_(std::move(page)) {}

bool WebOperateModel::webViewShouldStartLoadWithRequest(web::WebView& webView, const net::HttpRequest& request,
                                                        web::NavigationType navigationType) {
  return webController(page(), request);
}

bool WebOperateModel::webController(const std::shared_ptr<UIWebViewController>& page,
                                    const net::HttpRequest& request) {
  // Every request loads until the page bridge decides by scheme.
  return true;
}

}  // namespace shell
