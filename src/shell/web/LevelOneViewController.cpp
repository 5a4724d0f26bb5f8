/*
 * A UIWebViewController whose three factories all end in the request constructor, and whose view
 * hides the toolbar once the base setup has run.
 */
#include "shell/web/LevelOneViewController.h"

#include "platform/web/WebView.h"

namespace shell {

std::shared_ptr<LevelOneViewController> LevelOneViewController::initWithURLRequest(const net::HttpRequest& request) {
  return std::make_shared<LevelOneViewController>(request);
}

std::shared_ptr<LevelOneViewController> LevelOneViewController::initWithURL(const std::string& url) {
  return initWithURLRequest(web::WebView::requestWithURL(url));
}

std::shared_ptr<LevelOneViewController> LevelOneViewController::initWithAddress(const std::string& address) {
  return initWithURL(address);
}

void LevelOneViewController::viewDidLoad() {
  UIWebViewController::viewDidLoad();
  // Runs after the base viewDidLoad, so the web view and the first load are already set up.
  setToolBarHiden(true);
}

void LevelOneViewController::didReceiveMemoryWarning() { UIWebViewController::didReceiveMemoryWarning(); }

}  // namespace shell
