#pragma once
// A web page opened on top of another (pushed by links, bar actions and the bridge); the
// top bar keeps the back item of such pages.
#include <memory>
#include <string>

#include "shell/web/UIWebViewController.h"

namespace shell {

class LevelOneViewController : public UIWebViewController {
 public:
  using UIWebViewController::UIWebViewController;

  static std::shared_ptr<LevelOneViewController> initWithURLRequest(const net::HttpRequest& request);
  static std::shared_ptr<LevelOneViewController> initWithURL(const std::string& url);
  static std::shared_ptr<LevelOneViewController> initWithAddress(const std::string& address);

  std::string kind() const override { return "LevelOneViewController"; }

  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;
};

}  // namespace shell
