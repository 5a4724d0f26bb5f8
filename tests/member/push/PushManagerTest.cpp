#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/AppDelegate.h"
#include "foundation/Config.h"
#include "foundation/PushHandling.h"
#include "foundation/ShellViewModel.h"
#include "member/push/PushManager.h"
#include "platform/services/PushClient.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SideMenuContainer.h"
#include "platform/ui/TabBarController.h"
#include "shell/web/LevelOneViewController.h"
#include "support/TestEnvironment.h"

namespace {

using member::PushManager;

// The shell seam with a tab bar controller (or none, as in the side-menu shell).
class TabShell : public foundation::ShellViewModel {
 public:
  std::shared_ptr<ui::ViewController> viewController() const override { return root ? root : tabs; }
  void setFinishedBlock(FinishedBlock) override {}
  std::shared_ptr<foundation::AppInfoModel> appInfoModel() const override { return nullptr; }
  std::shared_ptr<ui::TabBarController> tabBarController() const override { return tabs; }
  std::shared_ptr<ui::TabBarController> tabs;
  std::shared_ptr<ui::ViewController> root;  // the side menu, when there are no tabs
};

class PushManagerTest : public testsupport::PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    resetAll();
    PushManager::registerWithFoundation();
    shellModel = std::make_shared<TabShell>();
    auto delegate = std::make_shared<foundation::AppDelegate>();
    delegate->setAppViewModel(shellModel);
    ui::Application::shared().setDelegate(delegate);
  }
  void TearDown() override {
    PortalTest::TearDown();
    resetAll();
    ui::SideMenuContainer::resetSharedInstance();
  }
  static void resetAll() {
    ui::Application::shared().reset();
    ui::AlertRegistry::shared().reset();
    ui::Device::currentDevice().reset();
    services::PushClient::shared().reset();
    foundation::PushHandling::resetToDefaults();
  }

  // A tab shell whose selected tab is a navigation controller with one page.
  std::shared_ptr<ui::NavigationController> tabShell() {
    auto nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    auto other = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    shellModel->tabs = std::make_shared<ui::TabBarController>();
    shellModel->tabs->setViewControllers({other, nav});
    shellModel->tabs->setSelectedIndex(1);
    return nav;
  }

  std::shared_ptr<TabShell> shellModel;
};

TEST_F(PushManagerTest, RegistrationByTypesBeforeVersionEightAndWithTheCategoryFromEightOn) {
  struct Case {
    std::string version;
    bool category;
  };
  for (const auto& c : {Case{"7.1", false}, Case{"8.0", true}, Case{"10.3", true}, Case{"9.3.5", true}}) {
    SCOPED_TRACE(c.version);
    resetAll();
    PushManager::registerWithFoundation();
    ui::Device::currentDevice().setSystemVersion(c.version);
    // The configuration's installation step starts push through the foundation's seam.
    foundation::Config::notificationConfig();
    EXPECT_TRUE(services::PushClient::shared().started());
    drain();
    auto& app = ui::Application::shared();
    EXPECT_EQ(app.remoteNotificationRegistrations(), 1);
    if (!c.category) {
      EXPECT_EQ(app.remoteNotificationTypeRequests(), std::vector<unsigned>{7});
      EXPECT_TRUE(app.userNotificationSettings().empty());
      continue;
    }
    EXPECT_TRUE(app.remoteNotificationTypeRequests().empty());
    ASSERT_EQ(app.userNotificationSettings().size(), 1u);
    const auto& settings = app.userNotificationSettings().front();
    EXPECT_EQ(settings.types, 7u);
    ASSERT_EQ(settings.categories.size(), 1u);
    const auto& category = settings.categories.front();
    EXPECT_EQ(category.identifier, "INVITE_CATEGORY");
    for (const auto* actions : {&category.defaultActions, &category.minimalActions}) {
      ASSERT_EQ(actions->size(), 1u);
      const auto& action = actions->front();
      EXPECT_EQ(action.identifier, "ACCEPT_IDENTIFIER");
      EXPECT_EQ(action.title, "Accept");
      EXPECT_EQ(action.activationMode, ui::UserNotificationAction::ActivationMode::Foreground);
      EXPECT_FALSE(action.destructive);
      EXPECT_FALSE(action.authenticationRequired);
    }
  }
}

TEST_F(PushManagerTest, VersionsCompareByTheirNumbers) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  for (const auto& c : {Case{"10.3", "8.0", 1}, Case{"7.1", "8.0", -1}, Case{"8.0", "8.0", 0}, Case{"8", "8.0", -1},
                        Case{"8.0.1", "8.0", 1}, Case{"08.0", "8.0", 0}, Case{"123456789012345678901", "8.0", 1}}) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const int r = PushManager::compareVersions(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
}

