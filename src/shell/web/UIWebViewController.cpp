/*
 * Hosts a portal web page. It has a web view made on first use that fills the controller's view, a
 * loading overlay, a tap-to-reload cover, and control bars fetched from the backend for the page's
 * URL. A session rule reloads the page when its session_id no longer matches the signed-in member.
 * viewDidLoad wires these up in order and starts the first load. Loads go through loadRequest or
 * loadOwnRequest, which record the URL so shouldStartLoadWithRequest can tell the page's own
 * navigation from the document's. The delegate callbacks then drive the overlay, the network
 * indicator and the reload cover.
 */
#include "shell/web/UIWebViewController.h"

#include <map>
#include <utility>

#include "foundation/AppHTTPManagerRequests.h"
#include "foundation/Config.h"
#include "foundation/UserController.h"
#include "foundation/models/ControlsItemModel.h"
#include "foundation/models/HerfModel.h"
#include "platform/base/Log.h"
#include "platform/base/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "shell/bridge/SchemeProtocolModel.h"
#include "shell/bridge/WebOperateModel.h"
#include "shell/controls/ControlsBarVM.h"
#include "shell/web/HUDView.h"
#include "shell/web/ReloadView.h"

namespace shell {

namespace {

// The query key whose value ties a page URL to a signed-in session; isContantAppid, sessionIsEqual
// and loggableURL all look it up.
constexpr const char* kSessionIdKey = "session_id";

// A function-local static, so one idiom is shared by every controller; it is Phone until
// setUserInterfaceIdiom changes it.
UserInterfaceIdiom& idiomSlot() {
  static UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
  return idiom;
}

void setNetworkActivity(bool on) { ui::Application::shared().setNetworkActivityIndicatorVisible(on); }

// `item` added to the URL's query: after "&" when it has one, after "?" when not, and in
// front of a fragment, which is never sent.
std::string withQueryItem(const std::string& url, const std::string& item) {
  // Examples with the item "n=1": "a/b?x=1#top" gives "a/b?x=1&n=1#top", "a/b" gives "a/b?n=1",
  // and "a/b?" gives "a/b?n=1" with no extra separator.
  std::string head = url;
  std::string fragment;
  if (auto hash = head.find('#'); hash != std::string::npos) {
    fragment = head.substr(hash);
    head.erase(hash);
  }
  if (head.find('?') == std::string::npos) {
    head += '?';
  } else if (head.back() != '?' && head.back() != '&') {
    head += '&';
  }
  return head + item + fragment;
}

// The URL for the log, with session ids masked.
std::string loggableURL(const std::string& url) {
  // Both the raw and the percent-escaped form of the URL's session id are passed to redact, since
  // either may appear in the text. The member's current id is added too, so an id that differs
  // from the URL's is also covered.
  std::vector<std::string> secrets;
  auto query = base::url::queryDictionary(url);
  if (auto it = query.find(kSessionIdKey); it != query.end() && !it->second.empty()) {
    secrets.push_back(it->second);
    secrets.push_back(base::url::percentEscape(it->second));
  }
  if (const auto& member = foundation::UserController::sharedUserController().userModel()) {
    std::string id = member->sessionId().description();
    if (!id.empty()) secrets.push_back(id);
  }
  return base::log::redact(url, secrets);
}

}  // namespace

UIWebViewController::UIWebViewController() = default;

UIWebViewController::UIWebViewController(net::HttpRequest request) : request_(std::move(request)) {}

// The delegate is cleared before stopLoading, so callbacks from the stopped load no longer reach
// this controller. The network indicator is turned off in case a load was still running.
UIWebViewController::~UIWebViewController() {
  if (webView_) {
    webView_->setDelegate({});
    webView_->stopLoading();
  }
  setNetworkActivity(false);
}

std::shared_ptr<UIWebViewController> UIWebViewController::initWithURLRequest(const net::HttpRequest& request) {
  return std::make_shared<UIWebViewController>(request);
}

// All three factories end in initWithURLRequest; initWithAddress is the same as initWithURL.
std::shared_ptr<UIWebViewController> UIWebViewController::initWithURL(const std::string& url) {
  return initWithURLRequest(web::WebView::requestWithURL(url));
}

std::shared_ptr<UIWebViewController> UIWebViewController::initWithAddress(const std::string& address) {
  return initWithURL(address);
}

// True when the URL lies under the configured host URL. requestBars and viewDidLoad use this to
// send bar requests only to the backend.
bool UIWebViewController::isBackendURL(const std::string& url) {
  return base::url::isUnderRoot(url, foundation::Config::sharedConfig().hostURL());
}

std::shared_ptr<web::WebView> UIWebViewController::webView() {
  // Made on first use at the main screen's size, and made again after viewDidUnload has dropped
  // it. The constraints from webViewLayout size it afterwards. The delegate is set only when
  // sharedAs yields the controller.
  if (!webView_) {
    webView_ = std::make_shared<web::WebView>(ui::Screen::main().bounds());
    webView_->setName("webView");
    if (auto self = sharedAs<UIWebViewController>()) webView_->setDelegate(std::shared_ptr<web::WebViewDelegate>(self));
    webView_->setScalesPageToFit(false);
    webView_->setAllowsInlineMediaPlayback(true);
  }
  return webView_;
}

std::shared_ptr<WebOperateModel> UIWebViewController::ensureWebOperate() {
  // One operate model per controller, made on first use, so a navigation decision that arrives
  // before viewDidLoad reaches this line still has one.
  if (!webOperate_) webOperate_ = std::make_shared<WebOperateModel>(sharedAs<UIWebViewController>());
  return webOperate_;
}

// ---- loading -----------------------------------------------------------------------------

void UIWebViewController::loadRequest(const net::HttpRequest& request, const std::optional<std::string>& target) {
  // Marks the load as permitted and passes the request through UserController::loadRequest before
  // storing it. With target "self", the bars are also refreshed for the URL with kIndexNode added
  // to its query.
  permissionReload_ = true;
  request_ = foundation::UserController::loadRequest(request);
  loadOwnRequest();
  if (target && *target == "self") refreshNodeWithURL(withQueryItem(request_->url, kIndexNode));
}

void UIWebViewController::loadOwnRequest() {
  // Loads request_ as stored, without passing it through UserController again; loadRequest and
  // tapAchtion both use it.
  webView()->loadRequest(*request_);
  // After the call: a load it replaces ends first, and the decision comes later.
  ownLoadURL_ = request_->url;
}

void UIWebViewController::reload() {
  // Marks the reload as permitted. No URL is recorded, so shouldStartLoadWithRequest treats the
  // reload as the document's navigation.
  permissionReload_ = true;
  webView()->reload();
}

std::optional<std::string> UIWebViewController::loadJavaScriptFromString(const std::string& script) {
  // Returns nullopt while no web view exists, rather than creating one just to run the script.
  if (!webView_) return std::nullopt;
  return webView_->stringByEvaluatingJavaScriptFromString(script);
}

bool UIWebViewController::isContantAppid() const {
  // True when the request URL has a session_id key at all, even one with an empty value.
  if (!request_) return false;
  return base::url::queryDictionary(request_->url).count(kSessionIdKey) > 0;
}

bool UIWebViewController::sessionIsEqual() const {
  // Equal only when both sides are present and non-empty; a URL without session_id, a nil member
  // session or an empty description all give false.
  if (!request_) return false;
  auto query = base::url::queryDictionary(request_->url);
  auto it = query.find(kSessionIdKey);
  if (it == query.end() || it->second.empty()) return false;
  const auto& member = foundation::UserController::sharedUserController().userModel();
  if (!member || member->sessionId().isNil()) return false;
  std::string current = member->sessionId().description();
  return !current.empty() && current == it->second;
}

void UIWebViewController::reloadUserURL() {
  if (!request_) return;
  // A link the bridge acts on (a module that opens the messages screen) is no page: loading
  // it again would open its screen again each time the page comes back on screen.
  if (SchemeProtocolModel::isNativeSchemeURL(request_->url)) return;
  // Signed in, the page is stale when its URL lacks session_id or carries another one; signed out,
  // it is stale when it still carries one. Example: signed in with session "s2" and a page URL
  // holding session_id=s1, sessionIsEqual is false, so the request is loaded again through
  // loadRequest.
  bool stale = foundation::UserController::isLogin() ? (!isContantAppid() || !sessionIsEqual()) : isContantAppid();
  if (stale) loadRequest(*request_, std::nullopt);
}

// ---- bars --------------------------------------------------------------------------------

void UIWebViewController::requestBars(const std::optional<std::string>& url, std::function<void()> then) {
  // Nothing is requested, and `then` never runs, for a missing, empty or non-backend URL; a failed
  // request also skips `then`.
  if (!url || url->empty()) return;
  // The bar request carries the frame's public parameters and key code: it goes to the
  // backend only, never to another site a page happens to show.
  if (!isBackendURL(*url)) return;
  // The callback holds the controller strongly until the response arrives. Each returned bar is
  // built into a ControlsBarVM and installed, in response order.
  auto self = sharedAs<UIWebViewController>();
  if (!self) return;
  foundation::AppHTTPManagerBase::requestPageInfoWithURL(
      *url, [self, then = std::move(then)](const std::vector<std::shared_ptr<foundation::ControlsBarModel>>& bars,
                                           const std::optional<net::Error>& error) {
        if (error) return;
        for (const auto& bar : bars) ControlsBarVM::initWithBar(bar, self)->installControlsBar();
        if (then) then();
      });
}

void UIWebViewController::refreshNodeWithURL(const std::optional<std::string>& url, FinishedBlock finishedBlock) {
  // finishedBlock is called with true only after bars have arrived; on any skip or error it is not
  // called at all.
  requestBars(url, [finishedBlock = std::move(finishedBlock)] {
    if (finishedBlock) finishedBlock(true);
  });
}

void UIWebViewController::refreshNodeWithURL(const std::optional<std::string>& url) {
  std::weak_ptr<UIWebViewController> weak = sharedAs<UIWebViewController>();
  // Used for target "self" loads. After new bars arrive, the installed flag is cleared and an
  // existing bottom bar is laid out again at height 0 after the usual delay. A controller that is
  // gone by then is skipped.
  requestBars(url, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->isInstallBottomBar_ = false;
    if (self->bottomBar_) self->scheduleBottomBarLayout(0);
  });
}

