/*
 * Drives the web bridge end to end: pages served by the demo backend are loaded into web view
 * controllers, and their links are tapped through followLink. SetUp rewrites BuildConfig.plist so
 * pay call-backs go to the backend's root and the gateway is kGateway. It also captures the share,
 * WeChat Pay and Alipay entries into vectors, logs in with session S1, and notes how many
 * call-backs the backend already holds. Each test then checks the navigation stack, the captured
 * entries, the bar requests the backend recorded, the log and the call-backs that follow a posted
 * pay notification. Tests that change the login or the plist do so before opening the page they
 * act on.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/UserController.h"
#include "foundation/models/UserModel.h"
#include "platform/base/Bundle.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "shell/web/ReloadView.h"
#include "shell/web/HUDView.h"
#include "platform/web/WebView.h"
#include "shell/bridge/SchemeProtocolModel.h"
#include "shell/bridge/WebOperateModel.h"
#include "shell/controls/ControlsTestFixture.h"
#include "shell/templates/TemplateModel.h"
#include "shell/web/LevelOneViewController.h"
#include "shell/web/RootWebViewController.h"
#include "support/TestHttpServer.h"

namespace {

using shell::SchemeProtocolModel;
using shell::UIWebViewController;

// The host written into the config in place of the Alipay client host, so gateway links have a
// host of their own.
constexpr const char* kGateway = "gateway.localhost";

// One captured share request. The controller pointer does not own the controller and is only
// compared by address.
struct Shared {
  std::string text;
  ui::ViewController* controller = nullptr;
};

class BridgeTest : public controlstest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // The config copy must be in place before the screens are registered and any page loads.
    writeBuildConfig();
    registerScreens();
    auto& registry = shell::ScreenRegistry::shared();
    // The registered entries only record what they are given, so tests read the shares and orders
    // back from these vectors.
    registry.setShareEntry([this](ui::ViewController& controller, const std::string& text, const ui::ImagePtr&) {
      shares.push_back(Shared{text, &controller});
    });
    registry.setWXPayEntry([this](const nlohmann::json& order) { wxpays.push_back(order); });
    registry.setALiPayEntry([this](const nlohmann::json& order) { alipays.push_back(order); });
    // With session S1 logged in, portal page requests carry session_id=S1.
    logIn("S1");
    // The backend serves the whole suite, so its call-backs so far are the base that newCallbacks
    // skips.
    callbackBase = newCallbacks().size();
  }
  void TearDown() override {
    // Clears the shared user model so the next test does not start with this test's session.
    foundation::UserController::sharedUserController().setUserModel(nullptr);
    ControlsTest::TearDown();
  }

  // The pay call-backs go to the demo backend; the gateway is a host of its own.
  void writeBuildConfig() {
    auto text = readFile(base::Bundle::main().resourcePath() / "BuildConfig.plist");
    replace(text, "<string>http://127.0.0.1:8080</string>", "<string>" + root.substr(0, root.size() - 1) + "</string>");
    replace(text, "<string>mclient.alipay.com</string>", std::string("<string>") + kGateway + "</string>");
    auto file = home() / "BuildConfig.plist";
    // The edited text goes to a file under home(), and the bundle is pointed at it.
    // UnreachableCallBackRootIsLogged rewrites the same file later.
    std::ofstream(file) << text;
    base::Bundle::main().overrideResource("BuildConfig", "plist", file);
  }
  static std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    // Reads the whole file. A file that cannot be opened gives an empty string, and the later
    // replace then fails.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void replace(std::string& text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    // ASSERT in a void helper returns only from the helper and reports the missing text. Only the
    // first occurrence is replaced.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  static void logIn(const std::string& sessionId) {
    auto model = std::make_shared<foundation::UserModel>();
    // The fresh model carries nothing but the session id and replaces any earlier login.
    model->setSessionId(sessionId);
    foundation::UserController::sharedUserController().setUserModel(model);
  }

  std::string pageURL(const std::string& action) const {
    // For example, pageURL("news") gives root followed by
    // index.php?m=content&c=index&a=news&appid=1001.
    return root + "index.php?m=content&c=index&a=" + action + "&appid=1001";
  }
  std::string outsideURL() const {
    // The backend's own port reached under the name localhost, which the tests below treat as a
    // site outside the portal.
    return "http://localhost:" + std::to_string(backend->port()) + "/outside/partner.html";
  }

  // A page loading `url` at the root of a navigation controller (or pushed over one).
  template <typename Page = shell::RootWebViewController>
  std::shared_ptr<Page> openPage(const std::string& url, bool pushed = false) {
    // rootPage and pushedPage come from the fixture. A pushed page goes on top of a navigation
    // controller instead of being its root.
    std::shared_ptr<Page> page = pushed ? pushedPage<Page>() : rootPage<Page>();
    page->loadRequest(web::WebView::requestWithURL(url), std::nullopt);
    settle(page);
    return page;
  }
  void settle(const std::shared_ptr<UIWebViewController>& page) {
    // Waits for the load to end, then drains what is still in flight. A timeout fails here and
    // returns from the helper.
    ASSERT_TRUE(runUntil([&] { return !page->webView()->isLoading(); }));
    ASSERT_TRUE(drain());
  }
  // A link of the page, as a tap on it.
  bool follow(const std::shared_ptr<UIWebViewController>& page, const std::string& url) {
    // The result is whether the web view lets the navigation go ahead. In these tests it is false
    // whenever the bridge takes the link over, as for jscall and native schemes.
    return page->webView()->followLink(url);
  }
  // A page's jscall whose script answers `result`.
  bool jscall(const std::shared_ptr<UIWebViewController>& page, const std::string& script, const nlohmann::json& result) {
    // The answer is stored as JSON text before the jscall link is followed, so the bridge reads it
    // when it evaluates the script.
    page->webView()->setFixedScriptResult(script, result.dump());
    return follow(page, std::string("jscall://") + script);
  }
  void postPay(const std::string& object) {
    // In these tests only the object "success" sends a waiting call-back. Other objects leave it
    // pending.
    base::NotificationCenter::defaultCenter().post(SchemeProtocolModel::kPayNotification, object);
  }
  // Waits until the backend has `count` call-backs (and no request is left in flight).
  std::vector<demo::DemoBackend::PayCallback> callbacks(std::size_t count) {
    // EXPECT, not ASSERT, because the helper returns a value. On timeout it still returns whatever
    // has arrived.
    EXPECT_TRUE(runUntil([&] { return newCallbacks().size() >= count; }));
    EXPECT_TRUE(drain());
    return newCallbacks();
  }
  std::vector<demo::DemoBackend::RecordedRequest> barRequests() const {
    std::vector<demo::DemoBackend::RecordedRequest> out;
    // A bar read is a POST whose query carries node.
    for (const auto& r : backend->requests())
      if (r.method == "POST" && r.query.count("node")) out.push_back(r);
    return out;
  }
  std::shared_ptr<shell::LevelOneViewController> topPushed() const {
    // nullptr when the top controller is not a LevelOneViewController.
    return std::dynamic_pointer_cast<shell::LevelOneViewController>(navigation->topViewController());
  }

  // The call-backs this test made (the backend serves the whole suite).
  std::vector<demo::DemoBackend::PayCallback> newCallbacks() const {
    auto all = backend->payCallbacks();
    // If the backend's list is shorter than the base, the start clamps to its end and the result
    // is empty rather than running past it.
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(callbackBase, all.size())), all.end()};
  }

  std::size_t callbackBase = 0;
  std::vector<Shared> shares;
  std::vector<nlohmann::json> wxpays;
  std::vector<nlohmann::json> alipays;
};

// ---- jscall --------------------------------------------------------------------------------

TEST_F(BridgeTest, BlankTargetPushesNewPageAndKeepsThisOne) {
  auto page = openPage(pageURL("js_blank"));
  // The bridge handles the jscall itself, so the web view does not navigate.
  EXPECT_FALSE(follow(page, "jscall://openBlank()"));
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  auto pushed = topPushed();
  ASSERT_TRUE(pushed);
  EXPECT_TRUE(pushed->hidesBottomBarWhenPushed());
  // The pushed page is a LevelOneViewController that hides the bottom bar and loads the show page
  // the script names.
  EXPECT_EQ(pushed->request()->url, root + "index.php?m=content&c=index&a=show&id=1&appid=1001");
  EXPECT_EQ(page->webView()->currentURL().find("a=js_blank") != std::string::npos, true);
  EXPECT_FALSE(page->webView()->isLoading());
}

TEST_F(BridgeTest, RefreshNodeTargetRereadsBarsWithoutNavigating) {
  auto page = openPage(pageURL("js_refreshnode"));
  // Clears the recorded requests so that only the bar reads caused by the refresh are counted.
  backend->clearRequests();
  EXPECT_FALSE(follow(page, "jscall://refreshBars()"));
  EXPECT_FALSE(page->webView()->isLoading());
  ASSERT_TRUE(drain());
  auto bars = barRequests();
  // Exactly one bar read, with a=lists, and the page's URL is unchanged.
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].query.at("a"), "lists");
  EXPECT_NE(page->webView()->currentURL().find("a=js_refreshnode"), std::string::npos);
}

TEST_F(BridgeTest, SelfTargetLoadsInPlaceWithSessionAndReadsEntryBars) {
  auto page = openPage(pageURL("js_self"));
  backend->clearRequests();
  EXPECT_FALSE(follow(page, "jscall://openSelf()"));
  settle(page);
  EXPECT_NE(page->webView()->currentURL().find("a=index"), std::string::npos);
  // The in-place load adds session_id=S1 to the request, and the last bar read is for node index.
  // No page is pushed.
  EXPECT_NE(page->request()->url.find("session_id=S1"), std::string::npos);
  auto bars = barRequests();
  ASSERT_FALSE(bars.empty());
  EXPECT_EQ(bars.back().query.at("node"), "index");
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(BridgeTest, OtherTargetsOnlyLoadTheURL) {
  auto page = openPage(pageURL("js_index"));
  backend->clearRequests();
  // An unknown target only loads the URL: the page moves to news and no bars are read.
  EXPECT_FALSE(jscall(page, "go()", {{"url", pageURL("news")}, {"target", "elsewhere"}}));
  settle(page);
  EXPECT_NE(page->webView()->currentURL().find("a=news"), std::string::npos);
  EXPECT_TRUE(barRequests().empty());
}

TEST_F(BridgeTest, ShareShowsSheetAndReloadsFromVersionEight) {
  struct Case {
    const char* version;
    bool reloads;
  };
  for (const auto& c : {Case{"8.0", true}, Case{"7.1", false}}) {
    // The system version is set before the page opens. From 8.0 the page reloads after sharing,
    // while 7.1 leaves it idle.
    shell::TemplateModel::setSystemVersion(c.version);
    shares.clear();
    auto page = openPage(pageURL("js_share"));
    EXPECT_FALSE(follow(page, "jscall://share()"));
    ASSERT_EQ(shares.size(), 1u) << c.version;
    // The share text is the content, two spaces, then the URL.
    EXPECT_EQ(shares[0].text, "演示门户的好产品  " + root + "index.php?m=content&c=index&a=show&id=1&appid=1001");
    EXPECT_EQ(shares[0].controller, page.get());
    EXPECT_EQ(page->webView()->isLoading(), c.reloads) << c.version;
    // Lets the reload finish so the next case starts from a settled page.
    settle(page);
  }
}

TEST_F(BridgeTest, ShareBeatsWeChatPay) {
  auto page = openPage(pageURL("js_index"));
  // The result carries both a share url and a wxpay target. The share is taken and no order is
  // sent to WeChat Pay.
  EXPECT_FALSE(jscall(page, "both()", {{"url", "share"}, {"target", "wxpay"}, {"content", {{"cnt", "c"}, {"url", "u"}}}}));
  ASSERT_EQ(shares.size(), 1u);
  // With cnt c and url u the text is c, two spaces, u.
  EXPECT_EQ(shares[0].text, "c  u");
  EXPECT_TRUE(wxpays.empty());
}

TEST_F(BridgeTest, UrlPrefixIsCaseSensitiveAndHttpsCounts) {
  auto page = openPage(pageURL("js_index"));
  // HTTP in capitals does not count as an http link, so the blank target is ignored and nothing
  // loads.
  EXPECT_FALSE(jscall(page, "upper()", {{"url", "HTTP://127.0.0.1/x"}, {"target", "blank"}}));
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  EXPECT_FALSE(page->webView()->isLoading());

  // https does count, so a page is pushed for it.
  EXPECT_FALSE(jscall(page, "secure()", {{"url", "https://127.0.0.1/x"}, {"target", "blank"}}));
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  EXPECT_EQ(topPushed()->request()->url, "https://127.0.0.1/x");
}

TEST_F(BridgeTest, ResultsThatMatchNothingDoNothing) {
  auto page = openPage(pageURL("js_index"));
  // None of these act: an empty answer, text that is not JSON, an array, a bare string, a url that
  // is not a string, and an ftp url with target self.
  const std::string results[] = {"", "not json", "[1,2]", "\"text\"", R"({"url":5,"target":"blank"})",
                                 R"({"url":"ftp://x","target":"self"})"};
  for (const auto& result : results) {
    page->webView()->setFixedScriptResult("odd()", result);
    EXPECT_FALSE(follow(page, "jscall://odd()")) << result;
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << result;
    EXPECT_FALSE(page->webView()->isLoading()) << result;
  }
  EXPECT_TRUE(shares.empty());
  EXPECT_TRUE(wxpays.empty());
  EXPECT_TRUE(alipays.empty());
}

TEST_F(BridgeTest, ForeignPageCannotUseTheNativeSchemes) {
  auto page = openPage(outsideURL());
  ASSERT_EQ(page->webView()->currentURL(), outsideURL());
  // The page's pay() would hand over an order if its jscall were honoured.
  page->webView()->setFixedScriptResult("pay()", R"({"url":"","target":"wxpay","trade_no":"X"})");
  base::log::Capture log;
  for (const char* url : {"jscall://pay()", "login://", "setting://", "message://", "tel:4008001234"}) {
    EXPECT_FALSE(follow(page, url)) << url;
  }
  // Every link is refused. No alert, no opened system URL, no evaluated script, no order and no
  // screen come of them, and the log says why.
  EXPECT_EQ(ui::AlertRegistry::shared().frontAlert(), nullptr);
  EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
  EXPECT_TRUE(page->webView()->evaluatedScripts().empty());
  EXPECT_TRUE(wxpays.empty());
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  EXPECT_TRUE(log.contains("outside the portal"));
}

// The refusal names the foreign page, whose URL may carry that site's session, tokens and
// passwords: they are masked in the line.
TEST_F(BridgeTest, TheRefusalOfAForeignPageMasksItsURL) {
  // The URL carries a session, a token, a password and a fragment.
  const std::string url = outsideURL() + "?session_id=sess-foreign-1&token=tok-foreign-2&password=pw-foreign-3#x";
  auto page = openPage(url);
  ASSERT_EQ(page->webView()->currentURL(), url);
  base::log::Capture log;
  EXPECT_FALSE(follow(page, "login://"));
  EXPECT_TRUE(log.contains("outside the portal")) << log.joined();
  // Each value is masked as *** and none of the originals reaches the log.
  EXPECT_TRUE(log.contains("partner.html?session_id=***&token=***&password=***")) << log.joined();
  for (const char* secret : {"sess-foreign-1", "tok-foreign-2", "pw-foreign-3"})
    EXPECT_FALSE(log.contains(secret)) << log.joined();
}

// A backend page opens a foreign URL in place (here a link whose scheme is written in
// capitals, which loads as it stands); the foreign server answers with a redirect to a native
// scheme. The backend page's engine, its session and the native screens are not the foreign
// server's to use.
TEST_F(BridgeTest, NativeSchemesReachedByARedirectAreRefusedWhoeverTheDocumentIs) {
  testsupport::TestHttpServer foreign;
  // The capital scheme lets the link load in place instead of being pushed.
  const std::string opener = "HTTP://127.0.0.1:" + std::to_string(foreign.port()) + "/go";
  for (const char* target : {"jscall://pay()", "login://", "setting://", "message://", "tel:4008001234"}) {
    SCOPED_TRACE(target);
    // In each round the foreign server answers /go with a 302 redirect to the native target being
    // tried.
    foreign.reply("GET", "/go", 302, "text/html", "moved", {{"Location", target}});
    // The page's own pay() would hand an order to WeChat Pay.
    auto page = openPage(pageURL("js_wxpay"));
    advance(0.3);
    // Cleared so that any request the refused redirect might cause would show up below.
    backend->clearRequests();
    base::log::Capture log;
    // The opener itself is let through. Only the redirect that follows it is refused.
    EXPECT_TRUE(follow(page, opener));
    settle(page);

    EXPECT_TRUE(log.contains("reached by a redirect")) << log.joined();
    EXPECT_EQ(ui::AlertRegistry::shared().frontAlert(), nullptr);
    EXPECT_TRUE(page->webView()->evaluatedScripts().empty());
    EXPECT_TRUE(wxpays.empty());
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    // No request reached the backend after the redirect.
    EXPECT_TRUE(backend->requests().empty());
    // The load is over: the network indicator is off and the overlay leaves the page.
    EXPECT_FALSE(page->webView()->isLoading());
    EXPECT_FALSE(ui::Application::shared().isNetworkActivityIndicatorVisible());
    ASSERT_TRUE(page->hud());
    advance(0.3);
    // After more time passes, the loading overlay has left its superview.
    EXPECT_EQ(page->hud()->superviewPtr(), nullptr);
    // The backend page stays on display.
    EXPECT_NE(page->webView()->currentURL().find("a=js_wxpay"), std::string::npos);
  }
  // Five targets, one fetch of /go each.
  EXPECT_EQ(foreign.requestCount(), 5u);
}

// A portal page's telephone link asks as the dial module does and loads nothing; "呼叫" hands
// the number to the system.
TEST_F(BridgeTest, PortalPagesTelephoneLinkAsksBeforeDialling) {
  auto page = openPage(pageURL("contact"));
  advance(0.3);
  // The telephone link is taken over: nothing loads and an alert shows the number.
  EXPECT_FALSE(follow(page, "tel:4008001234"));
  EXPECT_FALSE(page->webView()->isLoading());
  auto alert = ui::AlertRegistry::shared().frontAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "拨号");
  EXPECT_EQ(alert->message(), "4008001234");
  EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
  ASSERT_TRUE(alert->press(1));
  EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"tel://4008001234"});
  EXPECT_NE(page->webView()->currentURL().find("a=contact"), std::string::npos);
  // The reload view stays hidden because no load failed.
  EXPECT_TRUE(page->reloadView()->isHidden());
}

TEST_F(BridgeTest, PortalPageOpensNativeScreens) {
  struct Case {
    const char* url;
    const char* kind;
  };
  for (const auto& c : {Case{"login://", "UserLoginViewController"}, Case{"setting://", "SettingViewController"},
                        Case{"message://", "MessageViewController"}}) {
    // Each case opens a new root page, so the stack is two after the native screen is pushed.
    auto page = openPage(pageURL("index"));
    EXPECT_FALSE(follow(page, c.url)) << c.url;
    ASSERT_EQ(navigation->viewControllers().size(), 2u) << c.url;
    EXPECT_EQ(navigation->topViewController()->kind(), c.kind);
  }
  // made follows the case order: 0 login, 1 setting, 2 message. The message screen hides the
  // bottom bar, and the login and setting screens carry finished blocks.
  EXPECT_TRUE(made[2]->hidesBottomBarWhenPushed());
  EXPECT_TRUE(made[0]->hasFinishedBlock);
  EXPECT_TRUE(made[1]->hasFinishedBlock);
}

// A module whose link is a native scheme: the root page's own first load has no document, and
// the bridge acts on the link the portal description gave it.
TEST_F(BridgeTest, ModuleLinkWithANativeSchemeOpensItsScreen) {
  struct Case {
    const char* href;
    const char* kind;
  };
  for (const auto& c : {Case{"message://x", "MessageViewController"}, Case{"login://x", "UserLoginViewController"},
                        Case{"setting://x", "SettingViewController"}, Case{"jscall://open()", "LevelOneViewController"}}) {
    SCOPED_TRACE(c.href);
    made.clear();
    // The page starts from the module's native link itself, with a new navigation controller
    // around it.
    auto page = shell::RootWebViewController::initWithURL(c.href);
    navigation = std::make_shared<ui::NavigationController>(page);
    // For the jscall case, open() answers with a blank-target news page, which is pushed as a
    // LevelOneViewController.
    page->webView()->setFixedScriptResult("open()", nlohmann::json{{"url", pageURL("news")}, {"target", "blank"}}.dump());
    base::log::Capture log;
    // Loading the view starts the first load, and the bridge acts on the link before any document
    // exists.
    page->view();
    settle(page);
    ASSERT_EQ(navigation->viewControllers().size(), 2u) << log.joined();
    EXPECT_EQ(navigation->topViewController()->kind(), c.kind);
    EXPECT_FALSE(log.contains("outside the portal")) << log.joined();

    // Coming back on screen, logged in, does not open the screen again: the link is no page
    // whose session could be out of date.
    navigation->popViewControllerAnimated(false);
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
    ASSERT_TRUE(drain());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    // Reappearing makes no new screen. At most the one built at the start is in made.
    EXPECT_LE(made.size(), 1u);

    // The same link asked for later by the page itself, which shows no document, is refused.
    EXPECT_FALSE(follow(page, c.href));
    ASSERT_TRUE(drain());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_TRUE(log.contains("outside the portal")) << log.joined();
  }
}

// A module link to another site that answers with a redirect to a native scheme: the hop is
// the other site's choice, not the portal's.
TEST_F(BridgeTest, ModuleLinkRedirectedToANativeSchemeIsRefused) {
  testsupport::TestHttpServer foreign;
  foreign.reply("GET", "/go", 302, "text/html", "moved", {{"Location", "message://x"}});
  auto page = shell::RootWebViewController::initWithURL(foreign.url("/go"));
  navigation = std::make_shared<ui::NavigationController>(page);
  base::log::Capture log;
  page->view();
  settle(page);
  EXPECT_TRUE(log.contains("reached by a redirect")) << log.joined();
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(BridgeTest, LoginFinishedPopsTheScreenAndAnnouncesTheLogin) {
  auto page = openPage(pageURL("index"));
  std::vector<std::string> notes;
  // The shared int only serves as the observer's owner token.
  auto owner = std::make_shared<int>();
  base::NotificationCenter::defaultCenter().addObserver(
      owner, SchemeProtocolModel::kLoginNotification, std::nullopt,
      [&](const base::Notification& note) { notes.push_back(note.object); });
  ASSERT_FALSE(follow(page, "login://"));
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  // Finishing the login with an empty object pops the login screen and posts one login
  // notification with the object login.
  made[0]->loginFinished(nlohmann::json::object());
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  EXPECT_EQ(notes, std::vector<std::string>{"login"});

  ASSERT_FALSE(follow(page, "setting://"));
  // The setting screen's logout block, called with nullptr, also pops back to the root.
  made[1]->logoutBlock(nullptr);
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// ---- http ----------------------------------------------------------------------------------

TEST_F(BridgeTest, BackendLinksWithHashLoadInPlaceOthersOpenPages) {
  auto page = openPage(pageURL("js_index"));
  const std::string withHash = pageURL("news") + "#top";
  // A backend link with a fragment loads in place: follow returns true, the request changes and
  // permissionReload is set.
  EXPECT_TRUE(follow(page, withHash));
  EXPECT_EQ(page->request()->url, withHash);
  EXPECT_TRUE(page->permissionReload());
  settle(page);
  EXPECT_EQ(navigation->viewControllers().size(), 1u);

  // The same backend page without a fragment is pushed instead.
  EXPECT_FALSE(follow(page, pageURL("lists")));
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  EXPECT_EQ(topPushed()->request()->url, pageURL("lists"));
}

TEST_F(BridgeTest, OtherSiteLinkLoadsInPlaceWhileLoadingAndOpensTitledPageAfter) {
  auto page = rootPage<shell::RootWebViewController>();
  // Not settled yet: the page is still loading when the next link is followed.
  page->loadRequest(web::WebView::requestWithURL(pageURL("js_index")), std::nullopt);
  ASSERT_TRUE(page->permissionReload());
  // During the page's own load, a link to another site loads in place.
  EXPECT_TRUE(page->webView()->followLink(outsideURL(), false));
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  settle(page);

  // After the load, the same link pushes a titled page that hides the bottom bar.
  EXPECT_FALSE(follow(page, outsideURL()));
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  auto pushed = topPushed();
  EXPECT_EQ(pushed->title(), "演示门户");
  EXPECT_TRUE(pushed->hidesBottomBarWhenPushed());
  EXPECT_EQ(pushed->request()->url, outsideURL());
}

TEST_F(BridgeTest, GatewayAndHttpsAlwaysLoadInPlace) {
  // A pushed LevelOneViewController that starts with permissionReload off.
  auto page = openPage<shell::LevelOneViewController>(pageURL("js_index"), true);
  ASSERT_FALSE(page->permissionReload());
  // The gateway link loads in place, turns permissionReload on and gives the page its title.
  EXPECT_TRUE(page->webView()->followLink(std::string("http://") + kGateway + "/pay?x=1", false));
  EXPECT_TRUE(page->permissionReload());
  EXPECT_EQ(page->title(), "演示门户");

  page->setPermissionReload(false);
  // With permissionReload cleared again, https and about:blank still load in place and the stack
  // stays at two.
  EXPECT_TRUE(page->webView()->followLink("https://127.0.0.1/secure", false));
  EXPECT_TRUE(page->webView()->followLink("about:blank", false));
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

// ---- payments ------------------------------------------------------------------------------

TEST_F(BridgeTest, WeChatPayFromPushedPagePopsItAndSendsTheCallBackLater) {
  std::weak_ptr<UIWebViewController> weakPage;
  {
    auto page = openPage<shell::LevelOneViewController>(pageURL("js_wxpay"), true);
    weakPage = page;
    EXPECT_FALSE(follow(page, "jscall://pay()"));
    ASSERT_EQ(wxpays.size(), 1u);
    EXPECT_EQ(wxpays[0].at("product_name"), "演示产品");
    // Paying from a pushed page pops it.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
  }
  ASSERT_TRUE(drain());
  // The popped page is released, yet its call-back is still sent below.
  EXPECT_TRUE(weakPage.expired());

  base::log::Capture log;
  postPay("success");
  auto sent = callbacks(1);
  ASSERT_EQ(sent.size(), 1u);
  // The call-back carries m, c, a, appid, out_trade_no, trade_no, result and session_id.
  const auto& q = sent[0].query;
  EXPECT_EQ(q.at("m"), "product");
  EXPECT_EQ(q.at("c"), "cart");
  EXPECT_EQ(q.at("a"), "call_back_url");
  EXPECT_EQ(q.at("appid"), foundation::Config::sharedConfig().appid());
  EXPECT_EQ(q.at("out_trade_no"), "out_trade_no");
  EXPECT_EQ(q.at("trade_no"), "DEMO1001");
  EXPECT_EQ(q.at("result"), "success");
  EXPECT_EQ(q.at("session_id"), "S1");
  EXPECT_TRUE(log.contains("OK"));
  // The log reports OK without the session id.
  EXPECT_FALSE(log.contains("S1"));

  // The wait ends with the first call-back, so a second success sends nothing.
  postPay("success");  // sent once only
  ASSERT_TRUE(drain());
  EXPECT_EQ(newCallbacks().size(), 1u);
}

TEST_F(BridgeTest, OtherObjectsLeaveTheCallBackPending) {
  auto page = openPage(pageURL("js_wxpay"));
  ASSERT_FALSE(follow(page, "jscall://pay()"));
  EXPECT_EQ(navigation->viewControllers().size(), 1u);  // a root page stays
  // fail and the empty object leave the call-back pending.
  postPay("fail");
  postPay("");
  ASSERT_TRUE(drain());
  EXPECT_TRUE(newCallbacks().empty());
  EXPECT_TRUE(page->webOperate()->schemeProtocol()->isPayCallbackPending());
  postPay("success");
  EXPECT_EQ(callbacks(1).size(), 1u);
  EXPECT_FALSE(page->webOperate()->schemeProtocol()->isPayCallbackPending());
}

TEST_F(BridgeTest, TwoPaymentsThenOneNotificationSendOneCallBackForTheSecond) {
  auto page = openPage(pageURL("js_wxpay"));
  ASSERT_FALSE(follow(page, "jscall://pay()"));
  // The second order replaces the first, so the single success reports DEMO1002.
  ASSERT_FALSE(jscall(page, "payAgain()", {{"url", ""}, {"target", "wxpay"}, {"trade_no", "DEMO1002"}}));
  ASSERT_EQ(wxpays.size(), 2u);
  postPay("success");
  auto sent = callbacks(1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].query.at("trade_no"), "DEMO1002");
}

TEST_F(BridgeTest, NewerPaymentOnAnotherPageEndsTheOlderWait) {
  auto first = openPage(pageURL("js_wxpay"));
  // Keeps the first navigation controller, and with it the first page's stack, alive while
  // openPage sets up the second.
  auto firstNavigation = navigation;
  ASSERT_FALSE(follow(first, "jscall://pay()"));
  auto second = openPage(pageURL("js_wxpay"));
  ASSERT_FALSE(jscall(second, "pay2()", {{"url", ""}, {"target", "wxpay2"}, {"trade_no", "DEMO3003"}}));
  // The newer payment on the second page ends the first page's wait, so one success sends one
  // call-back, for DEMO3003.
  EXPECT_FALSE(first->webOperate()->schemeProtocol()->isPayCallbackPending());
  postPay("success");
  auto sent = callbacks(1);
  ASSERT_TRUE(drain());
  ASSERT_EQ(newCallbacks().size(), 1u);
  EXPECT_EQ(sent[0].query.at("trade_no"), "DEMO3003");
}

TEST_F(BridgeTest, CallBackEscapesItsQueryValues) {
  // A session id with a space, an ampersand and an equals sign must come back intact.
  logIn("a b&c=d");
  auto page = openPage(pageURL("js_index"));
  ASSERT_FALSE(jscall(page, "pay()", {{"url", ""}, {"target", "wxpay"}, {"trade_no", "T 1&result=fail#x"}}));
  postPay("success");
  auto sent = callbacks(1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].query.at("trade_no"), "T 1&result=fail#x");
  EXPECT_EQ(sent[0].query.at("session_id"), "a b&c=d");
  EXPECT_EQ(sent[0].query.at("result"), "success");
  // Eight keys, as listed for the first payment. The & and # in the values added no extra ones.
  EXPECT_EQ(sent[0].query.size(), 8u);
}

TEST_F(BridgeTest, UnreachableCallBackRootIsLogged) {
  logIn("SECRET9");
  auto page = openPage(pageURL("js_wxpay"));
  auto file = home() / "BuildConfig.plist";
  auto text = readFile(file);
  // Rewrites the call-back root to an unused port after the page has opened and before the
  // payment.
  replace(text, root.substr(0, root.size() - 1),
          "http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::unusedPort()));
  std::ofstream(file) << text;
  ASSERT_FALSE(follow(page, "jscall://pay()"));
  base::log::Capture log;
  postPay("success");
  // The failure is logged with the error text, and the session id stays out of the log.
  ASSERT_TRUE(runUntil([&] { return log.contains("发生错误！"); }));
  EXPECT_FALSE(log.contains("SECRET9"));
}

TEST_F(BridgeTest, AlipayPopsThePageAndHasNoCallBack) {
  auto page = openPage<shell::LevelOneViewController>(pageURL("js_alipay"), true);
  EXPECT_FALSE(follow(page, "jscall://pay()"));
  ASSERT_EQ(alipays.size(), 1u);
  // The Alipay order is handed on as given and the pushed page is popped.
  EXPECT_EQ(alipays[0].at("trade_no"), "DEMO2001");
  EXPECT_EQ(alipays[0].at("target"), "alipay");
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  postPay("success");
  ASSERT_TRUE(drain());
  // Alipay leaves nothing pending, so the success notification sends nothing.
  EXPECT_TRUE(newCallbacks().empty());
}

TEST_F(BridgeTest, PaymentWithoutPayServiceDoesNothing) {
  // With no WeChat Pay entry, the payment is ignored: the page stays pushed and nothing is
  // pending.
  shell::ScreenRegistry::shared().setWXPayEntry({});
  auto page = openPage<shell::LevelOneViewController>(pageURL("js_wxpay"), true);
  EXPECT_FALSE(follow(page, "jscall://pay()"));
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
  EXPECT_FALSE(page->webOperate()->schemeProtocol()->isPayCallbackPending());
}

TEST_F(BridgeTest, DecisionLogHidesTheSessionId) {
  logIn("HIDDEN42");
  base::log::Capture log;
  auto page = openPage(pageURL("js_index"));
  // The request carries the session id, but the decision log does not show it.
  EXPECT_NE(page->request()->url.find("HIDDEN42"), std::string::npos);
  EXPECT_FALSE(log.contains("HIDDEN42"));
}

}  // namespace
