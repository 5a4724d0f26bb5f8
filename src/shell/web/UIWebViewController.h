#pragma once
// The web page container: one portal page in a web view, loaded through the member-session
// rule, with the backend's control bars, a loading overlay, a tap-to-reload view, and every
// navigation of its web view handed to the page bridge. Hold it in a std::shared_ptr.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/MainLoop.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"
#include "shell/base/BaseViewController.h"

namespace shell {

class HUDView;
class ReloadView;
class WebOperateModel;

enum class InterfaceOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
enum class UserInterfaceIdiom { Phone, Pad };

class UIWebViewController : public BaseViewController, public web::WebViewDelegate {
 public:
  using FinishedBlock = std::function<void(bool finished)>;

  // Height of a laid-out bottom bar, and how long after it is due the layout happens.
  static constexpr double kBottomBarHeight = 44;
  static constexpr double kBottomBarDelay = 0.3;
  // The query entry that asks the backend for a page's entry-node bars.
  static constexpr const char* kIndexNode = "node=index";

  // No request: nothing loads until one is given.
  UIWebViewController();
  // The designated initialiser: nothing loads before the view loads.
  explicit UIWebViewController(net::HttpRequest request);
  ~UIWebViewController() override;

  static std::shared_ptr<UIWebViewController> initWithURLRequest(const net::HttpRequest& request);
  static std::shared_ptr<UIWebViewController> initWithURL(const std::string& url);
  static std::shared_ptr<UIWebViewController> initWithAddress(const std::string& address);

  std::string kind() const override { return "UIWebViewController"; }

  // True when `url` lies under the configured backend root (same scheme, host and port, and
  // a path below the root's); another site that only mentions the root is not a backend URL.
  static bool isBackendURL(const std::string& url);

  // ---- properties
  const std::optional<net::HttpRequest>& request() const { return request_; }
  void setRequest(std::optional<net::HttpRequest> request) { request_ = std::move(request); }
  // True while the page is loading a request it was told to load (the bridge reads it).
  bool permissionReload() const { return permissionReload_; }
  void setPermissionReload(bool p) { permissionReload_ = p; }
  bool toolBarHiden() const { return toolBarHiden_; }
  void setToolBarHiden(bool h) { toolBarHiden_ = h; }
  const std::string& titleStr() const { return titleStr_; }
  void setTitleStr(std::string t) { titleStr_ = std::move(t); }
  // Created on first access: main-screen frame, this page as delegate.
  std::shared_ptr<web::WebView> webView();
  // The web view if it exists, without creating it.
  const std::shared_ptr<web::WebView>& existingWebView() const { return webView_; }
  const std::shared_ptr<ui::LayoutConstraint>& webBottomConstraint() const { return webBottomConstraint_; }
  const std::shared_ptr<ui::View>& bottomBar() const { return bottomBar_; }
  bool isInstallBottomBar() const { return isInstallBottomBar_; }
  const std::shared_ptr<WebOperateModel>& webOperate() const { return webOperate_; }
  void setWebOperate(std::shared_ptr<WebOperateModel> w) { webOperate_ = std::move(w); }
  const std::shared_ptr<ReloadView>& reloadView() const { return reloadView_; }
  const std::optional<std::string>& bottomURL() const { return bottomURL_; }
  void setBottomURL(std::optional<std::string> u) { bottomURL_ = std::move(u); }
  const std::shared_ptr<HUDView>& hud() const { return hud_; }
  // Why the tap-to-reload view shows: the failure of the page's last load; nothing while a
  // load goes on or after one finished.
  const std::optional<net::Error>& loadError() const { return loadError_; }

