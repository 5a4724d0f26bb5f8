/*
 * Opens the agreement page in the inherited web container as soon as the view loads.
 */
#include "member/register/UserProtocolViewController.h"

#include "foundation/Config.h"
#include "platform/ui/SceneRegistry.h"

namespace member {

std::shared_ptr<UserProtocolViewController> UserProtocolViewController::init() {
  return std::dynamic_pointer_cast<UserProtocolViewController>(ui::SceneRegistry::shared().instantiate("User", kScene));
}

std::string UserProtocolViewController::agreementURL() {
  const auto& config = foundation::Config::sharedConfig();
  // The configured root is joined to the path with no separator, so the root's own trailing slash
  // decides where the path lands.
  return config.hostURL() + "index.php?m=doc&c=index&a=index&appid=" + config.appid() + "&cnt=agreement";
}

void UserProtocolViewController::viewDidLoad() {
  shell::UIWebViewController::viewDidLoad();
  setTitle("使用条款和隐私政策");
  loadRequest(web::WebView::requestWithURL(agreementURL()), std::nullopt);
}

}  // namespace member
