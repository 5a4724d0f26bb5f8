/*
 * Drives AppDelegate through ui::Application: launch, notification and device-token delivery, URLs
 * opened from the system, and WeChat responses. SetUp installs a shell factory that builds a
 * RecordingShell and snapshots the CallLog and whether the delegate's store is open at that
 * moment. This lets tests check what the launch did before the shell existed. resetOutside clears
 * the shared application, UI and service singletons and the push, share and WeChat-login handlers
 * before and after each test. Tests call configure before launch when they need the HTTP backend
 * at a particular host.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include "foundation/AppDelegate.h"
#include "foundation/AppHTTPManager.h"
#include "foundation/BuildSettings.h"
#include "foundation/Config.h"
#include "foundation/PushHandling.h"
#include "foundation/ShareHandling.h"
#include "foundation/WeChatLoginHandling.h"
#include "platform/base/Bundle.h"
#include "platform/base/Directories.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/PropertyList.h"
#include "platform/services/AlipayClient.h"
#include "platform/services/CallLog.h"
#include "platform/services/PushClient.h"
#include "platform/services/ShareClient.h"
#include "platform/services/WeChatClient.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Application.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

namespace {

// A shell view model that only records what the launch did before creating it.
class RecordingShell : public foundation::ShellViewModel {
 public:
  std::shared_ptr<ui::ViewController> viewController() const override { return placeholder; }
  // Keeps the block so a test can call it as a real shell would once it has finished loading.
  void setFinishedBlock(FinishedBlock block) override { finished = std::move(block); }
  std::shared_ptr<foundation::AppInfoModel> appInfoModel() const override { return nullptr; }
  std::shared_ptr<ui::TabBarController> tabBarController() const override { return nullptr; }

  std::shared_ptr<ui::ViewController> placeholder = std::make_shared<ui::ViewController>();
  FinishedBlock finished;
  // Filled by the factory in SetUp at creation time, not by the shell itself.
  std::vector<std::string> callsBefore;
  bool databaseBefore = false;
};

class AppDelegateTest : public testsupport::PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    resetOutside();
    // The factory captures this; TearDown sets it back to nullptr so a later test never calls into
    // a destroyed fixture.
    foundation::AppDelegate::setShellViewModelFactory([this] {
      shell_ = std::make_shared<RecordingShell>();
      shell_->callsBefore = services::CallLog::shared().entries();
      auto delegate = foundation::AppDelegate::shared();
      // A missing shared delegate or one without a store both read as false.
      shell_->databaseBefore = delegate && delegate->database();
      return shell_;
    });
  }
  void TearDown() override {
    drain();
    foundation::AppDelegate::setShellViewModelFactory(nullptr);
    resetOutside();
    PortalTest::TearDown();
  }
  void resetOutside() {
    ui::Application::shared().reset();
    ui::AlertRegistry::shared().reset();
    ui::Appearance::shared().reset();
    ui::TabBarItem::resetAppearance();
    services::CallLog::shared().clear();
    services::ShareClient::shared().reset();
    services::WeChatClient::shared().reset();
    services::AlipayClient::shared().reset();
    services::PushClient::shared().reset();
    foundation::PushHandling::resetToDefaults();
    foundation::ShareHandling::resetToDefaults();
    foundation::WeChatLoginHandling::resetToDefaults();
  }
  // Points the configuration at `host` (the device-token route's backend).
  void configure(const std::string& host) {
    // Starts from the bundled AppConfig property list and changes only host. It writes the result
    // under home and overrides the resource, then reloads Config and resets the shared HTTP
    // manager so later requests go to the new host.
    auto config = base::Bundle::main().propertyList("AppConfig");
    ASSERT_TRUE(config.has_value());
    (*config)["host"] = host;
    const auto file = home() / "AppConfig.plist";
    ASSERT_TRUE(base::writeFileAtomically(file, base::plist::write(*config)));
    base::Bundle::main().overrideResource("AppConfig", "plist", file);
    foundation::Config::reloadShared();
    foundation::AppHTTPManager::resetSharedManager();
  }
  void launch(const nlohmann::json& options = nlohmann::json::object()) {
    // A new delegate for each launch; Application::launch receives the options and must report
    // success.
    delegate_ = std::make_shared<foundation::AppDelegate>();
    ui::Application::shared().setDelegate(delegate_);
    ASSERT_TRUE(ui::Application::shared().launch(options));
  }
  // Builds a URL whose scheme is the WeChat app id, the form in which WeChat hands control back.
  std::string wechatReturn(const std::string& rest) { return foundation::BuildSettings::wechatAppId() + "://" + rest; }

  std::shared_ptr<foundation::AppDelegate> delegate_;
  std::shared_ptr<RecordingShell> shell_;
};

TEST_F(AppDelegateTest, LaunchBringsTheFoundationUpInOrderBeforeTheShell) {
  launch();
  ASSERT_NE(shell_, nullptr);
  // Each step is found by prefix and must first appear later than the step before it; a missing
  // step yields -1, which fails the comparison.
  const std::vector<std::string> order = {"share.setAppKey",  "config.uiConfig",      "config.logConfig",
                                          "push.startApp",    "analytics.start",      "push.handleLaunching",
                                          "wechat.registerApp"};
  // Index of the first entry starting with prefix, or -1 when none does.
  auto indexIn = [](const std::vector<std::string>& entries, const std::string& prefix) {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
  };
  int previous = -1;
  for (const auto& step : order) {
    const int at = indexIn(shell_->callsBefore, step);
    EXPECT_GT(at, previous) << step << " happens before the shell, after the step before it";
    previous = at;
  }
  EXPECT_TRUE(shell_->databaseBefore) << "the store is open before the shell exists";

  EXPECT_EQ(services::ShareClient::shared().appKey(), foundation::BuildSettings::shareAppKey());
  EXPECT_EQ(services::WeChatClient::shared().registeredAppId(), foundation::BuildSettings::wechatAppId());

  auto window = delegate_->window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->rootViewController(), shell_->placeholder);
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_EQ(window->backgroundColor(), ui::Color::whiteColor());
  EXPECT_EQ(delegate_->appViewModel(), shell_);
  ASSERT_NE(delegate_->database(), nullptr);
  // The store lives in the documents directory as userdata.sqlite, the same file name
  // UserStoreTest uses.
  EXPECT_EQ(delegate_->database()->path(), *base::Directories::documents() / "userdata.sqlite");
}

TEST_F(AppDelegateTest, FinishedShellBecomesTheRootAndShowsTheStatusBar) {
  // Hidden before launch so that seeing it shown afterwards can only come from the finished block.
  ui::Application::shared().setStatusBarHidden(true);
  launch();
  auto shellRoot = std::make_shared<ui::ViewController>();
  ASSERT_TRUE(shell_->finished);
  shell_->finished(shellRoot);
  EXPECT_EQ(delegate_->window()->rootViewController(), shellRoot);
  EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
}

TEST_F(AppDelegateTest, FinishedBlockDoesNotKeepTheDelegateAlive) {
  launch();
  auto block = shell_->finished;
  std::weak_ptr<foundation::AppDelegate> weak = delegate_;
  // Application::reset and delegate_.reset drop the owners the test holds, so weak expiring shows
  // the block holds no strong reference to the delegate.
  ui::Application::shared().reset();
  delegate_.reset();
  EXPECT_TRUE(weak.expired());
  block(std::make_shared<ui::ViewController>());  // nothing to do, and no crash
}

TEST_F(AppDelegateTest, LaunchOptionsAndNotificationsGoToPushHandling) {
  std::vector<nlohmann::json> launches, notifications;
  foundation::PushHandling handlers;
  handlers.handleLaunching = [&](const nlohmann::json& o) { launches.push_back(o); };
  handlers.handleReceiveNotification = [&](const nlohmann::json& p) { notifications.push_back(p); };
  foundation::PushHandling::install(handlers);

  // Launch options must reach handleLaunching exactly once and unchanged.
  const nlohmann::json options = {{"remoteNotification", {{"action", "http://127.0.0.1/page"}}}};
  launch(options);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0], options);

  const nlohmann::json payload = {{"aps", {{"alert", "hello"}}}};
  ui::Application::shared().deliverRemoteNotification(payload);
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_EQ(notifications[0], payload);

  // A settings callback must lead to exactly one remote-notification registration.
  ui::Application::shared().deliverUserNotificationSettings(7);
  EXPECT_EQ(ui::Application::shared().remoteNotificationRegistrations(), 1);
}

TEST_F(AppDelegateTest, DeviceTokenArrivingTwiceIsRegisteredTwice) {
  testsupport::TestHttpServer server;
  // Every POST to /index.php gets this reply, so both registrations succeed.
  server.reply("POST", "/index.php", 200, "text/html", R"({"flag":1,"info":"","msg":"ok"})");
  configure(server.url("/"));
  launch();
  // The length is passed explicitly so all four bytes form the token whatever their values.
  const std::string token("\x01\xab\xff\x10", 4);
  ui::Application::shared().deliverDeviceToken(token);
  ui::Application::shared().deliverDeviceToken(token);
  // Waits until the server has seen both requests, then drains so their replies are handled before
  // counting.
  ASSERT_TRUE(runUntil([&] { return server.requestCount() >= 2; }));
  drain();

  EXPECT_EQ(services::PushClient::shared().registeredTokens().size(), 2u);
  int registrations = 0;
  for (const auto& r : server.requests())
    if (r.queryValue("a") == "devicebook" && r.form.count("UUID")) ++registrations;
  EXPECT_EQ(registrations, 2);
}

TEST_F(AppDelegateTest, DeviceTokenFailureIsIgnored) {
  // A port with nothing listening makes the registration request fail. The test expects no alert
  // while the push client still saw the token once.
  configure("http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::unusedPort()) + "/");
  launch();
  ui::Application::shared().deliverDeviceToken("\x01\x02");
  drain();
  EXPECT_TRUE(ui::AlertRegistry::shared().alerts().empty());
  EXPECT_EQ(services::PushClient::shared().registeredTokens().size(), 1u);
}

// A store file that is no store is kept aside for a person to look at, and a new store
// takes its place, so that logins are remembered again.
TEST_F(AppDelegateTest, DamagedStoreFileIsKeptAsideAndANewStoreOpened) {
  const auto path = *base::Directories::documents() / "userdata.sqlite";
  std::filesystem::create_directories(path.parent_path());
  // 4096 bytes of 'x' are not a store, so opening at launch must fail and trigger the move aside.
  ASSERT_TRUE(base::writeFileAtomically(path, std::string(4096, 'x')));
  launch();
  EXPECT_NE(delegate_->database(), nullptr);
  auto aside = path;
  aside += ".damaged";
  // The damaged file is kept byte for byte under the ".damaged" name.
  EXPECT_EQ(base::readFile(aside), std::string(4096, 'x'));
  EXPECT_EQ(delegate_->window()->rootViewController(), shell_->placeholder);
}

// ---- URL routing

TEST_F(AppDelegateTest, SafepayURLIsProcessedAndStillOfferedToEveryHandlerInTurn) {
  // Installs a share handler that only records its call and declines, so routing must go on to the
  // later handlers.
  foundation::ShareHandling::install({nullptr, [](const std::string&) {
                                        services::CallLog::shared().record("shareManager.handleOpenURL");
                                        return false;
                                      }});
  launch();
  // Cleared after launch so only the calls made by routing this URL are compared.
  services::CallLog::shared().clear();
  base::log::Capture log;
  const bool taken =
      ui::Application::shared().openURLFromSystem("qdkftest://safepay/?resultStatus=9000&result=paid", "wallet");
  EXPECT_FALSE(taken);

  const auto entries = services::CallLog::shared().entries();
  // Alipay processing comes first, then the manager, share client and WeChat client each see the
  // URL in turn; each entry shows the URL only up to its host.
  const std::vector<std::string> expected = {
      "alipay.processOrderWithPaymentResult qdkftest://safepay", "shareManager.handleOpenURL",
      "share.handleOpenURL qdkftest://safepay", "wechat.handleOpenURL qdkftest://safepay"};
  EXPECT_EQ(entries, expected);
  // The payment result value itself must be logged.
  EXPECT_TRUE(log.contains("result = paid"));
}

// Anyone can open such a URL: a result that is not UTF-8 once aborted the process where it
// was written as JSON.
TEST_F(AppDelegateTest, SafepayResultThatIsNotUtf8IsLoggedNotFatal) {
  launch();
  base::log::Capture log;
  ui::Application::shared().openURLFromSystem("demo://safepay/?result=%FF&resultStatus=%C3%28", "wallet");
  // The first expected line is both fields as JSON with their invalid bytes replaced by one fixed
  // sequence, the second line the result value alone.
  EXPECT_TRUE(log.contains("result = {\"result\":\"\xEF\xBF\xBD\",\"resultStatus\":\"\xEF\xBF\xBD(\"}"))
      << log.joined();
  EXPECT_TRUE(log.contains("result = \xEF\xBF\xBD")) << log.joined();
}

// fullForm picks openURLFromSystem over delegate handleOpenURL; managerTakes and clientTakes are
// the answers of the installed share handler and share client; calls lists prefixes of the
// expected log entries.
struct RoutingCase {
  const char* name;
  bool fullForm;
  bool managerTakes;
  bool clientTakes;
  bool wechatURL;
  bool taken;
  std::vector<std::string> calls;  // prefixes, in order
};

TEST_F(AppDelegateTest, URLRouting) {
  const RoutingCase cases[] = {
      {"short: manager takes", false, true, false, false, true, {"manager"}},
      {"short: nobody takes", false, false, false, false, false, {"manager", "wechat.handleOpenURL"}},
      {"short: WeChat return", false, false, false, true, true, {"manager", "wechat.handleOpenURL"}},
      {"full: manager takes", true, true, false, false, true, {"manager"}},
      {"full: share client takes", true, false, true, false, true, {"manager", "share.handleOpenURL"}},
      {"full: WeChat return", true, false, false, true, true, {"manager", "share.handleOpenURL", "wechat.handleOpenURL"}},
  };
  launch();
  for (const auto& c : cases) {
    // Reinstalled each case because the lambdas capture the current case by reference.
    foundation::ShareHandling::install({nullptr, [&](const std::string&) {
                                          services::CallLog::shared().record("manager");
                                          return c.managerTakes;
                                        }});
    services::ShareClient::shared().setURLAnswer([&](const std::string&) { return c.clientTakes; });
    services::CallLog::shared().clear();
    const std::string url = c.wechatURL ? wechatReturn("oauth?code=abc&ret=-2") : std::string("other://host/path");
    auto& app = ui::Application::shared();
    // Both entry points share the same application object, so only the routing path differs
    // between forms.
    const bool taken = c.fullForm ? app.openURLFromSystem(url, "source") : delegate_->handleOpenURL(app, url);
    EXPECT_EQ(taken, c.taken) << c.name;
    const auto entries = services::CallLog::shared().entries();
    ASSERT_EQ(entries.size(), c.calls.size()) << c.name;
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].rfind(c.calls[i], 0), 0u) << c.name;
    // Alerts raised by one case are cleared so they cannot affect the next.
    ui::AlertRegistry::shared().reset();
  }
}

// ---- WeChat responses

struct ResponseCase {
  const char* name;
  services::WeChatResponse::Kind kind;
  int errCode;
  std::optional<std::string> code;
  bool posts;
  std::optional<std::pair<std::string, std::string>> alert;  // title, message
  std::optional<std::string> exchanged;
};

TEST_F(AppDelegateTest, WeChatResponses) {
  using Kind = services::WeChatResponse::Kind;
  // A Pay response with 0 posts success without an alert, while -2 shows the pay-result alert.
  // Auth with 0 and code c2 hands c2 to the login handler, but with no code hands nothing. Failed
  // Auth and Other responses alert "errcode:<n>" with an empty title.
  const ResponseCase cases[] = {
      {"pay success", Kind::Pay, 0, std::nullopt, true, std::nullopt, std::nullopt},
      {"pay cancelled", Kind::Pay, -2, std::nullopt, false, std::pair<std::string, std::string>{"支付结果", "支付失败,请稍后再试"},
       std::nullopt},
      {"login refused", Kind::Auth, -4, std::string("c1"), false, std::pair<std::string, std::string>{"", "errcode:-4"},
       std::nullopt},
      {"login granted", Kind::Auth, 0, std::string("c2"), false, std::nullopt, std::string("c2")},
      {"login granted, null code", Kind::Auth, 0, std::nullopt, false, std::nullopt, std::nullopt},
      {"other failed", Kind::Other, -1, std::nullopt, false, std::pair<std::string, std::string>{"", "errcode:-1"},
       std::nullopt},
      {"other success", Kind::Other, 0, std::nullopt, false, std::nullopt, std::nullopt},
  };
  launch();
  for (const auto& c : cases) {
    std::vector<std::string> posted;
    auto owner = std::make_shared<int>(0);
    base::NotificationCenter::defaultCenter().addObserver(
        owner, "pay_notification", std::nullopt, [&](const base::Notification& n) { posted.push_back(n.object); });
    std::optional<std::string> exchanged;
    // Reinstalled each case so exchanged is this iteration's variable.
    foundation::WeChatLoginHandling::install({[&](const std::string& code) { exchanged = code; }});
    ui::AlertRegistry::shared().reset();

    services::WeChatResponse response;
    response.kind = c.kind;
    response.errCode = c.errCode;
    response.code = c.code;
    delegate_->onResp(response);

    EXPECT_EQ(posted, c.posts ? std::vector<std::string>{"success"} : std::vector<std::string>{}) << c.name;
    EXPECT_EQ(exchanged, c.exchanged) << c.name;
    auto alert = ui::AlertRegistry::shared().frontAlert();
    if (c.alert) {
      ASSERT_NE(alert, nullptr) << c.name;
      EXPECT_EQ(alert->title(), c.alert->first) << c.name;
      EXPECT_EQ(alert->message(), c.alert->second) << c.name;
      ASSERT_EQ(alert->numberOfButtons(), 1) << c.name;
      EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK") << c.name;
    } else {
      EXPECT_EQ(alert, nullptr) << c.name;
    }
  }
}

TEST_F(AppDelegateTest, WeChatPayReturnURLPostsThePayNotification) {
  launch();
  std::vector<std::string> posted;
  auto owner = std::make_shared<int>(0);
  base::NotificationCenter::defaultCenter().addObserver(owner, "pay_notification", std::nullopt,
                                                        [&](const base::Notification& n) { posted.push_back(n.object); });
  // The pay return URL with ret=0 is taken and posts success exactly as a successful Pay response
  // does, with no alert.
  EXPECT_TRUE(ui::Application::shared().openURLFromSystem(wechatReturn("pay/?returnKey=&ret=0"), "wechat"));
  EXPECT_EQ(posted, std::vector<std::string>{"success"});
  EXPECT_TRUE(ui::AlertRegistry::shared().alerts().empty());
}

}  // namespace
