/*
 * Builds the messages page by hand: a segmented switch across the top and a web view below it,
 * with this controller as the web view's delegate. Picking a segment loads that list's URL into
 * the same web view. `isFirst_` tells the list's own loading apart from the member's taps.
 * `requestURLWithIndex` clears it and a finished load sets it. While it is set, any allowed
 * request opens as a pushed `LevelOneViewController` instead of loading in place. The start,
 * finish and fail callbacks drive the network indicator and the HUD.
 */
#include "shell/messages/MessageViewController.h"

#include <utility>
#include <vector>

#include "foundation/Config.h"
#include "platform/base/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SceneRegistry.h"
#include "platform/ui/Screen.h"
#include "shell/conveniences/Hud.h"
#include "shell/web/LevelOneViewController.h"

namespace shell {

namespace {

// "http", and "https" when the backend root is https itself (an https portal shows its lists
// too). Schemes are compared as written: "HTTP:" is refused.
bool allowedScheme(const std::string& url) {
  if (url.starts_with("http:")) return true;
  // The configured host URL is read on every call, so an https link is refused whenever the host
  // itself is plain http.
  return url.starts_with("https:") && foundation::Config::sharedConfig().hostURL().starts_with("https:");
}

}  // namespace

std::shared_ptr<MessageViewController> MessageViewController::init() {
  // The cast also gives nullptr when the registered factory makes an object of another type.
  return std::dynamic_pointer_cast<MessageViewController>(ui::SceneRegistry::shared().instantiate(kStoryboard, kScene));
}

void MessageViewController::registerScene() {
  ui::SceneRegistry::shared().registerScene(kStoryboard, kScene, [] { return std::make_shared<MessageViewController>(); });
}

void MessageViewController::loadView() {
  // The scene: the switch across the top, the list under it.
  const auto bounds = ui::Screen::main().bounds();
  auto root = std::make_shared<ui::View>(bounds);
  root->setBackgroundColor(ui::Color::whiteColor());
  // The switch is 36 points high at 8 from the top, so it ends at 44. The web view starts at 52,
  // leaving an 8-point gap, and subtracts the same 52 from its height so it ends at the screen's
  // bottom.
  segmented_ = QDSegmentedButton::initWithFrame(ui::Rect(10, 8, bounds.width() - 20, 36));
  segmented_->setName("segmented");
  root->addSubview(segmented_);
  webView_ = std::make_shared<web::WebView>(ui::Rect(0, 52, bounds.width(), bounds.height() - 52));
  webView_->setName("messageWebView");
  root->addSubview(webView_);
  setView(root);
}

void MessageViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("消息");
  // The delegate is set before the first request so that the first load's callbacks reach this
  // controller.
  webView_->setDelegate(std::dynamic_pointer_cast<web::WebViewDelegate>(shared_from_this()));
  // `initWithTitles` selects segment 0 without calling the handler, so the first list has to be
  // requested here.
  requestURLWithIndex(0);
  // The handler holds the page weakly because the page owns the switch that owns the handler.
  std::weak_ptr<MessageViewController> weak = std::dynamic_pointer_cast<MessageViewController>(shared_from_this());
  segmented_->initWithTitles({kCustomTitle, kSystemTitle}, [weak](std::size_t index) {
    if (auto page = weak.lock()) page->requestURLWithIndex(index);
  });
}

std::string MessageViewController::listURL(std::size_t index) {
  const auto& config = foundation::Config::sharedConfig();
  // The backend keys the lists by the fixed shop 1 and member 6; no session is sent.
  const std::vector<std::pair<std::string, std::string>> fields{
      {"m", "message"}, {"c", "index"},  {"a", index == 0 ? "custom_index" : "system_index"},
      {"appid", config.appid()}, {"shopid", "1"}, {"memberid", "6"}};
  // The host text is joined straight to "index.php" with no separator added. For a host ending in
  // "/" and index 0 the result is host +
  // "index.php?m=message&c=index&a=custom_index&appid=…&shopid=1&memberid=6".
  return config.hostURL() + "index.php?" + base::url::queryString(fields);
}

void MessageViewController::requestURLWithIndex(std::size_t index) {
  isFirst_ = false;
  // Touching the view makes sure `loadView` has built `webView_` before it is used.
  view();
  webView_->loadRequest(web::WebView::requestWithURL(listURL(index)));
}

bool MessageViewController::shouldStartLoadWithRequest(web::WebView&, const net::HttpRequest& request,
                                                       web::NavigationType, bool) {
  // Refused schemes never load. Before the current list has finished, every allowed request,
  // including redirects and frames, loads in place.
  if (!allowedScheme(request.url)) return false;
  if (!isFirst_) return true;
  // After a finished load, the tap opens as a pushed page and the web view stays on its list.
  // Without a navigation controller the tap is dropped.
  auto nav = navigationController();
  if (nav) {
    auto page = LevelOneViewController::initWithURLRequest(request);
    page->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(page, true);
  }
  return false;
}

void MessageViewController::didStartLoad(web::WebView&) {
  ui::Application::shared().setNetworkActivityIndicatorVisible(true);
  hud::HUD(*this);
}

void MessageViewController::didFinishLoad(web::WebView&) {
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  // Only a finished load arms tap handling. A failed load leaves the flag unchanged, so after a
  // failed first list the next request still loads in place.
  isFirst_ = true;
  hud::HUDDismiss(*this);
}

void MessageViewController::didFailLoadWithError(web::WebView&, const net::Error&) {
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  hud::HUDDismiss(*this);
}

}  // namespace shell