// Only stores the bar; installBottomBar and layoutBottomBar put it on screen.
void UIWebViewController::addBottomBarWithBar(std::shared_ptr<ui::View> bar) { bottomBar_ = std::move(bar); }

void UIWebViewController::installBottomBar() {
  // Runs once per installation; isInstallBottomBar_ blocks repeats until tapAchtion or a self
  // refresh clears it.
  if (!bottomBar_ || isInstallBottomBar_) return;
  scheduleBottomBarLayout(kBottomBarHeight);
}

void UIWebViewController::scheduleBottomBarLayout(double height) {
  std::weak_ptr<UIWebViewController> weak = sharedAs<UIWebViewController>();
  // Waits kBottomBarDelay before laying out. The capture is weak, so a released controller is not
  // kept alive.
  base::MainLoop::main().after(base::Seconds(kBottomBarDelay), [weak, height] {
    if (auto self = weak.lock()) self->layoutBottomBar(height);
  });
}

void UIWebViewController::layoutBottomBar(double height) {
  // Without a bar or a web view there is nothing to pin, so the call does nothing.
  if (!bottomBar_ || !webView_) return;
  auto page = view();
  // A newer bar takes the place of the one on screen: the old view and the rules that placed
  // it go first, or two bars would stack and their rules would fight over the web view.
  page->removeConstraints(bottomBarConstraints_);
  bottomBarConstraints_.clear();
  // The old bar is removed only if it is a different view still inside this page; laying out the
  // same bar again just gives it new constraints.
  if (laidOutBar_ && laidOutBar_ != bottomBar_ && laidOutBar_->superviewPtr() == page.get()) {
    laidOutBar_->removeFromSuperview();
  }
  laidOutBar_ = bottomBar_;

  bottomBar_->setTranslatesAutoresizingMaskIntoConstraints(false);
  page->addSubview(bottomBar_);
  // The web view's bottom-to-page rule from webViewLayout is dropped, because the vertical format
  // below ends the web view at the bar's top instead.
  if (webBottomConstraint_) page->removeConstraint(webBottomConstraint_);
  std::map<std::string, std::shared_ptr<ui::View>> views = {
      {"webView", webView_}, {"superView", page}, {"bar", bottomBar_}};
  auto horizontal = ui::LayoutConstraint::constraintsWithVisualFormat("H:|[bar]|", ui::LayoutFormatNone, views);
  // The chain runs from the page top through the web view, then the bar at the given height, down
  // to the page bottom. Aligning all left, together with the bar's full-width rule, gives the web
  // view and the bar the same left edge.
  auto vertical = ui::LayoutConstraint::constraintsWithVisualFormat(
      "V:|[webView][bar(==" + ui::formatNumber(height) + ")]|", ui::LayoutFormatAlignAllLeft, views);
  bottomBarConstraints_ = horizontal;
  bottomBarConstraints_.insert(bottomBarConstraints_.end(), vertical.begin(), vertical.end());
  page->addConstraints(bottomBarConstraints_);
  // Laid out at once and then marked installed, so installBottomBar does not schedule it again.
  page->layoutIfNeeded();
  isInstallBottomBar_ = true;
}