  // ---- operations
  // Applies the session rule, makes the result the page's request and loads it; the target
  // "self" also re-reads the bars of the new URL's entry node.
  void loadRequest(const net::HttpRequest& request, const std::optional<std::string>& target);
  // Re-reads the page's bars for `url`; a bottom bar among them is laid out collapsed.
  void refreshNodeWithURL(const std::optional<std::string>& url);
  // Re-reads the page's bars for `url`, then calls the block (if any) with true. A failed
  // request calls nothing.
  void refreshNodeWithURL(const std::optional<std::string>& url, FinishedBlock finishedBlock);
  // Keeps the view as the page's bottom bar; it is laid out by the next installBottomBar.
  void addBottomBarWithBar(std::shared_ptr<ui::View> bar);
  // Lays the bottom bar out under the web view, kBottomBarDelay later, unless it is already.
  void installBottomBar();
  // Reloads the page when its session id no longer matches the member session (a page of
  // another site never has one, so it reloads whenever a member is logged in).
  void reloadUserURL();
  // Whether the request's query has a `session_id` entry.
  bool isContantAppid() const;
  // Whether that `session_id` equals the current member's (false when either is missing).
  bool sessionIsEqual() const;
  // The script's result text; nothing when the web view does not exist yet.
  std::optional<std::string> loadJavaScriptFromString(const std::string& script);
  void reload();
  // The web view's rules: full width, top and bottom pinned to the page view.
  void webViewLayout();
  // The reload view's tap.
  void tapAchtion();
  // A local top bar with the side-menu button and `titleStr` as title.
  void initBarModel();

  // Browser-style actions.
  void goBackTapped();
  void goForwardTapped();
  void reloadTapped();
  void stopTapped();
  void doneButtonTapped();

  // ---- life cycle
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  // Drops the web view (what a memory warning's view unload does).
  void viewDidUnload();
  bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const;
  // The device idiom the orientation rule asks (phone unless set).
  static UserInterfaceIdiom userInterfaceIdiom();
  static void setUserInterfaceIdiom(UserInterfaceIdiom idiom);

  // ---- web view delegate
  bool shouldStartLoadWithRequest(web::WebView& webView, const net::HttpRequest& request,
                                  web::NavigationType navigationType, bool isMainFrame) override;
  void didStartLoad(web::WebView& webView) override;
  void didFinishLoad(web::WebView& webView) override;
  void didFailLoadWithError(web::WebView& webView, const net::Error& error) override;

  // The rules that currently place the bottom bar (empty before its first layout).
  const std::vector<std::shared_ptr<ui::LayoutConstraint>>& bottomBarConstraints() const {
    return bottomBarConstraints_;
  }

 private:
  // Asks the backend for the bars of `url` and installs them, then runs `then`.
  void requestBars(const std::optional<std::string>& url, std::function<void()> then);
  // Puts the current bottom bar under the web view at `height`, replacing an earlier layout.
  void layoutBottomBar(double height);
  void scheduleBottomBarLayout(double height);
  std::shared_ptr<WebOperateModel> ensureWebOperate();
  // Loads `request_` into the web view as the page's own load (see ownLoadURL_).
  void loadOwnRequest();

  std::optional<net::HttpRequest> request_;
  bool permissionReload_ = false;
  bool toolBarHiden_ = false;
  std::string titleStr_;
  std::shared_ptr<web::WebView> webView_;
  std::shared_ptr<ui::LayoutConstraint> webBottomConstraint_;
  std::shared_ptr<ui::View> bottomBar_;
  bool isInstallBottomBar_ = false;
  std::shared_ptr<WebOperateModel> webOperate_;
  std::shared_ptr<ReloadView> reloadView_;
  std::optional<std::string> bottomURL_;
  std::shared_ptr<HUDView> hud_;
  std::optional<net::Error> loadError_;
  // The URL of the load the page itself started, until its navigation decision: that request
  // came from the native side (the module link, a bar's page), not from a document.
  std::optional<std::string> ownLoadURL_;

  // The bar view laid out last and the rules that place it, taken out before a new layout.
  std::shared_ptr<ui::View> laidOutBar_;
  std::vector<std::shared_ptr<ui::LayoutConstraint>> bottomBarConstraints_;
};

}  // namespace shell
