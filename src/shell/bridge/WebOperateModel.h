#pragma once
// A page's navigation decision object: the web page container asks it about every request
// its web view is about to load; it logs the request and forwards it to the page bridge.
#include <memory>
#include <optional>
#include <string>

#include "platform/net/HttpRequest.h"
#include "platform/web/WebViewDelegate.h"

namespace web {
class WebView;
}

namespace shell {

class SchemeProtocolModel;
class UIWebViewController;

class WebOperateModel {
 public:
  explicit WebOperateModel(std::weak_ptr<UIWebViewController> page = {});
  virtual ~WebOperateModel() = default;

  // The page this object decides for; held weakly, the page owns this object.
  std::shared_ptr<UIWebViewController> page() const { return page_.lock(); }
  void setPage(std::weak_ptr<UIWebViewController> page) { page_ = std::move(page); }
  const std::shared_ptr<SchemeProtocolModel>& schemeProtocol() const { return schemeProtocol_; }

  // Whether the page's web view may load `request`. `containerLoad`: the request is the one
  // the page itself was told to load, not one its document made.
  bool webViewShouldStartLoadWithRequest(web::WebView& webView, const net::HttpRequest& request,
                                         web::NavigationType navigationType, bool containerLoad = false);
  // The decision for a page and a request: true lets the web view load it. `redirectedFrom`:
  // the URL that answered with a redirect to the request, when it is a redirect hop.
  bool webController(const std::shared_ptr<UIWebViewController>& page, const net::HttpRequest& request,
                     const std::optional<std::string>& redirectedFrom = std::nullopt,
                     bool containerLoad = false);

 private:
  std::weak_ptr<UIWebViewController> page_;
  std::shared_ptr<SchemeProtocolModel> schemeProtocol_;
};

}  // namespace shell