TEST_F(PushManagerTest, UnregisteredStateRegistersNothing) {
  services::PushClient::shared().setUnRegisterStatus(true);
  PushManager::startApp(2200112233, "key");
  drain();
  EXPECT_EQ(services::PushClient::shared().reRegisterChecks(), 1);
  auto& app = ui::Application::shared();
  EXPECT_EQ(app.remoteNotificationRegistrations(), 0);
  EXPECT_TRUE(app.userNotificationSettingsRequests().empty());
}

TEST_F(PushManagerTest, WhichPayloadsShowTheAlert) {
  struct Case {
    const char* name;
    nlohmann::json payload;
    std::optional<std::string> alert;  // describe() of the alert, or none
  };
  const std::vector<Case> cases = {
      {"no action", {{"aps", {{"alert", "有新消息"}}}}, std::nullopt},
      {"action and text", {{"action", "http://portal.example/news"}, {"aps", {{"alert", "有新消息"}}}},
       "Alert \"新的消息\" \"有新消息\" [0:\"取消\" 1:\"查看\"]"},
      {"action without aps", {{"action", "https://portal.example/news"}},
       "Alert \"新的消息\" \"\" [0:\"取消\" 1:\"查看\"]"},
      {"aps without text", {{"action", "https://portal.example/news"}, {"aps", {{"badge", 1}}}},
       "Alert \"新的消息\" \"\" [0:\"取消\" 1:\"查看\"]"},
      {"script action", {{"action", "javascript:alert(1)"}, {"aps", {{"alert", "x"}}}}, std::nullopt},
      {"file action", {{"action", "file:///etc/passwd"}}, std::nullopt},
      {"app scheme action", {{"action", "tel://10086"}}, std::nullopt},
      {"numeric action", {{"action", 5}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::AlertRegistry::shared().reset();
    services::PushClient::shared().reset();
    ui::Application::shared().deliverRemoteNotification(c.payload);
    // Every payload reaches the push client, shown or not.
    EXPECT_EQ(services::PushClient::shared().receivedNotifications().size(), 1u);
    auto alert = ui::AlertRegistry::shared().frontAlert();
    ASSERT_EQ(alert != nullptr, c.alert.has_value());
    if (alert) { EXPECT_EQ(alert->describe(), *c.alert); }
  }
}

TEST_F(PushManagerTest, ViewPushesThePageOnTheSelectedTabAndCancelDoesNot) {
  auto nav = tabShell();
  ui::Application::shared().deliverRemoteNotification({{"action", "http://portal.example/news?id=3"}});
  ASSERT_TRUE(ui::Driver::pressAlertButton("取消"));
  EXPECT_EQ(nav->viewControllers().size(), 1u);

  ui::Application::shared().deliverRemoteNotification({{"action", "http://portal.example/news?id=3"}});
  ASSERT_TRUE(ui::Driver::pressAlertButton("查看"));
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  auto page = std::dynamic_pointer_cast<shell::LevelOneViewController>(nav->topViewController());
  ASSERT_TRUE(page && page->request());
  EXPECT_EQ(page->request()->url, "http://portal.example/news?id=3");
}

TEST_F(PushManagerTest, ViewOpensNothingWithoutATabBar) {
  // The side-menu shell: no tab bar controller, a module's navigation controller as the
  // content, and a menu with navigation controllers of its own.
  auto container = ui::SideMenuContainer::sharedInstance();
  auto content = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
  auto menu = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
  container->setContentViewController(content);
  container->setLeftMenuViewController(menu);
  shellModel->tabs = nullptr;
  shellModel->root = container;

  ui::Application::shared().deliverRemoteNotification({{"action", "http://portal.example/news"}});
  ASSERT_TRUE(ui::Driver::pressAlertButton("查看"));
  EXPECT_TRUE(ui::AlertRegistry::shared().alerts().empty());
  // Nothing was pushed or presented anywhere.
  EXPECT_EQ(container->contentViewController(), content);
  for (const auto& nav : {content, menu}) {
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
  }
  EXPECT_EQ(container->presentedViewController(), nullptr);
}

TEST_F(PushManagerTest, LaunchOptionsClearTheBadge) {
  struct Case {
    const char* name;
    nlohmann::json options;
    long badge;
  };
  for (const auto& c : {Case{"no options", nlohmann::json::object(), 5}, Case{"null", nullptr, 5},
                        Case{"a notification", {{"remoteNotification", {{"action", "http://x/"}}}}, 0}}) {
    SCOPED_TRACE(c.name);
    ui::Application::shared().setApplicationIconBadgeNumber(5);
    foundation::PushHandling::current().handleLaunching(c.options);
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), c.badge);
  }
  EXPECT_EQ(services::PushClient::shared().launches().size(), 3u);
}

TEST_F(PushManagerTest, DeviceTokenGoesToThePushClient) {
  EXPECT_EQ(foundation::PushHandling::current().registerDevice(std::string("\x01\xab", 2)), "01ab");
  EXPECT_EQ(services::PushClient::shared().registeredTokens(), std::vector<std::string>{"01ab"});
}

}  // namespace
