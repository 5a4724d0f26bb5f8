/*
 * Drives the side menu of the demo shell: its header and login button, rows built from the app
 * info model's modules, and what tapping a row does in the side menu container. Most tests launch
 * the demo through SideMenuTest::launchMenu, then read rows through modules(), which always
 * returns the model's current list, and tap them with select. Other tests cover the dial row's
 * alert and the URL it opens, login from the header, and how icons load. For icons, the tests
 * check that a late download only reaches the row it was fetched for, that a pending download
 * keeps no cell alive, and that large icons are decoded off the main thread, each one only once.
 */
#include <gtest/gtest.h>

#include <optional>

#include "demo/src/DemoBackend.h"
#include "foundation/models/AppInfoModel.h"
#include "foundation/models/ModulesInfoModel.h"
#include "platform/base/NotificationCenter.h"
#include "platform/store/ObjectCache.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Image.h"
#include "platform/ui/SideMenuContainer.h"
#include "shell/more/OverflowTestFixture.h"
#include "shell/conveniences/UrlImageCache.h"
#include "shell/shell/LeftTableViewController.h"
#include "support/ImageFixtures.h"
#include "support/TestHttpServer.h"

namespace {

using overflowtest::OverflowTest;
using ui::IndexPath;
using ui::Rect;

class SideMenuTest : public OverflowTest {
 protected:
  // Launches the demo, keeps the container and menu controller, and asks for the menu's view
  // before reloading the table, so each test starts with rows built from the current modules.
  void launchMenu() {
    launchDemo("1007");
    container_ = model_->sideMenuViewController();
    menu_ = model_->menuViewController();
    ASSERT_NE(container_, nullptr);
    ASSERT_NE(menu_, nullptr);
    menu_->view();
    menu_->menuTableView()->reloadData();
  }
  const std::vector<std::shared_ptr<foundation::ModulesInfoModel>>& modules() { return *model_->appInfoModel()->modulesAry(); }
  // Scans the rows by their text and returns -1 when no module has that title, which callers catch
  // with ASSERT_GE.
  int rowTitled(const std::string& text) {
    for (std::size_t i = 0; i < modules().size(); ++i)
      if (modules()[i]->text().description() == text) return static_cast<int>(i);
    return -1;
  }
  // Taps a row in section 0 and returns whether the tap landed.
  bool select(int row) { return menu_->menuTableView()->tapRow(IndexPath::forRow(row, 0)); }

  std::shared_ptr<ui::SideMenuContainer> container_;
  std::shared_ptr<shell::LeftTableViewController> menu_;
};

TEST_F(SideMenuTest, HeaderAndRows) {
  launchMenu();
  const double h = menu_->view()->bounds().height();
  // The header spans y 20 to 96 (20 + 76), and the table starts right at 96.
  EXPECT_EQ(menu_->headerView()->frame(), Rect(0, 20, 240, 76));
  ASSERT_NE(menu_->headImageView()->image(), nullptr);
  EXPECT_EQ(menu_->headImageView()->image()->name(), "userHead");
  EXPECT_EQ(menu_->headImageView()->frame(), Rect(25, 16, 43, 43));
  // 21.5 is half of the 43-point side, so together with clipsToBounds the head image is drawn as a
  // circle.
  EXPECT_EQ(menu_->headImageView()->cornerRadius(), 21.5);
  EXPECT_TRUE(menu_->headImageView()->clipsToBounds());
  auto button = menu_->userLoginBtn();
  EXPECT_EQ(button->frame(), Rect(88, 18, 120, 40));
  EXPECT_EQ(button->titleForState(ui::ControlStateNormal), "登录");
  EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), ui::Color::whiteColor());
  EXPECT_TRUE(button->titleLabel()->font().bold);
  EXPECT_FALSE(button->isHidden());

  auto table = menu_->menuTableView();
  // A height of h - 160 is h - 96 - 64, which leaves 64 points below the table.
  EXPECT_EQ(table->frame(), Rect(0, 96, 240, h - 160));
  EXPECT_EQ(table->separatorStyle(), ui::TableView::SeparatorStyle::None);
  ASSERT_EQ(table->numberOfRowsInSection(0), static_cast<int>(modules().size()));
  for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
    auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(row, 0));
    ASSERT_NE(cell, nullptr) << row;
    EXPECT_EQ(cell->textLabel()->text(), modules()[static_cast<std::size_t>(row)]->text().description());
    EXPECT_EQ(cell->textLabel()->textColor(), ui::Color::whiteColor());
    EXPECT_EQ(cell->accessoryType(), ui::TableViewCell::AccessoryType::DisclosureIndicator);
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCell::SelectionStyle::None);
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(row, 0)).height(), 44);
  }
}