void UIWebViewController::initBarModel() {
  using foundation::ControlsItemModel;
  // Builds a top bar of type 2 with two items. Item 1 is a button whose link carries action
  // "slidemenu"; item 2 is a title showing titleStr_. ControlsBarVM installs it the same way as
  // fetched bars.
  auto bar = std::make_shared<foundation::ControlsBarModel>();
  bar->setPosition(foundation::ControlsBarModel::kPositionTop);
  bar->setType(2);

  auto menuAction = std::make_shared<foundation::HerfModel>();
  menuAction->setType(3);
  menuAction->setAction("slidemenu");
  auto menu = std::make_shared<ControlsItemModel>();
  menu->setIndex(1);
  menu->setType(ControlsItemModel::kTypeButton);
  menu->setHref(menuAction);

  auto title = std::make_shared<ControlsItemModel>();
  title->setIndex(2);
  title->setType(ControlsItemModel::kTypeTitle);
  title->setText(titleStr_);

  bar->setItems(foundation::ControlsBarModel::Items{menu, title});
  ControlsBarVM::initWithBar(bar, sharedAs<UIWebViewController>())->installControlsBar();
}

// ---- layout and reload view ----------------------------------------------------------------

void UIWebViewController::webViewLayout() {
  // Pins the web view to the page's left, right and top edges. Its bottom constraint is kept in
  // webBottomConstraint_ so layoutBottomBar can replace it with the bar chain.
  auto page = view();
  auto web = webView();
  web->setTranslatesAutoresizingMaskIntoConstraints(false);
  std::map<std::string, std::shared_ptr<ui::View>> views = {{"webView", web}, {"superView", page}};
  page->addConstraints(ui::LayoutConstraint::constraintsWithVisualFormat("H:|[webView]|", ui::LayoutFormatNone, views));
  page->addConstraint(ui::LayoutConstraint::make(web, ui::LayoutAttribute::Top, ui::LayoutRelation::Equal, page,
                                                 ui::LayoutAttribute::Top, 1, 0));
  webBottomConstraint_ = ui::LayoutConstraint::make(web, ui::LayoutAttribute::Bottom, ui::LayoutRelation::Equal, page,
                                                    ui::LayoutAttribute::Bottom, 1, 0);
  page->addConstraint(webBottomConstraint_);
}

