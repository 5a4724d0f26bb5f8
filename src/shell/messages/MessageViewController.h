#pragma once
// The messages page: a two-segment switch over its own web view that shows the backend's
// customer-service or system message list. Links tapped once a list has loaded open pushed
// pages; the list's own loads (redirects, frames) stay in place until then.
#include <memory>
#include <string>

#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"
#include "shell/base/BaseViewController.h"
#include "shell/messages/QDSegmentedButton.h"

namespace shell {

class MessageViewController : public BaseViewController, public web::WebViewDelegate {
 public:
  static constexpr const char* kStoryboard = "User";
  static constexpr const char* kScene = "MessageViewController";
  static constexpr const char* kCustomTitle = "客服消息";
  static constexpr const char* kSystemTitle = "系统消息";

  // The scene "MessageViewController" of the "User" interface; nullptr when not registered.
  static std::shared_ptr<MessageViewController> init();
  // Registers the scene with the scene registry.
  static void registerScene();

  std::string kind() const override { return "MessageViewController"; }
  void loadView() override;
  void viewDidLoad() override;

  // The list at a position (0 customer service, any other system) for the configured backend.
  static std::string listURL(std::size_t index);
  void requestURLWithIndex(std::size_t index);

  const std::shared_ptr<QDSegmentedButton>& segmented() const { return segmented_; }
  const std::shared_ptr<web::WebView>& aWebView() const { return webView_; }
  bool isFirst() const { return isFirst_; }

  bool shouldStartLoadWithRequest(web::WebView& webView, const net::HttpRequest& request,
                                  web::NavigationType navigationType, bool isMainFrame) override;
  void didStartLoad(web::WebView& webView) override;
  void didFinishLoad(web::WebView& webView) override;
  void didFailLoadWithError(web::WebView& webView, const net::Error& error) override;

 private:
  std::shared_ptr<QDSegmentedButton> segmented_;
  std::shared_ptr<web::WebView> webView_;
  bool isFirst_ = false;
};

}  // namespace shell