TEST_F(SideMenuTest, TwelveModulesGiveTwelveRowsThatScroll) {
  launchMenu();
  // Copies the vector of pointers, so the model keeps its list until setModulesAry is called.
  auto list = modules();
  while (list.size() < 12) {
    // Each copy takes every field from the first module and only gets new text, so the padded rows
    // differ only in their titles.
    auto copy = std::make_shared<foundation::ModulesInfoModel>(*list.front());
    copy->setText("模块" + std::to_string(list.size()));
    list.push_back(copy);
  }
  model_->appInfoModel()->setModulesAry(list);
  auto table = menu_->menuTableView();
  table->reloadData();
  table->layoutIfNeeded();
  ASSERT_EQ(table->numberOfRowsInSection(0), 12);
  // Rows are 44 points tall, so row 11 starts at y 484 and the content height is 12 × 44 = 528,
  // which is more than the table's frame.
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(11, 0)), Rect(0, 11 * 44, 240, 44));
  EXPECT_EQ(table->contentSize().height, 12 * 44);
  EXPECT_GT(table->contentSize().height, table->frame().height()) << "the list scrolls";
}

TEST_F(SideMenuTest, RowSelectionShowsThatModulesPage) {
  launchMenu();
  // The container starts on page 0. Row indices map to entries in viewControllers().
  const auto& pages = menu_->viewControllers();
  ASSERT_EQ(container_->contentViewController(), pages.at(0));

  container_->presentLeftMenuViewController();
  ASSERT_TRUE(select(2));
  EXPECT_FALSE(container_->isLeftMenuVisible());
  EXPECT_EQ(container_->contentViewController(), pages.at(2));

  // The current module's row: the menu goes, the page stays as it is.
  auto page = container_->contentViewController();
  container_->presentLeftMenuViewController();
  ASSERT_TRUE(select(2));
  EXPECT_FALSE(container_->isLeftMenuVisible());
  EXPECT_EQ(container_->contentViewController(), page);
}

TEST_F(SideMenuTest, RowOfAModuleWhoseTypeIsNullKeepsThePage) {
  launchMenu();
  const auto& pages = menu_->viewControllers();
  const auto original = modules();
  struct Case {
    const char* name;
    std::optional<nlohmann::json> type;  // none: no "type" key
    bool switches;
  };
  // Only an explicit JSON null under "type" keeps the current page. A missing key or a text value
  // switches to the row's page.
  for (const auto& c : {Case{"type null", nlohmann::json(nullptr), false}, Case{"no type", std::nullopt, true},
                        Case{"type text", nlohmann::json("lists"), true}}) {
    SCOPED_TRACE(c.name);
    // The module as the description would give it.
    auto object = json::toJSON(*original.at(2));
    object.erase("type");
    if (c.type) object["type"] = *c.type;
    auto mapped = foundation::ModulesInfoModel::fromJSON(object);
    ASSERT_TRUE(mapped.ok());
    auto list = original;
    list[2] = mapped.value();
    model_->appInfoModel()->setModulesAry(list);
    // Resets the content to page 0 in each case, so a switch to page 2 is visible.
    container_->setContentViewController(pages.at(0));

    container_->presentLeftMenuViewController();
    ASSERT_TRUE(select(2));
    EXPECT_FALSE(container_->isLeftMenuVisible()) << "the menu goes in every case";
    EXPECT_EQ(container_->contentViewController(), c.switches ? pages.at(2) : pages.at(0));
  }
}

struct DialCase {
  const char* name;
  std::optional<std::string> href;
  std::optional<std::string> number;
};

class DialRowTest : public SideMenuTest, public ::testing::WithParamInterface<DialCase> {};