void UIWebViewController::tapAchtion() {
  // Runs on a tap of the reload cover. Clearing isInstallBottomBar_ lets the bottom bar be laid
  // out again once fresh bars arrive.
  permissionReload_ = true;
  isInstallBottomBar_ = false;
  std::optional<std::string> url;
  if (request_) {
    // The request already carries the session rule's result; it is loaded as it stands.
    loadOwnRequest();
    url = request_->url;
  }
  std::weak_ptr<UIWebViewController> weak = sharedAs<UIWebViewController>();
  // Without a request the URL stays empty, so no bars are requested and the cover is just hidden.
  refreshNodeWithURL(url, [weak](bool) {
    if (auto self = weak.lock()) self->installBottomBar();
  });
  if (reloadView_) reloadView_->setHidden(true);
}

// ---- browser-style actions -----------------------------------------------------------------

void UIWebViewController::goBackTapped() { webView()->goBack(); }
void UIWebViewController::goForwardTapped() { webView()->goForward(); }
void UIWebViewController::reloadTapped() {
  // Like reload(), marks the next load as permitted before reloading the current page.
  permissionReload_ = true;
  webView()->reload();
}
void UIWebViewController::stopTapped() { webView()->stopLoading(); }
void UIWebViewController::doneButtonTapped() { dismissViewController(true); }

// ---- life cycle ----------------------------------------------------------------------------

