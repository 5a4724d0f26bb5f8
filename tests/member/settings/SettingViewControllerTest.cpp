/*
 * Tests the settings screen: what each row opens, the web-page addresses, icons and arrows per
 * template, the log-out footer and its three outcomes, and clearing the caches. SettingTest
 * rebuilds the scene registry for each test and registers PasswordScreenDouble under the password
 * screen's name when the settings screens register nothing under it. open() shows a window whose
 * root is the navigation controller and pushes the settings screen from the screen registry, and
 * its log-out block stores each response in logouts. ClearCacheTest fills cookies, the object
 * cache, both image caches, the login, a defaults key and a stored login, so tests can check what
 * clearing removes and what it keeps.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Config.h"
#include "foundation/UserController.h"
#include "foundation/UserStore.h"
#include "foundation/models/ResponseModel.h"
#include "foundation/models/UserModel.h"
#include "member/settings/SettingScreens.h"
#include "member/settings/SettingViewController.h"
#include "platform/base/Bundle.h"
#include "platform/base/Directories.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/CookieStorage.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/ObjectCache.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageLoading.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneRegistry.h"
#include "platform/ui/Window.h"
#include "shell/controls/ControlsTestFixture.h"
#include "support/TestHttpServer.h"
#include "shell/web/LevelOneViewController.h"

namespace {

namespace fs = std::filesystem;
using member::SettingViewController;

// Stands in for the password-change screen until the member screens provide it.
class PasswordScreenDouble : public ui::ViewController {
 public:
  // Reports the password screen's kind, which the row test compares against top->kind().
  std::string kind() const override { return "ModifyUserPasswordViewController"; }
};

class SettingTest : public controlstest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // Reset first, so each test sees only the scenes registered here.
    ui::SceneRegistry::shared().reset();
    member::setting_screens::registerScreens();
    if (!ui::SceneRegistry::shared().hasScene("User", "ModifyUserPasswordViewController"))
      ui::SceneRegistry::shared().registerScene("User", "ModifyUserPasswordViewController",
                                                [] { return std::make_shared<PasswordScreenDouble>(); });
    // The appid appears in every web-page address the rows build.
    foundation::Config::sharedConfig().setAppid("1001");
  }
  // Clears the shared login, cookies, image cache and scenes, so no test sees what an earlier one
  // left behind.
  void TearDown() override {
    foundation::UserController::sharedUserController().setUserModel(nullptr);
    net::CookieStorage::shared().clear();
    ui::ImageLoading::imageViewCache().clear();
    ui::SceneRegistry::shared().reset();
    ControlsTest::TearDown();
  }

  // Any user model counts as logged in, even one with an empty session, as the refused-logout test
  // shows.
  static void logIn(const std::string& session) {
    auto model = std::make_shared<foundation::UserModel>();
    model->setSessionId(session);
    foundation::UserController::sharedUserController().setUserModel(model);
  }

  // The settings screen as the bridge opens it: pushed over a page, with a log-out block.
  std::shared_ptr<SettingViewController> open() {
    rootPage();
    window = ui::Window::create();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    auto screen = std::dynamic_pointer_cast<SettingViewController>(shell::ScreenRegistry::shared().settingScreen(
        [this](const std::shared_ptr<foundation::ResponseModel>& response) { logouts.push_back(response); }));
    EXPECT_TRUE(screen);
    navigation->pushViewController(screen, false);
    // Touches the view so the table exists before reloadData builds the cells.
    screen->view();
    screen->tableView()->reloadData();
    return screen;
  }

  // Rows are selected through the driver in section 0, as a user's tap would select them.
  bool tapRow(SettingViewController& screen, int row) {
    return ui::Driver::selectRow(*screen.tableView(), ui::IndexPath::forRow(row, 0));
  }

  // Only visible overlays are returned, so "empty" means nothing is showing.
  std::vector<std::shared_ptr<ui::ProgressHUD>> huds(SettingViewController& screen) {
    std::vector<std::shared_ptr<ui::ProgressHUD>> visible;
    for (auto& hud : ui::ProgressHUD::hudsForView(*screen.view()))
      if (hud->isVisible()) visible.push_back(hud);
    return visible;
  }

  std::vector<std::shared_ptr<foundation::ResponseModel>> logouts;
  std::shared_ptr<ui::Window> window;
};

// Row 0 pushes the password screen, row 1 asks with an alert, row 2 leaves the screen unchanged,
// and rows 3 to 5 open web pages whose module is about, feedback or unioninfo.
TEST_F(SettingTest, RowsOpenTheirScreensAndRowTwoDoesNothing) {
  struct Case {
    int row;
    std::string pushed;   // kind of the controller on top afterwards ("" = unchanged)
    std::string module;   // the page's module for rows 3 to 5
    bool alert;
  };
  const std::vector<Case> cases = {
      {0, "ModifyUserPasswordViewController", "", false},
      {1, "", "", true},
      {2, "", "", false},
      {3, "LevelOneViewController", "about", false},
      {4, "LevelOneViewController", "feedback", false},
      {5, "LevelOneViewController", "unioninfo", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    // Cleared for each case, so frontAlert reflects only this row's tap.
    ui::AlertRegistry::shared().reset();
    auto screen = open();
    ASSERT_TRUE(tapRow(*screen, c.row));
    drain();
    auto top = navigation->topViewController();
    if (c.pushed.empty()) {
      EXPECT_EQ(top, screen);
    } else {
      ASSERT_NE(top, screen);
      EXPECT_EQ(top->kind(), c.pushed);
    }
    if (!c.module.empty()) {
      auto page = std::dynamic_pointer_cast<shell::LevelOneViewController>(top);
      ASSERT_TRUE(page && page->request());
      EXPECT_EQ(page->request()->url,
                root + "/index.php?m=" + c.module + "&c=index&a=index&appid=1001");
    }
    auto alert = ui::AlertRegistry::shared().frontAlert();
    EXPECT_EQ(alert != nullptr, c.alert);
    if (alert) { EXPECT_EQ(alert->describe(), "Alert \"缓存\" \"是否清除缓存\" [0:\"否\" 1:\"是\"]"); }
  }
}

TEST_F(SettingTest, AboutPageAddressKeepsTheRootAsConfigured) {
  auto screen = open();
  const auto& about = screen->dataAry().at(0);
  foundation::Config::sharedConfig().setAppid("77");
  foundation::Config::sharedConfig().setHostURL("http://portal.example/");
  EXPECT_EQ(screen->requestWithURL(about), "http://portal.example//index.php?m=about&c=index&a=index&appid=77");
  foundation::Config::sharedConfig().setHostURL("http://portal.example");
  EXPECT_EQ(screen->requestWithURL(about), "http://portal.example/index.php?m=about&c=index&a=index&appid=77");
}

// Only templates 2 and 3 put icons and arrows on the rows; rows 2 and 5 get neither, and row 5's
// icon key holds a value that is not a URL.
TEST_F(SettingTest, IconsAndArrowsOnlyInTemplatesTwoAndThree) {
  nlohmann::json res = {{"ic_modify", iconURL("modify")},   {"ic_clear", iconURL("clear")},
                        {"ic_about", iconURL("about")},     {"ic_feedback", iconURL("feedback")},
                        {"ic_check_update", "not a url"},   {"ic_certified ", iconURL("certified")},
                        {"right_arrow", iconURL("arrow")}};
  // Row 5 takes ic_check_update, which does not parse: no icon there.
  const std::vector<bool> iconRows = {true, true, false, true, true, false};
  const std::vector<bool> arrowRows = {true, true, false, true, true, false};
  for (int templateNumber : {1, 2, 3, 4, 5, 6, 7}) {
    SCOPED_TRACE("template " + std::to_string(templateNumber));
    describe({{"template", templateNumber}, {"res", res}});
    auto screen = open();
    // Waits until no image request is pending, so the presence of an icon reflects the finished
    // loads.
    ASSERT_TRUE(runUntil([] { return ui::ImageLoading::pendingRequestCount() == 0; }));
    drain();
    const bool decorated = templateNumber == 2 || templateNumber == 3;
    for (int row = 0; row < SettingViewController::kRowCount; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      auto cell = screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
      ASSERT_TRUE(cell);
      EXPECT_EQ(cell->imageView()->image() != nullptr, decorated && iconRows[row]);
      auto arrow = std::dynamic_pointer_cast<ui::ImageView>(cell->accessoryView());
      EXPECT_EQ(arrow != nullptr, decorated && arrowRows[row]);
      if (arrow) { EXPECT_TRUE(arrow->image()); }
    }
  }
  // Beyond the table's rows, row 6 maps to icon index 5 and row 7 to no icon, while both still get
  // an arrow.
  EXPECT_EQ(SettingViewController::iconIndexForRow(6), 5);
  EXPECT_TRUE(SettingViewController::arrowForRow(6));
  EXPECT_EQ(SettingViewController::iconIndexForRow(7), -1);
  EXPECT_TRUE(SettingViewController::arrowForRow(7));
}

// A guest gets the log-out button too, but hidden, in a footer 100 high; the version label shows
// the bundle's short version.
TEST_F(SettingTest, FooterButtonOnlyWhenLoggedInAndVersionLabelAsTheBundleHasIt) {
  auto guest = open();
  ASSERT_TRUE(guest->logoutButtonControl());
  EXPECT_TRUE(guest->logoutButtonControl()->isHidden());
  EXPECT_EQ(guest->tableView()->tableFooterView()->frame().size.height, 100);
  EXPECT_EQ(guest->versionLabel()->text(), base::Bundle::main().shortVersionString());
  EXPECT_FALSE(guest->versionLabel()->text().empty());

  logIn("S1");
  auto member = open();
  EXPECT_FALSE(member->logoutButtonControl()->isHidden());
  EXPECT_EQ(member->logoutButtonControl()->titleForState(ui::ControlStateNormal), "退出登录");
}

// A successful log-out hides the button, hands the success response to the block and ends the
// login.
TEST_F(SettingTest, SuccessfulLogoutHidesTheButtonAndCallsTheBlock) {
  logIn("S-demo");
  auto screen = open();
  auto button = screen->logoutButtonControl();
  ASSERT_TRUE(ui::Driver::tap(button));
  ASSERT_TRUE(runUntil([&] { return !logouts.empty(); }));
  EXPECT_TRUE(button->isHidden());
  ASSERT_TRUE(logouts.front());
  EXPECT_TRUE(logouts.front()->isSuccess());
  EXPECT_FALSE(foundation::UserController::isLogin());
}

// The refusal's message appears in an overlay, and the button, the block and the login are all
// left as they were.
TEST_F(SettingTest, RefusedLogoutShowsTheMessageAndKeepsTheButton) {
  // The demo backend refuses a log-out without a session id.
  logIn("");
  auto screen = open();
  auto button = screen->logoutButtonControl();
  ASSERT_TRUE(ui::Driver::tap(button));
  ASSERT_TRUE(runUntil([&] {
    for (auto& hud : huds(*screen))
      if (hud->text() == "缺少session_id") return true;
    return false;
  }));
  EXPECT_FALSE(button->isHidden());
  EXPECT_TRUE(logouts.empty());
  EXPECT_TRUE(foundation::UserController::isLogin());
}

TEST_F(SettingTest, FailedLogoutRequestOnlyDismissesTheOverlay) {
  logIn("S-demo");
  auto screen = open();
  // Nobody listens on this root: the request fails in transport.
  foundation::Config::sharedConfig().setHostURL("http://127.0.0.1:" +
                                                std::to_string(testsupport::TestHttpServer::unusedPort()) + "/");
  // The shared HTTP manager is reset after the host change, so the log-out request goes to the new
  // root.
  foundation::AppHTTPManager::resetSharedManager();
  auto button = screen->logoutButtonControl();
  ASSERT_TRUE(ui::Driver::tap(button));
  // The overlay is already up right after the tap, because the request is still out.
  EXPECT_FALSE(huds(*screen).empty()) << "the overlay shows while the request is out";
  ASSERT_TRUE(runUntil([&] { return huds(*screen).empty(); }));
  EXPECT_FALSE(button->isHidden());
  EXPECT_TRUE(logouts.empty());
  EXPECT_TRUE(foundation::UserController::isLogin());
}

// Each entry seeded below is either a cache that clearing must empty or state that it must keep.
class ClearCacheTest : public SettingTest {
 protected:
  void SetUp() override {
    SettingTest::SetUp();
    auto& jar = net::CookieStorage::shared();
    // Three cookies on two hosts, one of them on a sub-path; clearing has to remove all of them.
    jar.setCookieFromHeader(root, "visit=1; Path=/");
    jar.setCookieFromHeader(root + "shop/", "cart=2; Path=/shop");
    jar.setCookieFromHeader("http://other.example/", "ad=3");
    ASSERT_EQ(jar.cookies().size(), 3u);

    auto& cache = store::ObjectCache::shared();
    cache.setObject("http://img.example/a.png", "image-a");
    cache.setObject("http://img.example/b.png", "image-b");
    // The disk file of one entry, checked later to show that the disk copy goes too.
    entryFile = cache.diskPathForKey("http://img.example/a.png");
    ASSERT_TRUE(fs::exists(entryFile));

    ui::ImageLoading::imageViewCache().setImage("http://img.example/v.png", ui::Image::solid(ui::Color::whiteColor(), {2, 2}));
    ui::ImageLoading::buttonCache().setImage("http://img.example/b.png", ui::Image::solid(ui::Color::whiteColor(), {2, 2}));

    logIn("S1");
    base::UserDefaults::standard().setObject("configCacheKey", {{"appid", "1001"}});
    db = store::KeyValueStore::open(*base::Directories::documents() / "userdata.sqlite");
    ASSERT_TRUE(db);
    connection = db->newConnection();
    ASSERT_TRUE(foundation::UserStore::rememberLogin(*connection, "13800000000", "demo123"));
  }

  // The login, the defaults key and the stored login are not caches, so they survive either
  // answer.
  void expectKeptWhatIsNotACache() {
    EXPECT_TRUE(foundation::UserController::isLogin());
    EXPECT_EQ(base::UserDefaults::standard().objectForKey("configCacheKey"), nlohmann::json({{"appid", "1001"}}));
    auto login = foundation::UserStore::remembered(*connection);
    EXPECT_EQ(login.userName, "13800000000");
    EXPECT_EQ(login.passWorld, "demo123");
  }

  fs::path entryFile;
  std::shared_ptr<store::KeyValueStore> db;
  std::shared_ptr<store::KeyValueConnection> connection;
};

// Answering "否" leaves every cache and the disk file as they were and shows no overlay.
TEST_F(ClearCacheTest, NoLeavesEveryCacheAsItWas) {
  auto screen = open();
  ASSERT_TRUE(tapRow(*screen, 1));
  ASSERT_TRUE(ui::Driver::pressAlertButton("否"));
  drain();
  EXPECT_EQ(net::CookieStorage::shared().cookies().size(), 3u);
  EXPECT_TRUE(fs::exists(entryFile));
  EXPECT_EQ(store::ObjectCache::shared().objectForKey("http://img.example/b.png"), "image-b");
  EXPECT_EQ(ui::ImageLoading::imageViewCache().count(), 1u);
  EXPECT_EQ(ui::ImageLoading::buttonCache().count(), 1u);
  EXPECT_TRUE(huds(*screen).empty());
  expectKeptWhatIsNotACache();
}

// Clearing happens on the button press itself, since it is checked without draining; the done
// overlay is up 0.5 s later and gone 1.0 s after that.
TEST_F(ClearCacheTest, YesEmptiesEveryCacheKeepsTheRestAndSaysSoForOneAndAHalfSeconds) {
  auto screen = open();
  ASSERT_TRUE(tapRow(*screen, 1));
  ASSERT_TRUE(ui::Driver::pressAlertButton("是"));
  EXPECT_TRUE(net::CookieStorage::shared().cookies().empty());
  EXPECT_FALSE(fs::exists(entryFile));
  EXPECT_FALSE(store::ObjectCache::shared().memoryContainsObjectForKey("http://img.example/b.png"));
  // Empty both in memory and on disk: the lookup cannot reload the entry from its file.
  EXPECT_FALSE(store::ObjectCache::shared().objectForKey("http://img.example/b.png"));
  EXPECT_EQ(ui::ImageLoading::imageViewCache().count(), 0u);
  EXPECT_EQ(ui::ImageLoading::buttonCache().count(), 0u);
  expectKeptWhatIsNotACache();

  advance(0.5);
  auto shown = huds(*screen);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown.front()->text(), "清理完成");
  advance(1.0);
  EXPECT_TRUE(huds(*screen).empty());
}

// A directory with contents at an entry's path has to go as well, while a file in the cache
// directory that no key names stays.
TEST_F(ClearCacheTest, AnEntryTheFileSystemCannotRemoveSinglyStillLeavesAnEmptyCache) {
  // A folder where an entry file belongs cannot go by a plain file removal; the cache must
  // not end up with part of its entries.
  auto& cache = store::ObjectCache::shared();
  const fs::path stuck = cache.diskPathForKey("http://img.example/stuck.png");
  fs::create_directories(stuck / "inner");
  std::ofstream(stuck / "inner" / "f") << "x";
  // Not a key's path, so clearing the entries leaves it in place.
  const fs::path keep = cache.diskDirectory() / "README";
  std::ofstream(keep) << "not an entry";

  auto screen = open();
  ASSERT_TRUE(tapRow(*screen, 1));
  ASSERT_TRUE(ui::Driver::pressAlertButton("是"));
  EXPECT_FALSE(fs::exists(stuck));
  EXPECT_FALSE(fs::exists(entryFile));
  EXPECT_TRUE(fs::exists(keep));
  advance(0.5);
  ASSERT_EQ(huds(*screen).size(), 1u);
  EXPECT_EQ(huds(*screen).front()->text(), "清理完成");
}

}  // namespace
