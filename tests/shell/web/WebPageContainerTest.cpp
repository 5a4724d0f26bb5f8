/*
 * Drives the shell's web page controllers (UIWebViewController and its LevelOne and Root kinds)
 * against a demo backend over HTTP. It checks session_id injection, control-bar POSTs, the delayed
 * bottom bar layout, reloads on a session mismatch at appearance, the reload view shown on
 * failure, the loading overlay and the initialisers. One backend serves the whole suite, and SetUp
 * points Config's host URL at it through use(). Each test opens a page, calls settle so the load
 * and every request it set off are done, and then inspects the requests the backend recorded.
 * HUDViewTest checks the overlay's fade timing on its own.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo/src/DemoBackend.h"
#include "support/DemoBackends.h"
#include "foundation/AppHTTPManager.h"
#include "foundation/Config.h"
#include "foundation/UserController.h"
#include "platform/base/Log.h"
#include "platform/base/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "shell/bridge/WebOperateModel.h"
#include "shell/conveniences/ShellTestFixture.h"
#include "shell/web/HUDView.h"
#include "shell/web/LevelOneViewController.h"
#include "shell/web/ReloadView.h"
#include "shell/web/RootWebViewController.h"
#include "shell/web/UIWebViewController.h"
#include "support/TestHttpServer.h"

namespace {

using foundation::Config;
using foundation::UserController;
using foundation::UserModel;
using shell::HUDView;
using shell::UIWebViewController;

// Each call installs a new UserModel, so calling it again switches the session the pages append as
// session_id.
void logIn(const std::string& sessionId) {
  auto model = std::make_shared<UserModel>();
  model->setSessionId(sessionId);
  UserController::sharedUserController().setUserModel(model);
}
// With no user model, pages load backend URLs without any session_id.
void logOut() { UserController::sharedUserController().setUserModel(nullptr); }

// A missing session_id gives nullopt, which the tests compare against optional expectations to
// tell "no id" apart from an id.
std::optional<std::string> sessionOf(const std::string& url) {
  auto query = base::url::queryDictionary(url);
  auto it = query.find("session_id");
  if (it == query.end()) return std::nullopt;
  return it->second;
}

// "x y width height", so that a failed layout check reads as numbers.
std::string box(const ui::Rect& r) {
  return ui::formatNumber(r.x()) + " " + ui::formatNumber(r.y()) + " " + ui::formatNumber(r.width()) + " " +
         ui::formatNumber(r.height());
}

// This is the application-wide indicator, so a test that sets it expects the page to turn it off
// again.
bool networkActivity() { return ui::Application::shared().isNetworkActivityIndicatorVisible(); }

class WebPageContainerTest : public shelltest::ShellTest {
 protected:
  // One backend serves the whole suite: stopping a server waits for the web view's idle
  // keep-alive connections to time out.
  static void SetUpTestSuite() { sharedBackend() = makeBackend(0); }
  // Only the shared backend is destroyed here; a per-test localBackend is dropped in TearDown.
  static void TearDownTestSuite() { sharedBackend().reset(); }

  // logOut makes every test start without a session. The idiom is reset because
  // setUserInterfaceIdiom is static and the orientation test changes it. use() restores the host
  // URL in case an earlier test pointed it at another port.
  void SetUp() override {
    ShellTest::SetUp();
    logOut();
    UIWebViewController::setUserInterfaceIdiom(shell::UserInterfaceIdiom::Phone);
    use(sharedBackend().get());
  }
  // The shared HTTP manager is reset and the configuration reloaded so that a host URL set by a
  // failure test does not carry over. localBackend is released last, which stops any server that a
  // test started on its own port.
  void TearDown() override {
    ShellTest::TearDown();
    logOut();
    foundation::AppHTTPManager::resetSharedManager();
    Config::reloadShared();
    localBackend.reset();
  }

  // A function-local static lets the suite hooks and the instance methods share one pointer.
  static std::unique_ptr<demo::DemoBackend>& sharedBackend() {
    static std::unique_ptr<demo::DemoBackend> shared;
    return shared;
  }
  static std::unique_ptr<demo::DemoBackend> makeBackend(int port) { return testsupport::startDemoBackend(port); }
  // Points the configuration at `server` and forgets what it was asked so far.
  void use(demo::DemoBackend* server) {
    backend = server;
    backend->clearRequests();
    root = backend->rootURL();
    Config::sharedConfig().setHostURL(root);
    // The shared manager is rebuilt after the host changes, so requests go to the new server.
    foundation::AppHTTPManager::resetSharedManager();
  }

  // With appid=1001 the URL is a backend page. The a= value picks the page: with "index" the bar
  // request carries node=index, and "member" has a top bar only.
  std::string pageURL(const std::string& action) const {
    return root + "index.php?m=content&c=index&a=" + action + "&appid=1001";
  }
  std::string outsideURL() const {
    // The host name localhost differs from root's host, so the page counts as another site even
    // though the same backend answers it and records the GET.
    return "http://localhost:" + std::to_string(backend->port()) + "/outside/partner.html";
  }

  // Control-bar requests that reached the backend.
  std::vector<demo::DemoBackend::RecordedRequest> barRequests() const {
    // Only a POST with a node query parameter counts as a bar request; page GETs never do.
    std::vector<demo::DemoBackend::RecordedRequest> out;
    for (const auto& r : backend->requests())
      if (r.method == "POST" && r.query.count("node")) out.push_back(r);
    return out;
  }
  int pageLoads(const std::string& path) const {
    // Compares the exact path only, so a GET counts whatever its query string.
    auto all = backend->requests();
    return static_cast<int>(
        std::count_if(all.begin(), all.end(), [&](const auto& r) { return r.method == "GET" && r.path == path; }));
  }

  template <typename Page = UIWebViewController>
  std::shared_ptr<Page> open(const std::string& url) {
    // Calling view() creates the web view and starts the request. Without it nothing loads, as the
    // initialiser test shows.
    auto page = std::make_shared<Page>(web::WebView::requestWithURL(url));
    page->view();
    return page;
  }
  std::shared_ptr<UIWebViewController> openEmpty() {
    // No request is given, so a later loadRequest is the page's first load.
    auto page = std::make_shared<UIWebViewController>();
    page->view();
    return page;
  }
  // Waits for the page's load to end and for every request it set off.
  void settle(const std::shared_ptr<UIWebViewController>& page) {
    // A fatal failure here leaves only settle, so the caller's later expectations still run and
    // report too.
    ASSERT_TRUE(runUntil([&] { return !page->webView()->isLoading(); }));
    ASSERT_TRUE(drain());
  }
  static void appear(const std::shared_ptr<UIWebViewController>& page) {
    // The begin/end pair without animation runs the page's appearance work: the session check and
    // the delayed bottom bar layout below.
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
  }
  static void disappear(const std::shared_ptr<UIWebViewController>& page) {
    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
  }

  // Not owned; it points at either sharedBackend or localBackend.
  demo::DemoBackend* backend = nullptr;
  // A per-test server started on a chosen port, for tests whose first load must fail.
  std::unique_ptr<demo::DemoBackend> localBackend;
  // Host URL of the current backend. The failure tests overwrite it so that pageURL builds
  // addresses on an unused port.
  std::string root;
};

// ---- loading and bars ----------------------------------------------------------------------

TEST_F(WebPageContainerTest, BackendPageLoadsWithSessionAndReadsItsBars) {
  // The first load is started by the page itself, so permissionReload is true until it finishes,
  // and then false. The session id shows in both the stored request and the web view's URL.
  // Exactly one bar POST follows, for node index. The bar exists but stays out of the view
  // hierarchy until the page appears.
  logIn("S1");
  auto page = open(pageURL("index"));
  EXPECT_TRUE(page->permissionReload());
  settle(page);

  EXPECT_EQ(sessionOf(page->request()->url), "S1");
  EXPECT_EQ(sessionOf(page->webView()->currentURL()), "S1");
  EXPECT_FALSE(page->permissionReload());
  EXPECT_EQ(page->webView()->title(), "首页");

  auto bars = barRequests();
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].query.at("node"), "index");
  EXPECT_EQ(bars[0].query.at("session_id"), "S1");
  ASSERT_TRUE(page->bottomBar());
  EXPECT_FALSE(page->isInstallBottomBar());
  EXPECT_EQ(page->bottomBar()->superviewPtr(), nullptr);
}

TEST_F(WebPageContainerTest, PagesOutsideTheBackendAreLoadedWithoutBarsOrSession) {
  // The host decides what counts as the backend. A query naming the backend's address changes
  // nothing, the URL is kept exactly as given without a session_id, and no bar is read.
  logIn("S1");
  struct Case {
    std::string name;
    std::string url;
  };
  const std::vector<Case> cases = {
      {"another host", outsideURL()},
      {"another host naming the backend in its query", outsideURL() + "?back=" + root + "index.php"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    backend->clearRequests();
    auto page = open(c.url);
    settle(page);
    EXPECT_EQ(pageLoads("/outside/partner.html"), 1);
    EXPECT_EQ(page->request()->url, c.url);
    EXPECT_TRUE(barRequests().empty());
    EXPECT_FALSE(page->bottomBar());
  }
}

TEST_F(WebPageContainerTest, TargetSelfReadsTheEntryNodeBarsOfTheSessionURL) {
  // Target "self" reads the bars at the page's own path with node index, even when the URL has no
  // a= parameter or ends in a fragment. permissionReload is true as soon as loadRequest returns.
  logIn("S1");
  struct Case {
    std::string name;
    std::string url;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"page with a query", root + "index.php?m=content&c=index&appid=1001", "/index.php"},
      {"page without a query", root + "index.php", "/index.php"},
      {"page with a fragment", root + "index.php?m=content&c=index&appid=1001#top", "/index.php"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = openEmpty();
    backend->clearRequests();
    page->loadRequest(web::WebView::requestWithURL(c.url), std::string("self"));
    EXPECT_TRUE(page->permissionReload());
    settle(page);
    EXPECT_EQ(sessionOf(page->request()->url), "S1");
    auto bars = barRequests();
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].path, c.path);
    EXPECT_EQ(bars[0].query.at("node"), "index");
    EXPECT_EQ(bars[0].query.at("session_id"), "S1");
    EXPECT_TRUE(page->bottomBar());
  }
}

TEST_F(WebPageContainerTest, OtherTargetsLoadWithoutReadingBars) {
  // Only the exact lowercase "self" on a backend host reads bars. Unlike open(), a loadRequest
  // without a target loads a backend page without reading any bars.
  struct Case {
    std::string name;
    std::string url;
    std::optional<std::string> target;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"no target", pageURL("index"), std::nullopt, "/index.php"},
      {"blank", pageURL("index"), std::string("blank"), "/index.php"},
      {"self in capitals", pageURL("index"), std::string("SELF"), "/index.php"},
      {"self on another site", outsideURL(), std::string("self"), "/outside/partner.html"},
      {"self on a site naming the backend", outsideURL() + "?r=" + root, std::string("self"), "/outside/partner.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = openEmpty();
    backend->clearRequests();
    page->loadRequest(web::WebView::requestWithURL(c.url), c.target);
    settle(page);
    EXPECT_EQ(pageLoads(c.path), 1);
    EXPECT_TRUE(barRequests().empty());
    EXPECT_FALSE(page->bottomBar());
  }
}

// ---- bottom bar layout ---------------------------------------------------------------------

TEST_F(WebPageContainerTest, AppearanceLaysTheBottomBarOutAt44PointsAfterTheDelay) {
  // Before the page appears the web view fills the 320 by 568 screen. The layout waits 0.3 s:
  // nothing at 0.29, and at 0.30 the bar is installed. The web view shrinks by the bar's 44 points
  // to 568 - 44 = 524, the bar sits at y 524, and the web view's bottom constraint is removed from
  // the view.
  auto page = open(pageURL("index"));
  settle(page);
  auto bar = page->bottomBar();
  ASSERT_TRUE(bar);
  EXPECT_EQ(box(page->webView()->frame()), "0 0 320 568");

  appear(page);
  advance(0.29);
  EXPECT_FALSE(page->isInstallBottomBar());
  EXPECT_EQ(bar->superviewPtr(), nullptr);
  advance(0.01);
  EXPECT_TRUE(page->isInstallBottomBar());
  EXPECT_EQ(bar->superviewPtr(), page->view().get());
  EXPECT_EQ(box(page->webView()->frame()), "0 0 320 524");
  EXPECT_EQ(box(bar->frame()), "0 524 320 44");
  auto& rules = page->view()->constraints();
  EXPECT_EQ(std::find(rules.begin(), rules.end(), page->webBottomConstraint()), rules.end());

  // Coming on screen again does not lay it out twice.
  disappear(page);
  appear(page);
  // No layout timer is pending after the second appearance, so the layout happens once.
  EXPECT_EQ(base::MainLoop::main().pendingTimers(), 0u);
}

TEST_F(WebPageContainerTest, NoBottomBarMeansNoLayout) {
  // The "member" page has no bottom bar, so appearing sets off no layout and the web view keeps
  // its full height.
  auto page = open(pageURL("member"));  // a top bar only
  settle(page);
  EXPECT_FALSE(page->bottomBar());
  appear(page);
  advance(0.3);
  EXPECT_FALSE(page->isInstallBottomBar());
  EXPECT_EQ(box(page->webView()->frame()), "0 0 320 568");
}

TEST_F(WebPageContainerTest, TargetSelfCollapsesTheNewBottomBarAndRemovesTheEarlierOne) {
  // A "self" load replaces the installed bar with a new one. After the same 0.3 s delay, the new
  // bar is installed collapsed (y 568, height 0), and the web view gets its full 568 points back.
  // The earlier bar leaves the hierarchy, and no constraint refers to it any more.
  auto page = open(pageURL("index"));
  settle(page);
  appear(page);
  advance(0.3);
  auto first = page->bottomBar();
  ASSERT_TRUE(page->isInstallBottomBar());

  page->loadRequest(web::WebView::requestWithURL(pageURL("shop")), std::string("self"));
  settle(page);
  auto second = page->bottomBar();
  ASSERT_TRUE(second);
  ASSERT_NE(second, first);
  EXPECT_FALSE(page->isInstallBottomBar());
  advance(0.29);
  EXPECT_EQ(second->superviewPtr(), nullptr);
  advance(0.01);
  EXPECT_TRUE(page->isInstallBottomBar());
  EXPECT_EQ(first->superviewPtr(), nullptr);
  EXPECT_EQ(second->superviewPtr(), page->view().get());
  EXPECT_EQ(box(second->frame()), "0 568 320 0");
  EXPECT_EQ(box(page->webView()->frame()), "0 0 320 568");
  for (const auto& rule : page->view()->constraints()) {
    EXPECT_NE(rule->firstItemPtr(), first.get()) << rule->toString();
    EXPECT_NE(rule->secondItemPtr(), first.get()) << rule->toString();
  }
}

// ---- session check on appearance -----------------------------------------------------------

TEST_F(WebPageContainerTest, AppearanceReloadsWhenTheSessionNoLongerMatches) {
  // At appearance the page reloads when the session_id in its request differs from the login
  // state. This covers a missing id while logged in, a different id, and an id after logging out.
  // The reload carries the current id, or none. No bar is read during these reloads.
  struct Case {
    std::string name;
    bool outside;
    std::optional<std::string> sessionAtLoad;
    std::optional<std::string> sessionAtAppear;
    bool reloads;
    std::optional<std::string> expected;  // session_id of the page's request afterwards
  };
  const std::vector<Case> cases = {
      {"logged in, current id", false, "S1", "S1", false, "S1"},
      {"logged in, no id", false, std::nullopt, "S1", true, "S1"},
      {"logged in, stale id", false, "S1", "S2", true, "S2"},
      {"logged out, stale id", false, "S1", std::nullopt, true, std::nullopt},
      {"logged out, no id", false, std::nullopt, std::nullopt, false, std::nullopt},
      // A page of another site never carries the session, so it reloads, still without one.
      {"logged in, page of another site", true, std::nullopt, "S1", true, std::nullopt},
      {"logged out, page of another site", true, std::nullopt, std::nullopt, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The login state at load decides which session_id, if any, the page's request carries.
    c.sessionAtLoad ? logIn(*c.sessionAtLoad) : logOut();
    std::string url = c.outside ? outsideURL() : pageURL("news");
    auto page = open(url);
    settle(page);
    c.sessionAtAppear ? logIn(*c.sessionAtAppear) : logOut();
    // Only loads set off by the appearance are counted from here on.
    backend->clearRequests();

    appear(page);
    EXPECT_EQ(page->permissionReload(), c.reloads);
    settle(page);
    EXPECT_EQ(pageLoads(c.outside ? "/outside/partner.html" : "/index.php"), c.reloads ? 1 : 0);
    EXPECT_EQ(sessionOf(page->request()->url), c.expected);
    EXPECT_TRUE(barRequests().empty());
  }
}

TEST_F(WebPageContainerTest, LoggedInMemberReloadsAPageOfAnotherSiteAtEveryAppearance) {
  // A page of another site never carries the session, so each appearance while logged in reloads
  // it once: after three appearances there are three GETs, and the URL stays unchanged.
  logIn("S1");
  auto page = open(outsideURL());
  settle(page);
  backend->clearRequests();
  for (int time = 1; time <= 3; ++time) {
    appear(page);
    settle(page);
    disappear(page);
    EXPECT_EQ(pageLoads("/outside/partner.html"), time);
  }
  EXPECT_EQ(page->request()->url, outsideURL());
  EXPECT_EQ(page->webView()->title(), "合作站点");
  // While it is loading, coming on screen leaves the load alone.
  page->reload();
  // Appearing during the reload started just before starts no second load, so the count goes from
  // 3 to 4 only.
  appear(page);
  settle(page);
  EXPECT_EQ(pageLoads("/outside/partner.html"), 4);
}

TEST_F(WebPageContainerTest, SessionQueries) {
  // The page is never opened, so these queries work on the stored request alone. isContantAppid is
  // true for the URL with session_id and false for the same URL without it and for no request.
  // sessionIsEqual is true only when the request's session_id matches the logged-in one.
  auto page = std::make_shared<UIWebViewController>(web::WebView::requestWithURL(pageURL("index") + "&session_id=S1"));
  EXPECT_TRUE(page->isContantAppid());
  EXPECT_FALSE(page->sessionIsEqual());
  logIn("S1");
  EXPECT_TRUE(page->sessionIsEqual());
  logIn("S2");
  EXPECT_FALSE(page->sessionIsEqual());
  page->setRequest(web::WebView::requestWithURL(pageURL("index")));
  EXPECT_FALSE(page->isContantAppid());
  EXPECT_FALSE(page->sessionIsEqual());
  page->setRequest(std::nullopt);
  EXPECT_FALSE(page->isContantAppid());
}

// ---- failure, reload view and overlay -------------------------------------------------------

TEST_F(WebPageContainerTest, FailedLoadShowsTheReloadViewAndATapReloadsAndReadsTheBars) {
  // The backend root answers nothing while the page first loads.
  int port = testsupport::TestHttpServer::unusedPort();
  // root is updated too, so pageURL builds addresses on the unused port where the first load
  // fails.
  root = "http://127.0.0.1:" + std::to_string(port) + "/";
  Config::sharedConfig().setHostURL(root);
  foundation::AppHTTPManager::resetSharedManager();

  auto page = open(pageURL("index"));
  auto reloadView = page->reloadView();
  ASSERT_TRUE(reloadView);
  EXPECT_TRUE(reloadView->isHidden());
  // While the reload view is hidden, tap reports false and does nothing.
  EXPECT_FALSE(reloadView->tap());  // hidden: takes no taps
  ASSERT_TRUE(runUntil([&] { return !page->webView()->isLoading(); }));
  ASSERT_TRUE(drain());
  EXPECT_FALSE(reloadView->isHidden());
  EXPECT_EQ(reloadView->label()->text(), "点击刷新");
  // After a failure permissionReload stays true, the network indicator is off, and no bar was
  // read.
  EXPECT_TRUE(page->permissionReload());
  EXPECT_FALSE(networkActivity());
  EXPECT_FALSE(page->bottomBar());

  // The new server takes the same port, so the page's stored request now reaches it.
  localBackend = makeBackend(port);
  use(localBackend.get());
  // The tap hides the reload view and reloads. The reload reads the bars as a first load does, and
  // the bar is laid out at y 524 with height 44 after 0.3 s.
  ASSERT_TRUE(reloadView->tap());
  EXPECT_TRUE(reloadView->isHidden());
  EXPECT_TRUE(page->permissionReload());
  settle(page);
  EXPECT_EQ(page->webView()->title(), "首页");
  EXPECT_EQ(pageLoads("/index.php"), 1);
  EXPECT_EQ(barRequests().size(), 1u);
  ASSERT_TRUE(page->bottomBar());
  advance(0.3);
  EXPECT_TRUE(page->isInstallBottomBar());
  EXPECT_EQ(box(page->bottomBar()->frame()), "0 524 320 44");
}

// A person sees "点击刷新" over the failed page and taps it, as the program's `tap` does.
TEST_F(WebPageContainerTest, PersonTapsTheReloadTextOnScreenAndThePageLoads) {
  // Config still points at the shared backend, so this port is not a backend host. The one request
  // the new server sees is the reloaded GET, with no bar POST.
  int port = testsupport::TestHttpServer::unusedPort();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/index.php?m=content&c=index&a=index&appid=1001";
  auto window = ui::Window::create();
  auto page = std::make_shared<shell::RootWebViewController>(web::WebView::requestWithURL(url));
  window->setRootViewController(std::make_shared<ui::NavigationController>(page));
  window->makeKeyAndVisible();
  settle(page);
  advance(0.3);  // the loading overlay fades out

  ui::ViewQuery failed(window);
  const auto* cover = failed.find("点击刷新");
  ASSERT_TRUE(cover) << failed.describe();
  EXPECT_NE(failed.describe().find("ReloadView \"点击刷新\""), std::string::npos) << failed.describe();

  localBackend = makeBackend(port);
  // refusal explains why ViewQuery would not tap the view, such as being hidden or covered.
  ASSERT_TRUE(ui::ViewQuery::tap(*cover)) << ui::ViewQuery::refusal(*cover);
  EXPECT_TRUE(page->reloadView()->isHidden());
  settle(page);
  EXPECT_EQ(page->webView()->title(), "首页");
  EXPECT_EQ(localBackend->requests().size(), 1u);
  // Gone from the screen once hidden.
  EXPECT_FALSE(ui::ViewQuery(window).find("点击刷新"));
  window->setRootViewController(nullptr);
}

TEST_F(WebPageContainerTest, ReloadViewCoversTheWebViewWithTheTapImageAndText) {
  // The reload view lies above the web view and covers it at half-transparent white. The 42 by 65
  // image is centred: x = (320 - 42) / 2 = 139, and y = (568 - 65) / 2 = 251.5. The 25-point label
  // starts 5 points below it, at 251.5 + 65 + 5 = 321.5.
  auto page = open(pageURL("index"));
  auto reloadView = page->reloadView();
  const auto& subviews = page->view()->subviews();
  ASSERT_GE(subviews.size(), 2u);
  EXPECT_EQ(subviews[0], page->webView());
  EXPECT_EQ(subviews[1], reloadView);
  EXPECT_EQ(box(reloadView->frame()), "0 0 320 568");
  EXPECT_EQ(reloadView->backgroundColor(), ui::Color::white(0.5));
  auto image = reloadView->imageView();
  EXPECT_EQ(box(image->frame()), "139 251.5 42 65");
  ASSERT_TRUE(image->image());
  EXPECT_EQ(image->image()->name(), "click");
  EXPECT_EQ(box(reloadView->label()->frame()), "0 321.5 320 25");
  EXPECT_EQ(reloadView->label()->textAlignment(), ui::TextAlignment::Center);
  // Settling lets the load started by open() finish inside the test.
  settle(page);
}

TEST_F(WebPageContainerTest, PermissionReloadFollowsTheLoads) {
  // permissionReload is true during a load the page started itself, through open() or reload(),
  // and false once such a load succeeds.
  auto page = open(pageURL("index"));
  EXPECT_TRUE(page->permissionReload());  // loading on its own account
  settle(page);
  EXPECT_FALSE(page->permissionReload());  // finished
  page->reload();
  EXPECT_TRUE(page->permissionReload());
  settle(page);
  EXPECT_FALSE(page->permissionReload());

  page->loadRequest(web::WebView::requestWithURL("http://127.0.0.1:" +
                                                 std::to_string(testsupport::TestHttpServer::unusedPort()) + "/x"),
                    std::nullopt);
  settle(page);
  // The failed load to an unused port leaves permissionReload true and shows the reload view.
  EXPECT_TRUE(page->permissionReload());  // a failure leaves it as it was
  EXPECT_FALSE(page->reloadView()->isHidden());
}

TEST_F(WebPageContainerTest, ReplacedLoadIsNotReportedAsAFailure) {
  // The cancelled first load is not shown as a failure: the reload view stays hidden, and the
  // title is the replacing page's.
  auto page = open(pageURL("index"));
  // Replacing the initial load cancels it; the page goes on loading the new request.
  page->loadRequest(web::WebView::requestWithURL(pageURL("news")), std::nullopt);
  settle(page);
  EXPECT_TRUE(page->reloadView()->isHidden());
  EXPECT_EQ(page->webView()->title(), "资讯");
}

TEST_F(WebPageContainerTest, LoadingOverlayAndNetworkIndicatorFollowTheLoad) {
  // The overlay is attached after the load starts, so the test waits for it. It is then the
  // topmost subview, covers the view's bounds, and comes with the network indicator.
  auto page = open(pageURL("index"));
  ASSERT_TRUE(runUntil([&] { return page->hud() != nullptr; }));
  auto hud = page->hud();
  EXPECT_TRUE(networkActivity());
  EXPECT_EQ(hud->superviewPtr(), page->view().get());
  EXPECT_EQ(page->view()->subviews().back(), hud);
  EXPECT_EQ(box(hud->frame()), box(page->view()->bounds()));
  ASSERT_TRUE(runUntil([&] { return !page->webView()->isLoading(); }));
  EXPECT_FALSE(networkActivity());
  // The indicator goes off when the load ends, while the overlay stays attached for its 0.3 s
  // fade.
  EXPECT_EQ(hud->superviewPtr(), page->view().get());  // still fading out
  advance(0.3);
  EXPECT_EQ(hud->superviewPtr(), nullptr);

  page->reload();
  ASSERT_TRUE(runUntil([&] { return hud->superviewPtr() != nullptr; }));
  EXPECT_EQ(page->hud(), hud);  // one overlay for the page's life
  settle(page);
  advance(0.3);

  // An appear and disappear cycle on an idle page leaves the indicator off, even after something
  // else turned it on.
  ui::Application::shared().setNetworkActivityIndicatorVisible(true);
  appear(page);
  disappear(page);
  EXPECT_FALSE(networkActivity());
}

TEST_F(WebPageContainerTest, FinishedLoadLogsTheURLWithoutTheSessionId) {
  // The finished load logs "web.url:" followed by the backend address, and the session id appears
  // nowhere in the log.
  logIn("secret-session-42");
  base::log::Capture capture;
  auto page = open(pageURL("index"));
  settle(page);
  EXPECT_TRUE(capture.contains("web.url:" + root));
  EXPECT_FALSE(capture.contains("secret-session-42"));
}

// ---- script, orientation, initialisers ----------------------------------------------------

TEST_F(WebPageContainerTest, ScriptRunsOnlyOnceTheWebViewExists) {
  // Before the view loads there is no web view, so script returns nullopt. After the load it
  // returns the demo page's answer.
  auto page = UIWebViewController::initWithURL(pageURL("index"));
  EXPECT_EQ(page->loadJavaScriptFromString("scrollTop()"), std::nullopt);
  EXPECT_FALSE(page->existingWebView());
  page->view();
  settle(page);
  EXPECT_EQ(page->loadJavaScriptFromString("scrollTop()"), "top");
}

TEST_F(WebPageContainerTest, InitialisersKeepTheRequestAndLoadNothingBeforeTheView) {
  // Every factory stores the request as given, and none starts a load or creates a web view before
  // view() is called. drain confirms that no GET ever reached the backend.
  const std::string url = pageURL("index");
  std::vector<std::shared_ptr<UIWebViewController>> pages = {
      UIWebViewController::initWithAddress(url), UIWebViewController::initWithURL(url),
      shell::LevelOneViewController::initWithURL(url), shell::RootWebViewController::initWithAddress(url)};
  for (const auto& page : pages) {
    SCOPED_TRACE(page->kind());
    ASSERT_TRUE(page->request());
    EXPECT_EQ(page->request()->url, url);
    EXPECT_FALSE(page->permissionReload());
    EXPECT_FALSE(page->existingWebView());
  }
  ASSERT_TRUE(drain());
  EXPECT_EQ(pageLoads("/index.php"), 0);
}

TEST_F(WebPageContainerTest, WebViewSettingsAndBridgeAreInPlaceAfterTheViewLoads) {
  // After view() the web view does not scale pages to fit, plays media inline and reports to the
  // page as its delegate. The bridge holds the page.
  auto page = open(pageURL("index"));
  auto web = page->webView();
  EXPECT_FALSE(web->scalesPageToFit());
  EXPECT_TRUE(web->allowsInlineMediaPlayback());
  EXPECT_EQ(web->delegate().get(), static_cast<web::WebViewDelegate*>(page.get()));
  ASSERT_TRUE(page->webOperate());
  EXPECT_EQ(page->webOperate()->page(), page);
  settle(page);
}

TEST_F(WebPageContainerTest, UpsideDownIsRefusedOnPhonesOnly) {
  using shell::InterfaceOrientation;
  using shell::UserInterfaceIdiom;
  struct Case {
    UserInterfaceIdiom idiom;
    InterfaceOrientation orientation;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {UserInterfaceIdiom::Phone, InterfaceOrientation::Portrait, true},
      {UserInterfaceIdiom::Phone, InterfaceOrientation::LandscapeLeft, true},
      {UserInterfaceIdiom::Phone, InterfaceOrientation::LandscapeRight, true},
      {UserInterfaceIdiom::Phone, InterfaceOrientation::PortraitUpsideDown, false},
      {UserInterfaceIdiom::Pad, InterfaceOrientation::PortraitUpsideDown, true},
  };
  UIWebViewController page;
  for (const auto& c : cases) {
    UIWebViewController::setUserInterfaceIdiom(c.idiom);
    EXPECT_EQ(page.shouldAutorotateToInterfaceOrientation(c.orientation), c.allowed);
  }
}

TEST_F(WebPageContainerTest, LevelOnePageHidesItsToolBar) {
  // kind() gives the concrete class name, which the initialiser test uses in its trace.
  auto page = open<shell::LevelOneViewController>(pageURL("show"));
  EXPECT_TRUE(page->toolBarHiden());
  EXPECT_EQ(page->kind(), "LevelOneViewController");
  settle(page);
}

TEST_F(WebPageContainerTest, RootPageShowsItsTitleInItsOwnLabel) {
  // Before the view loads, the title and colour are only stored. Loading the view creates a label
  // in the navigation item's title view, with that text and colour in the 17-point system font.
  auto page = shell::RootWebViewController::initWithURL(pageURL("index"));
  page->setTitle("首页");
  page->setTitleColor(ui::Color::rgba(1, 0, 0));
  EXPECT_FALSE(page->titleLabel());
  EXPECT_EQ(page->titleAbout(), "首页");

  page->view();
  auto label = page->titleLabel();
  ASSERT_TRUE(label);
  EXPECT_EQ(page->navigationItem()->titleView(), label);
  EXPECT_EQ(label->text(), "首页");
  EXPECT_EQ(label->textColor(), ui::Color::rgba(1, 0, 0));
  EXPECT_EQ(label->font(), ui::Font::system(17));
  EXPECT_GT(label->frame().width(), 0);

  // setTitle updates the label and titleAbout but not the platform title. A null colour turns the
  // label black and is stored as nullopt.
  page->setTitle("产品");
  EXPECT_EQ(label->text(), "产品");
  EXPECT_EQ(page->titleAbout(), "产品");
  EXPECT_EQ(page->title(), "");  // the platform's own title is left alone
  page->setTitleColor(std::nullopt);
  EXPECT_EQ(label->textColor(), ui::Color::blackColor());
  EXPECT_EQ(page->titleColorAbout(), std::nullopt);
  settle(page);
}

// ---- loading overlay on its own -----------------------------------------------------------

class HUDViewTest : public testsupport::PortalTest {};

// hunShowToView sizes the overlay to the host but does not attach it. The image is centred at
// (160, 284), half of 320 by 568. show adds the overlay on top at alpha 0.3 and jumps to 1.0 after
// 0.3 s. hide detaches it 0.3 s later and puts alpha back to 0.3.
TEST_F(HUDViewTest, FadesInAndOutOnTheMainLoopClock) {
  auto host = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 568));
  auto hud = HUDView::hunShowToView(host);
  EXPECT_EQ(box(hud->frame()), "0 0 320 568");
  EXPECT_EQ(hud->presentView(), host);
  EXPECT_EQ(hud->superviewPtr(), nullptr);
  auto image = hud->imageView();
  ASSERT_TRUE(image->image());
  EXPECT_GT(image->frame().width(), 0);
  EXPECT_EQ(image->center().x, 160);
  EXPECT_EQ(image->center().y, 284);
  EXPECT_EQ(image->cornerRadius(), 8);
  EXPECT_TRUE(image->clipsToBounds());

  host->addSubview(std::make_shared<ui::View>());
  hud->show();
  EXPECT_EQ(host->subviews().back(), hud);
  EXPECT_DOUBLE_EQ(hud->alpha(), 0.3);
  advance(0.29);
  EXPECT_DOUBLE_EQ(hud->alpha(), 0.3);
  advance(0.01);
  EXPECT_DOUBLE_EQ(hud->alpha(), 1.0);

  hud->hide();
  advance(0.29);
  EXPECT_EQ(hud->superviewPtr(), host.get());
  advance(0.01);
  EXPECT_EQ(hud->superviewPtr(), nullptr);
  EXPECT_DOUBLE_EQ(hud->alpha(), 0.3);
}

TEST_F(HUDViewTest, ShowingAgainWhileFadingOutKeepsTheOverlay) {
  // Showing the overlay 0.1 s into a fade-out cancels the pending removal, so it stays attached
  // and reaches full alpha.
  auto host = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 568));
  auto hud = HUDView::hunShowToView(host);
  hud->show();
  advance(0.3);
  hud->hide();
  advance(0.1);
  hud->show();
  advance(0.3);
  EXPECT_EQ(hud->superviewPtr(), host.get());
  EXPECT_DOUBLE_EQ(hud->alpha(), 1.0);
}

}  // namespace
