/*
 * Tests the text dump of the visible window tree, the driver's back taps and the application
 * singleton. SetUp builds a key window with a two-tab root, each tab a navigation stack. The first
 * page holds a label, a titled button and a hidden view with a label inside. The dump tests look
 * for whole expected lines, because only the path on screen is expanded. The app tests check what
 * a delegate receives and what outgoing requests are recorded until reset.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TreeDump.h"
#include "platform/ui/Window.h"
#include "UiFixture.h"

namespace {

class DumpTest : public uitest::UiTest {
 protected:
  std::shared_ptr<ui::Window> window = ui::Window::create();
  std::shared_ptr<ui::TabBarController> tabs = std::make_shared<ui::TabBarController>();
  std::shared_ptr<ui::ViewController> home = std::make_shared<ui::ViewController>();
  // homeNav is made in SetUp, after the home view has been filled.
  std::shared_ptr<ui::NavigationController> homeNav;

  void SetUp() override {
    UiTest::SetUp();
    home->setTitle("首页");
    auto label = std::make_shared<ui::Label>(ui::Rect(10, 10, 100, 20));
    label->setText("欢迎");
    home->view()->addSubview(label);
    auto login = ui::Button::create(ui::Button::Type::Custom, ui::Rect(10, 40, 100, 44));
    login->setTitle("登录");
    home->view()->addSubview(login);
    auto hidden = std::make_shared<ui::View>(ui::Rect(0, 0, 5, 5));
    hidden->setHidden(true);
    hidden->addSubview(std::make_shared<ui::Label>());
    home->view()->addSubview(hidden);
    homeNav = std::make_shared<ui::NavigationController>(home);
    auto other = std::make_shared<ui::ViewController>();
    other->setTitle("会员");
    auto otherNav = std::make_shared<ui::NavigationController>(other);
    otherNav->tabBarItem()->setBadgeValue("2");
    tabs->setViewControllers({homeNav, otherNav});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
  }
};

TEST_F(DumpTest, ShowsTheShownPathWithTabsItemsAndViews) {
  auto back = ui::Button::create(ui::Button::Type::Custom, ui::Rect(0, 0, 44, 44));
  // The left items are a -12 spacer and a custom-view button. The dump shows them as space(-12)
  // and as the button's type and frame.
  home->navigationItem()->setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-12), ui::BarButtonItem::withCustomView(back)});
  home->navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withTitle("分享", ui::BarButtonItem::Style::Plain));
  std::string dump = ui::dumpTree(window);
  const char* expected[] = {
      "Window (0,0,320,568) key visible\n",
      "  TabBarController selected=0\n",
      "    [0]* tab \"首页\"\n",
      "    [1] tab \"会员\" badge=\"2\"\n",
      "      NavigationController stack=1\n",
      "          navigationItem title=\"首页\" left=[space(-12), [Button (0,0,44,44)]] right=[\"分享\"]\n",
      "          ViewController \"首页\"\n",
      "              Label (10,10,100,20) \"欢迎\"\n",
      "              Button (10,40,100,44) \"登录\"\n",
      "              View (0,0,5,5) hidden\n",
  };
  // Each line must match exactly, indentation included. On failure the whole dump is printed.
  for (const char* line : expected) EXPECT_NE(dump.find(line), std::string::npos) << line << "\n---\n" << dump;
  // The other tab's page is a heading only; its contents are not on screen.
  EXPECT_EQ(dump.find("ViewController \"会员\""), std::string::npos) << dump;
  // Subviews of a hidden view and the button's own title label are not listed.
  EXPECT_EQ(dump.find("Label (0,0,0,0)"), std::string::npos) << dump;
  // No alert is showing, so there is no Alerts section.
  EXPECT_EQ(dump.find("Alerts"), std::string::npos);
}

TEST_F(DumpTest, ListsAlertsAndPushedPages) {
  auto page = std::make_shared<ui::ViewController>();
  page->setTitle("详情");
  homeNav->pushViewController(page, true);
  ui::AlertView::create("提示", "网络出错，请重试!", "确定", {})->show();
  std::string dump = ui::dumpTree(window);
  // With two pages on the stack, entries are indexed, the top one is marked, and the pushed page's
  // item shows a back entry.
  EXPECT_NE(dump.find("[0] ViewController \"首页\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("[1] top"), std::string::npos) << dump;
  EXPECT_NE(dump.find("navigationItem title=\"详情\" back"), std::string::npos) << dump;
  // The Alerts section lists the title, the message and each button with its index.
  EXPECT_NE(dump.find("Alerts\n  Alert \"提示\" \"网络出错，请重试!\" [0:\"确定\"]"), std::string::npos) << dump;
}

// Two dumps of an unchanged tree must be identical.
TEST_F(DumpTest, DumpIsStable) { EXPECT_EQ(ui::dumpTree(window), ui::dumpTree(window)); }

TEST_F(DumpTest, TapBackUsesThePageOwnBackItemElseTheBarBackButton) {
  auto page = std::make_shared<ui::ViewController>();
  homeNav->pushViewController(page, false);
  // The page has no left items of its own, so the bar's back button pops it.
  EXPECT_TRUE(ui::Driver::tapBack(*homeNav));
  EXPECT_EQ(homeNav->topViewController(), home);
  EXPECT_FALSE(ui::Driver::tapBack(*homeNav));  // nothing under the root

  auto second = std::make_shared<ui::ViewController>();
  homeNav->pushViewController(second, false);
  int pressed = 0;
  auto button = ui::Button::create(ui::Button::Type::Custom, ui::Rect(0, 0, 44, 44));
  button->addTarget(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++pressed; });
  second->navigationItem()->setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-12), ui::BarButtonItem::withCustomView(button)});
  // tapBack passes over the spacer and taps the custom button, which does not pop.
  EXPECT_TRUE(ui::Driver::tapBack(*homeNav));
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(homeNav->topViewController(), second);  // the page's own item decides what back does
}

TEST_F(DumpTest, LeftItemSetterCanBeReplacedApplicationWide) {
  // The setter is application-wide. It puts a -12 spacer first and leaves out a null button, so
  // passing null clears the left items.
  ui::NavigationItem::setLeftBarButtonItemSetter([](ui::NavigationItem& item, const std::shared_ptr<ui::BarButtonItem>& b) {
    ui::NavigationItem::Items items{ui::BarButtonItem::fixedSpace(-12)};
    if (b) items.push_back(b);
    item.setLeftBarButtonItems(items);
  });
  ui::NavigationItem item;
  item.setLeftBarButtonItem(ui::BarButtonItem::withTitle("x", ui::BarButtonItem::Style::Plain));
  // The default is restored at once. Items already set keep both entries.
  ui::NavigationItem::setLeftBarButtonItemSetter({});
  ASSERT_EQ(item.leftBarButtonItems().size(), 2u);
  EXPECT_EQ(item.leftBarButtonItems()[0]->width(), -12);
  item.setLeftBarButtonItem(nullptr);
  EXPECT_TRUE(item.leftBarButtonItems().empty());
}

// ---- application -----------------------------------------------------------------------------

class AppTest : public uitest::UiTest {};

TEST_F(AppTest, DelegateReceivesWhatTheSystemHandsOver) {
  struct Delegate : ui::ApplicationDelegate {
    std::vector<std::string> got;
    bool didFinishLaunchingWithOptions(ui::Application&, const nlohmann::json& o) override {
      got.push_back("launch " + o.dump());
      return true;
    }
    bool openURL(ui::Application&, const std::string& url, const std::string& source, const nlohmann::json&) override {
      got.push_back("url " + url + " from " + source);
      return url.rfind("wx", 0) == 0;
    }
    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const std::string& t) override {
      got.push_back("token " + std::to_string(t.size()));
    }
    void didReceiveRemoteNotification(ui::Application&, const nlohmann::json& info) override {
      got.push_back("push " + info.value("url", ""));
    }
  };
  auto& app = ui::Application::shared();
  // With no delegate, launch reports false.
  EXPECT_FALSE(app.launch());  // no delegate yet
  auto delegate = std::make_shared<Delegate>();
  app.setDelegate(delegate);
  EXPECT_TRUE(app.launch({{"k", 1}}));
  // The delegate's answer is returned, and this one accepts only URLs starting with "wx". A call
  // without a source passes an empty string.
  EXPECT_TRUE(app.openURLFromSystem("wxabc://pay/?ret=0", "com.tencent.xin"));
  EXPECT_FALSE(app.openURLFromSystem("other://x"));
  // Only the token's length of 32 is recorded.
  app.deliverDeviceToken(std::string(32, '\x01'));
  app.deliverRemoteNotification({{"url", "http://a/b"}});
  EXPECT_EQ(delegate->got, (std::vector<std::string>{"launch {\"k\":1}", "url wxabc://pay/?ret=0 from com.tencent.xin",
                                                     "url other://x from ", "token 32", "push http://a/b"}));
}

TEST_F(AppTest, RecordsWhatTheAppAsksOfTheSystemAndResets) {
  auto& app = ui::Application::shared();
  // With no rule set, the tel URL opens and the mqq URL is refused. Both attempts are recorded.
  EXPECT_TRUE(app.openURL("tel://4008001234"));
  EXPECT_FALSE(app.openURL("mqq://im/chat"));
  app.setCanOpenURL([](const std::string& url) { return url.rfind("mqq", 0) == 0; });
  // The installed predicate makes mqq URLs openable.
  EXPECT_TRUE(app.canOpenURL("mqq://"));
  app.registerForRemoteNotifications();
  app.setApplicationIconBadgeNumber(3);
  app.setStatusBarHidden(true);
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"tel://4008001234", "mqq://im/chat"}));
  EXPECT_EQ(app.remoteNotificationRegistrations(), 1);
  // reset clears the recorded URLs, the badge number, the status bar flag and the canOpenURL rule.
  app.reset();
  EXPECT_TRUE(app.openedURLs().empty());
  EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
  EXPECT_FALSE(app.isStatusBarHidden());
  EXPECT_FALSE(app.canOpenURL("mqq://"));
}

}  // namespace