void UIWebViewController::viewDidLoad() {
  // The web view is added and constrained before the stored request goes through loadRequest, with
  // no target.
  BaseViewController::viewDidLoad();
  auto page = view();
  auto web = webView();
  page->addSubview(web);
  webViewLayout();
  if (request_) loadRequest(*request_, std::nullopt);

  // The reload cover takes the web view's current frame and sits hidden just above the web view.
  // Its tap action holds the controller weakly, so the cover does not keep the controller alive.
  reloadView_ = std::make_shared<ReloadView>(web->frame());
  reloadView_->setBackgroundColor(ui::Color::white(0.5));
  reloadView_->setHidden(true);
  std::weak_ptr<UIWebViewController> weak = sharedAs<UIWebViewController>();
  reloadView_->setTapAction([weak] {
    if (auto self = weak.lock()) self->tapAchtion();
  });
  page->insertSubviewAbove(reloadView_, web);

  ensureWebOperate();

  // Bars are fetched at load only for backend pages. The empty FinishedBlock means nothing more
  // happens when they arrive; viewDidAppear installs the bottom bar.
  if (request_ && isBackendURL(request_->url)) refreshNodeWithURL(request_->url, FinishedBlock{});
}

void UIWebViewController::viewWillAppear(bool animated) { BaseViewController::viewWillAppear(animated); }

void UIWebViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // The bottom bar is installed on appearance if it is not yet. The session check runs only when
  // no load is in progress, so a page still loading is not restarted.
  installBottomBar();
  if (!webView()->isLoading()) reloadUserURL();
}

void UIWebViewController::viewWillDisappear(bool animated) { BaseViewController::viewWillDisappear(animated); }

void UIWebViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  // The network indicator is turned off whenever the page leaves the screen.
  setNetworkActivity(false);
}

void UIWebViewController::viewDidUnload() {
  // Drops the web view; the next webView() call builds a fresh one with this controller as its
  // delegate.
  if (!webView_) return;
  webView_->setDelegate({});
  webView_->stopLoading();
  webView_->removeFromSuperview();
  webView_.reset();
}

bool UIWebViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
  // Every orientation except upside-down portrait is allowed; that one is allowed only with the
  // Pad idiom.
  if (orientation != InterfaceOrientation::PortraitUpsideDown) return true;
  return userInterfaceIdiom() == UserInterfaceIdiom::Pad;
}

UserInterfaceIdiom UIWebViewController::userInterfaceIdiom() { return idiomSlot(); }
void UIWebViewController::setUserInterfaceIdiom(UserInterfaceIdiom idiom) { idiomSlot() = idiom; }

// ---- web view delegate ---------------------------------------------------------------------

bool UIWebViewController::shouldStartLoadWithRequest(web::WebView& webView, const net::HttpRequest& request,
                                                     web::NavigationType navigationType, bool isMainFrame) {
  // The page's own load of its request, as the native side gave it; redirects and whatever
  // the document asks for are the document's.
  const bool own = isMainFrame && ownLoadURL_ && *ownLoadURL_ == request.url && !webView.redirectSource();
  // The recorded URL matches only once, because the first match clears it. Example: loadOwnRequest
  // records "p", so the main-frame request for "p" with no redirect source is own. A later reload
  // of "p" is not.
  if (own) ownLoadURL_.reset();
  // The operate model makes the decision, told whether this is the page's own load.
  return ensureWebOperate()->webViewShouldStartLoadWithRequest(webView, request, navigationType, own);
}

void UIWebViewController::didStartLoad(web::WebView& webView) {
  // Whatever loads now was decided; an own load that never came to a decision is over.
  ownLoadURL_.reset();
  // A new load clears the previous failure. The overlay is made once, sized to the page view at
  // that moment, and shown again for every load.
  loadError_.reset();
  setNetworkActivity(true);
  if (!hud_) hud_ = HUDView::hunShowToView(view());
  hud_->show();
}

void UIWebViewController::didFinishLoad(web::WebView& webView) {
  setNetworkActivity(false);
  if (hud_) hud_->hide();
  // Clears the permission set by loadRequest, reload or a tap. The log shows the stored request's
  // URL with session ids masked, not the URL that finished.
  permissionReload_ = false;
  loadError_.reset();
  base::log::info("web.url:{}", request_ ? loggableURL(request_->url) : std::string());
}

void UIWebViewController::didFailLoadWithError(web::WebView& webView, const net::Error& error) {
  setNetworkActivity(false);
  // A load that was stopped or replaced by the next one has not failed: the page goes on
  // loading, so it gets no tap-to-reload cover.
  if (!error.isCancelled() && reloadView_) {
    reloadView_->setHidden(false);
    loadError_ = error;
  }
  if (hud_) hud_->hide();
}

}  // namespace shell