// Sets the dial row's href per case and taps it. The row never changes the page, and only a case
// with an expected number gets an alert.
TEST_P(DialRowTest, DialRow) {
  const auto& c = GetParam();
  launchMenu();
  const int row = rowTitled("一键拨号");
  ASSERT_GE(row, 0);
  auto& module = *modules()[static_cast<std::size_t>(row)];
  module.setHref(c.href ? json::Value(*c.href) : json::Value());
  auto before = container_->contentViewController();

  container_->presentLeftMenuViewController();
  ASSERT_TRUE(select(row));
  EXPECT_FALSE(container_->isLeftMenuVisible());
  EXPECT_EQ(container_->contentViewController(), before) << "the dial row keeps the current page";
  auto alert = ui::AlertRegistry::shared().frontAlert();
  if (!c.number) {
    EXPECT_EQ(alert, nullptr);
    return;
  }
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "拨号");
  EXPECT_EQ(alert->message(), *c.number);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "呼叫");
  ASSERT_TRUE(alert->press(1));
  EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"tel://" + *c.number});
}

// Only a "tel:" href followed by digits gives a number. An empty number, a missing colon, a
// missing href or another scheme show no alert.
INSTANTIATE_TEST_SUITE_P(Hrefs, DialRowTest,
                         ::testing::Values(DialCase{"Number", "tel:4008001234", "4008001234"},
                                           DialCase{"NoNumber", "tel:", std::nullopt},
                                           DialCase{"NoColon", "4008001234", std::nullopt},
                                           DialCase{"NoHref", std::nullopt, std::nullopt},
                                           DialCase{"NotTel", "http://example.com:8080/x", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SideMenuTest, LoginFromTheHeaderButton) {
  launchMenu();
  // The content must be a navigation controller, because the login screen is pushed onto it.
  auto content = std::dynamic_pointer_cast<ui::NavigationController>(container_->contentViewController());
  ASSERT_NE(content, nullptr);
  auto page = content->topViewController();
  container_->presentLeftMenuViewController();
  ASSERT_TRUE(ui::Driver::tap(menu_->userLoginBtn()));
  EXPECT_FALSE(container_->isLeftMenuVisible());
  auto login = lastLogin();
  ASSERT_NE(login, nullptr);
  EXPECT_TRUE(login->hasFinishedBlock());
  EXPECT_EQ(content->topViewController(), login);

  // After success, the login screen is popped back to the earlier page and the header button is
  // hidden.
  login->succeed();
  drain();
  EXPECT_EQ(content->topViewController(), page);
  EXPECT_TRUE(menu_->userLoginBtn()->isHidden());
  login.reset();
  EXPECT_EQ(lastLogin(), nullptr) << "the finished block holds the login screen weakly";

  // Logged in: the button's action does nothing.
  menu_->butClickLogin();
  EXPECT_EQ(lastLogin(), nullptr);
  EXPECT_EQ(content->topViewController(), page);
}

TEST_F(SideMenuTest, LoginNotificationHidesTheButtonOnlyAfterALogin) {
  launchMenu();
  // This post comes before any login, so the button must stay visible.
  base::NotificationCenter::defaultCenter().post(shell::LeftTableViewController::kLoginNotification, "login");
  EXPECT_FALSE(menu_->userLoginBtn()->isHidden()) << "nobody logged in yet";
  logIn();
  base::NotificationCenter::defaultCenter().post(shell::LeftTableViewController::kLoginNotification, "login");
  EXPECT_TRUE(menu_->userLoginBtn()->isHidden());
  // Nothing shows it again, also not a log-out.
  foundation::UserController::sharedUserController().setUserModel(nullptr);
  base::NotificationCenter::defaultCenter().post(shell::LeftTableViewController::kLoginNotification, "login");
  EXPECT_TRUE(menu_->userLoginBtn()->isHidden());
}

TEST_F(SideMenuTest, LateIconLandsOnlyOnTheRowItWasFetchedFor) {
  launchMenu();
  // Row 0 gets an icon nobody has fetched yet; row 1 has none.
  const std::string icon = shelltest::demoBackend().rootURL() + "static/icons/home.png?late=1";
  modules()[0]->setIcon(icon);
  modules()[1]->setIcon(json::Value());

  for (bool reused : {false, true}) {
    SCOPED_TRACE(reused ? "reused for another row" : "still on its row");
    store::ObjectCache::shared().removeObjectForKey(icon);
    shell::url_image_cache::decodedImages().clear();
    // A table whose every cell is this one, so the cell is reused at once.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Subtitle, "cell");
    ui::TableView table(Rect(0, 0, 240, 400), ui::TableView::Style::Plain);
    table.registerCell("cell", [cell](const std::string&) { return cell; });
    menu_->cellForRowAtIndexPath(table, IndexPath::forRow(0, 0));
    if (reused) menu_->cellForRowAtIndexPath(table, IndexPath::forRow(1, 0));
    // Waits until the download has been stored, then drains, so any completion has run before the
    // cell is checked.
    ASSERT_TRUE(runUntil([&] { return store::ObjectCache::shared().objectForKey(icon).has_value(); }));
    drain();
    if (reused) {
      // Once reused, the cell shows row 1, which has no icon, and the late image for row 0 must
      // not be put on it.
      EXPECT_EQ(cell->imageView()->image(), nullptr);
      EXPECT_EQ(cell->textLabel()->text(), modules()[1]->text().description());
    } else {
      EXPECT_NE(cell->imageView()->image(), nullptr);
    }
  }
}

TEST_F(SideMenuTest, MenuIsReleasedWithItsCells) {
  // Icon blocks hold their cell weakly: a pending icon keeps no cell alive.
  launchMenu();
  const std::string icon = shelltest::demoBackend().rootURL() + "static/icons/home.png?weak=1";
  modules()[0]->setIcon(icon);
  std::weak_ptr<ui::TableViewCell> weakCell;
  {
    ui::TableView table(Rect(0, 0, 240, 400), ui::TableView::Style::Plain);
    auto cell = menu_->cellForRowAtIndexPath(table, IndexPath::forRow(0, 0));
    weakCell = cell;
  }
  EXPECT_TRUE(weakCell.expired());
  // Lets the pending download finish after the cell is gone, so its completion runs with no cell
  // to update.
  ASSERT_TRUE(runUntil([&] { return store::ObjectCache::shared().objectForKey(icon).has_value(); }));
  drain();
}

// The menu reloads its rows each time it appears. With large icons, opening it decodes nothing
// on the main thread: each icon is decoded once, on a worker, at a row's icon size, and every
// later opening is handed the decoded image the cache holds.
TEST_F(SideMenuTest, OpeningTheMenuWithLargeIconsDecodesNothingOnTheMainThread) {
  launchMenu();
  testsupport::TestHttpServer icons;
  // A 1200 × 1200 picture of one colour is served for every module, and each module gets its own
  // path, so each icon is fetched and decoded separately.
  const std::string large = testsupport::image_fixtures::png(1200, 1200, 0x3366CCFF);
  for (std::size_t i = 0; i < modules().size(); ++i) {
    const std::string path = "/large" + std::to_string(i) + ".png";
    icons.reply("GET", path, 200, "image/png", large);
    modules()[i]->setIcon(icons.url(path));
  }
  auto table = menu_->menuTableView();
  // Collects only the rows that give a cell. The wait and the checks then cover only those rows.
  const auto shownRows = [&] {
    std::vector<std::shared_ptr<ui::TableViewCell>> cells;
    for (int row = 0; row < table->numberOfRowsInSection(0); ++row)
      if (auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(row, 0))) cells.push_back(cell);
    return cells;
  };
  // Baselines the global decode counters, so only decodes from these three openings are counted.
  const std::size_t onMain = ui::Image::mainThreadDecodeCount();
  const std::size_t decodes = ui::Image::decodeCount();
  for (int opening = 0; opening < 3; ++opening) {
    SCOPED_TRACE(opening);
    container_->presentLeftMenuViewController();
    ASSERT_TRUE(runUntil([&] {
      for (const auto& cell : shownRows())
        if (!cell->imageView()->image()) return false;
      return true;
    }));
    for (const auto& cell : shownRows()) {
      EXPECT_EQ(cell->imageView()->image()->pixelWidth(), 60) << "30 points at scale 2";
      // Pixel (30, 30) is the middle of the 60-pixel icon and must keep the served colour after
      // downscaling.
      EXPECT_EQ(cell->imageView()->image()->pixelAt(30, 30).hexString(), "#3366CCFF");
    }
    container_->hideMenuViewController();
    drain();
  }
  EXPECT_EQ(ui::Image::mainThreadDecodeCount(), onMain);
  EXPECT_GT(ui::Image::decodeCount(), decodes);
  // Total decodes since the baseline are at most one per module across all three openings, so
  // later openings reuse the cached decoded images.
  EXPECT_LE(ui::Image::decodeCount() - decodes, modules().size()) << "each icon is decoded once";
}

}  // namespace
