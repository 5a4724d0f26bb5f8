/*
 * Drives the environment settings screen inside a real window and navigation stack. It checks that
 * the table marks only the row whose root equals the configured host, and that confirming the
 * alert writes the chosen root and id into the shared config and the user-defaults cache and
 * records exit status 0. It also checks that cancelling or leaving the id empty behaves as each
 * test states. The fixture swaps the screen's exit handler for one that records statuses, and it
 * clears the cache key on teardown so a confirmation cannot leak into the next test. Every test
 * calls open() first, because marks(), tap(), typeId() and done() all act on the screen it stores.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/BuildSettings.h"
#include "foundation/Config.h"
#include "member/UserScreens.h"
#include "member/login/UserLoginViewController.h"
#include "member/settings/TestSettingTableViewController.h"
#include "platform/base/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/SceneRegistry.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "shell/conveniences/ShellTestFixture.h"

namespace {

using member::TestSettingTableViewController;
using Accessory = ui::TableViewCell::AccessoryType;

class EnvironmentScreenTest : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    roots = foundation::BuildSettings::environmentRoots();
    // Every test indexes rows 0 to 2 against roots, so a build with another number of roots stops
    // here instead of indexing out of range.
    ASSERT_EQ(roots.size(), 3u);
    // Records the status instead of ending the process; tests assert {0} after confirming and an
    // empty list after cancelling.
    TestSettingTableViewController::setExitHandler([this](int status) { exits.push_back(status); });
  }
  void TearDown() override {
    TestSettingTableViewController::resetExitHandler();
    // Confirming writes this key; removing it lets CancelChangesNothing expect a null cache.
    base::UserDefaults::standard().removeObject("configCacheKey");
    ShellTest::TearDown();
  }

  // Host and appid are set before the screen is made, so the screen starts from them. It is pushed
  // without animation onto a fresh stack whose root is a blank controller. Its view is then loaded
  // and the table reloaded so cells exist for marks().
  std::shared_ptr<TestSettingTableViewController> open(const std::string& root, const std::string& appid) {
    auto& config = foundation::Config::sharedConfig();
    config.setHostURL(root);
    config.setAppid(appid);
    nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    screen = std::dynamic_pointer_cast<TestSettingTableViewController>(member::makeEnvironmentSettingsScreen());
    window = ui::Window::create();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    nav->pushViewController(screen, false);
    screen->view();
    screen->tableView()->reloadData();
    return screen;
  }

  // Reads the three environment rows of section 0 in order; {None, Checkmark, None} means roots[1]
  // is chosen.
  std::vector<Accessory> marks() {
    std::vector<Accessory> out;
    for (int row = 0; row < 3; ++row)
      out.push_back(screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0))->accessoryType());
    return out;
  }
  // The driver returns false when the row cannot be selected, and the ASSERT then ends this helper
  // with a fatal failure.
  void tap(int row, int section = 0) {
    ASSERT_TRUE(ui::Driver::selectRow(*screen->tableView(), ui::IndexPath::forRow(row, section)));
  }
  // Clears the field first so typed text replaces the id set by open(); an empty string leaves the
  // field empty, which AnEmptyIdKeepsTheCurrentOne relies on.
  void typeId(const std::string& text) {
    screen->textField()->setText("");
    if (!text.empty()) {
      ASSERT_TRUE(ui::Driver::type(*screen->textField(), text));
    }
  }
  // Taps the one right bar button (完成) and checks the alert it raises: 确定 at index 0, 取消 at index
  // 1. Tests then press one of them.
  void done() {
    auto item = screen->navigationItem()->rightBarButtonItems();
    ASSERT_EQ(item.size(), 1u);
    EXPECT_EQ(item.front()->title(), "完成");
    ASSERT_TRUE(ui::Driver::tapBarButtonItem(*item.front()));
    auto alert = ui::AlertRegistry::shared().frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->describe(),
              "Alert \"配置完成\" \"点击确定后退出应用，请重新启动本应用，使新的配置生效\" [0:\"确定\" 1:\"取消\"]");
  }
  // Null when nothing was cached, as after a cancel.
  nlohmann::json cached() { return base::UserDefaults::standard().objectForKey("configCacheKey"); }

  std::vector<std::string> roots;
  std::vector<int> exits;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<TestSettingTableViewController> screen;
  std::shared_ptr<ui::Window> window;
};

// With roots[2] configured only row 2 is checked; valueToURL and URLToValue map rows to roots and
// back, giving nullopt for row 3 or an unlisted root.
TEST_F(EnvironmentScreenTest, ShowsTheCurrentRootAndId) {
  open(roots[2], "1001");
  EXPECT_EQ(screen->title(), "配置");
  EXPECT_EQ(marks(), (std::vector<Accessory>{Accessory::None, Accessory::None, Accessory::Checkmark}));
  EXPECT_EQ(screen->textField()->text(), "1001");
  EXPECT_EQ(screen->textField()->placeholder(), "请输入门户ID");
  EXPECT_EQ(screen->textField()->keyboardType(), ui::KeyboardType::NumberPad);
  auto table = screen->tableView();
  EXPECT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(screen->titleForHeaderInSection(*table, 0), "网络环境");
  EXPECT_EQ(screen->titleForHeaderInSection(*table, 1), "AppId");
  EXPECT_EQ(screen->valueToURL(1), roots[1]);
  EXPECT_EQ(screen->valueToURL(3), std::nullopt);
  // URLToValue answers the row as text, so roots[1] gives "1".
  EXPECT_EQ(screen->URLToValue(roots[1]), "1");
  EXPECT_EQ(screen->URLToValue("http://elsewhere/"), std::nullopt);
  // The rows stand for the production backend and the test servers on 8900 and 2000.
  EXPECT_NE(roots[1].find(":8900/"), std::string::npos);
  EXPECT_NE(roots[2].find(":2000/"), std::string::npos);
}

// Tapping row 1 moves the mark from row 0 and typing 2002 replaces 1001. Nothing exits until 确定 is
// pressed; after that, config and cache both hold roots[1] and 2002.
TEST_F(EnvironmentScreenTest, MovingTheCheckmarkAndConfirmingCachesRootAndIdAndExitsWithZero) {
  open(roots[0], "1001");
  EXPECT_EQ(marks(), (std::vector<Accessory>{Accessory::Checkmark, Accessory::None, Accessory::None}));
  tap(1);
  EXPECT_EQ(marks(), (std::vector<Accessory>{Accessory::None, Accessory::Checkmark, Accessory::None}));
  typeId("2002");
  done();
  EXPECT_TRUE(exits.empty());
  ASSERT_TRUE(ui::Driver::pressAlertButton("确定"));
  EXPECT_EQ(exits, std::vector<int>{0});
  EXPECT_EQ(foundation::Config::sharedConfig().hostURL(), roots[1]);
  EXPECT_EQ(foundation::Config::sharedConfig().appid(), "2002");
  // The cache holds exactly two keys, appid and host.
  EXPECT_EQ(cached(), nlohmann::json({{"appid", "2002"}, {"host", roots[1]}}));
  // A later start takes the cached pair.
  foundation::Config::reloadShared();
  EXPECT_EQ(foundation::Config::sharedConfig().hostURL(), roots[1]);
  EXPECT_EQ(foundation::Config::sharedConfig().appid(), "2002");
}

// The table is drawn again whenever it shows; each drawing keeps the one checked row.
TEST_F(EnvironmentScreenTest, OneRowStaysCheckedThroughTapsAndRedrawing) {
  open(roots[0], "1001");
  // A reload before any tap checks that redrawing alone adds no second mark.
  screen->tableView()->reloadData();
  tap(1);
  tap(2);
  EXPECT_EQ(marks(), (std::vector<Accessory>{Accessory::None, Accessory::None, Accessory::Checkmark}));
  screen->tableView()->reloadData();
  EXPECT_EQ(marks(), (std::vector<Accessory>{Accessory::None, Accessory::None, Accessory::Checkmark}));
  tap(1);
  screen->tableView()->reloadData();
  EXPECT_EQ(marks(), (std::vector<Accessory>{Accessory::None, Accessory::Checkmark, Accessory::None}));
  done();
  ASSERT_TRUE(ui::Driver::pressAlertButton("确定"));
  EXPECT_EQ(foundation::Config::sharedConfig().hostURL(), roots[1]);
}

// A host matching no root leaves every row unmarked, yet confirming without a tap caches roots[0]
// and keeps id 1001.
TEST_F(EnvironmentScreenTest, AnUnknownRootWithoutATapAppliesProduction) {
  open("http://127.0.0.1:9999/", "1001");
  EXPECT_EQ(marks(), (std::vector<Accessory>{Accessory::None, Accessory::None, Accessory::None}));
  done();
  ASSERT_TRUE(ui::Driver::pressAlertButton("确定"));
  EXPECT_EQ(exits, std::vector<int>{0});
  EXPECT_EQ(cached(), nlohmann::json({{"appid", "1001"}, {"host", roots[0]}}));
}

// Even after a row tap and a new id, 取消 records no exit, leaves config and cache unchanged and
// keeps the screen on top of the stack.
TEST_F(EnvironmentScreenTest, CancelChangesNothing) {
  open(roots[0], "1001");
  tap(2);
  typeId("3003");
  done();
  ASSERT_TRUE(ui::Driver::pressAlertButton("取消"));
  EXPECT_TRUE(exits.empty());
  EXPECT_EQ(foundation::Config::sharedConfig().hostURL(), roots[0]);
  EXPECT_EQ(foundation::Config::sharedConfig().appid(), "1001");
  EXPECT_TRUE(cached().is_null());
  EXPECT_EQ(nav->topViewController(), screen);
}

// The cleared field keeps appid 1001, while the tapped row 2 still changes the host to roots[2].
TEST_F(EnvironmentScreenTest, AnEmptyIdKeepsTheCurrentOne) {
  open(roots[0], "1001");
  tap(2);
  typeId("");
  done();
  ASSERT_TRUE(ui::Driver::pressAlertButton("确定"));
  EXPECT_EQ(exits, std::vector<int>{0});
  EXPECT_EQ(cached(), nlohmann::json({{"appid", "1001"}, {"host", roots[2]}}));
}

// Section 1 holds the id field; selecting its row neither moves the mark from row 1 nor gains a
// mark itself, and the cached host stays roots[1].
TEST_F(EnvironmentScreenTest, ATapOnTheIdRowIsNoEnvironment) {
  open(roots[1], "1001");
  tap(0, 1);
  EXPECT_EQ(marks(), (std::vector<Accessory>{Accessory::None, Accessory::Checkmark, Accessory::None}));
  EXPECT_NE(screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 1))->accessoryType(),
            Accessory::Checkmark);
  done();
  ASSERT_TRUE(ui::Driver::pressAlertButton("确定"));
  EXPECT_EQ(cached()["host"], roots[1]);
}

TEST_F(EnvironmentScreenTest, TheLoginScreensTestSettingButtonOpensIt) {
  ui::SceneRegistry::shared().reset();
  member::registerUserScreens();
  auto login = member::UserLoginViewController::init();
  ASSERT_TRUE(login);
  auto navigation = std::make_shared<ui::NavigationController>(login);
  window = ui::Window::create();
  window->setRootViewController(navigation);
  window->makeKeyAndVisible();
  login->view();
  const std::string version = base::Bundle::main().shortVersionString();
  // The button is found by its title, the bundle's short version string; before testSetting() no
  // such button exists.
  EXPECT_FALSE(ui::Driver::findButton(*login->view(), version)) << "only testSetting adds the button";
  login->testSetting();
  auto button = ui::Driver::findButton(*login->view(), version);
  ASSERT_TRUE(button);
  EXPECT_EQ(button->frame(), (ui::Rect{10, 436, 300, 44}));
  ASSERT_TRUE(ui::Driver::tap(button));
  // The tap pushes a controller whose kind names the settings screen.
  EXPECT_EQ(navigation->topViewController()->kind(), "TestSettingTableViewController");
  ui::SceneRegistry::shared().reset();
}

}  // namespace
