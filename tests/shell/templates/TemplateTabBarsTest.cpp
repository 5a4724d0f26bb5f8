/*
 * Tests the tab bars of templates 2 and 3, which show overflow modules in an overlay over the
 * current page, and the grid page that template 4 puts on its more tab. Each test launches a demo
 * portal by application id through OverflowTest. It then taps tabs or collection items and checks
 * selection, where the overlay sits, cell frames at a 320-point width, bar colours, the
 * pressed-skin swap and icon tinting. The last suite serves the description from its own server
 * and holds the overflow icons back behind a condition variable. This checks that cells built
 * before the icons arrive show them later.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

#include <httplib.h>

#include "demo/src/DemoBackend.h"
#include "demo/src/Png.h"
#include "foundation/models/AppInfoModel.h"
#include "foundation/models/ColorHelpers.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageLoading.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "shell/more/OverflowTestFixture.h"
#include "shell/templates/CustomCollectionViewCell.h"
#include "shell/templates/FourthTemplateCell.h"
#include "shell/templates/FourthTemplateTabBar.h"
#include "shell/templates/MoreButtonSkin.h"
#include "shell/templates/SecondTemplateTabBar.h"
#include "shell/templates/ThirdTemplateCell.h"
#include "shell/templates/TemplateModel.h"
#include "shell/templates/ThirdTemplateTabBar.h"
#include "shell/web/LevelOneViewController.h"
#include "support/TestHttpServer.h"

namespace {

using overflowtest::OverflowTest;
using ui::IndexPath;
using ui::Rect;

// Null when the launched portal's tab bar is not the overlay kind; callers assert on it.
std::shared_ptr<shell::OverflowOverlayTabBar> overlayTabs(const std::shared_ptr<shell::AppViewModel>& model) {
  return std::dynamic_pointer_cast<shell::OverflowOverlayTabBar>(model->tabBarController());
}

// Builds titled LevelOneViewControllers to use as extra overflow entries or tab pages.
std::vector<std::shared_ptr<ui::ViewController>> pages(std::initializer_list<const char*> titles) {
  std::vector<std::shared_ptr<ui::ViewController>> out;
  for (const char* title : titles) {
    auto page = std::make_shared<shell::LevelOneViewController>();
    page->setTitle(title);
    out.push_back(page);
  }
  return out;
}

// The icon view of an overlay cell of template 2 or 3.
std::shared_ptr<ui::ImageView> overlayIcon(const std::shared_ptr<ui::CollectionViewCell>& cell) {
  // The cells of templates 2 and 3 are separate classes, so each is tried in turn; any other cell
  // gives null.
  if (auto second = std::dynamic_pointer_cast<shell::CustomCollectionViewCell>(cell)) return second->iconImageView();
  if (auto third = std::dynamic_pointer_cast<shell::ThirdTemplateCell>(cell)) return third->iconImageView();
  return nullptr;
}

// ---- the overlay toggle ------------------------------------------------------------------

enum class Tap { OverflowTab, OtherTab, CurrentTab };

// openBefore opens the overlay by tapping tab 4 first. selectionAllowed is what tapTab returns,
// that is, whether the tap selected the tab.
struct ToggleCase {
  const char* appid;
  bool openBefore;
  Tap tap;
  bool openAfter;
  int selectedAfter;
  bool selectionAllowed;
};

class OverlayToggleTest : public OverflowTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(OverlayToggleTest, TapOnATab) {
  const auto& c = GetParam();
  launchDemo(c.appid);
  auto tabs = overlayTabs(model_);
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->viewControllers().size(), 5u);
  ASSERT_EQ(tabs->selectedIndex(), 0);
  auto home = tab(0)->topViewController();
  if (c.openBefore) {
    // The overflow tab is never selected: tapTab returns false and opens the overlay instead.
    ASSERT_FALSE(tabs->tapTab(4));
    ASSERT_TRUE(tabs->isOverlayShowing());
  }

  // OverflowTab is index 4, OtherTab is 1, and CurrentTab is 0, the selection at launch.
  const int index = c.tap == Tap::OverflowTab ? 4 : c.tap == Tap::OtherTab ? 1 : 0;
  EXPECT_EQ(tabs->tapTab(index), c.selectionAllowed);
  EXPECT_EQ(tabs->isOverlayShowing(), c.openAfter);
  EXPECT_EQ(tabs->selectedIndex(), c.selectedAfter);
  if (c.openAfter) {
    // Over the current page, at its origin, on top of everything the page shows.
    EXPECT_EQ(tabs->bgView()->superview(), home->view());
    EXPECT_EQ(home->view()->subviews().back(), tabs->bgView());
    EXPECT_EQ(tabs->bgView()->frame().origin, (ui::Point{0, 0}));
  }
}

// Tapping the overflow tab toggles the overlay and keeps the selection at 0. Tapping any other tab
// closes the overlay and selects normally.
INSTANTIATE_TEST_SUITE_P(
    Templates2And3, OverlayToggleTest,
    ::testing::Values(ToggleCase{"1002", false, Tap::OverflowTab, true, 0, false},
                      ToggleCase{"1002", false, Tap::OtherTab, false, 1, true},
                      ToggleCase{"1002", false, Tap::CurrentTab, false, 0, true},
                      ToggleCase{"1002", true, Tap::OverflowTab, false, 0, false},
                      ToggleCase{"1002", true, Tap::OtherTab, false, 1, true},
                      ToggleCase{"1002", true, Tap::CurrentTab, false, 0, true},
                      ToggleCase{"1003", false, Tap::OverflowTab, true, 0, false},
                      ToggleCase{"1003", true, Tap::OverflowTab, false, 0, false},
                      ToggleCase{"1003", true, Tap::OtherTab, false, 1, true}));

TEST_F(OverflowTest, FiveModulesLeaveTheLastTabAnOrdinaryTab) {
  // Five modules: no overflow tab, so the fifth tab is a module and selects as usual.
  launchDemo("1015");
  // A bare SecondTemplateTabBar with five pages, each in its own navigation controller. The empty
  // reload leaves it with no overflow entries.
  auto tabs = std::make_shared<shell::SecondTemplateTabBar>();
  auto list = pages({"a", "b", "c", "d", "e"});
  std::vector<std::shared_ptr<ui::ViewController>> navs;
  for (auto& p : list) navs.push_back(std::make_shared<ui::NavigationController>(p));
  tabs->setViewControllers(navs);
  tabs->reloadCollectionViewWithArray({});
  // With no overflow entries, tab 4 is an ordinary module: the tap selects it and no overlay
  // opens.
  EXPECT_TRUE(tabs->tapTab(4));
  EXPECT_EQ(tabs->selectedIndex(), 4);
  EXPECT_FALSE(tabs->isOverlayShowing());
}

TEST_F(OverflowTest, ChoosingAnEntryPushesOnTheCurrentTabAndTheOverlayWaitsBeneath) {
  launchDemo("1002");
  auto tabs = overlayTabs(model_);
  ASSERT_NE(tabs, nullptr);
  // Selects tab 1 before the overlay opens, so the entry must go onto tab 1's stack rather than
  // the first tab's.
  ASSERT_TRUE(tabs->tapTab(1));
  auto nav = tab(1);
  auto products = nav->topViewController();
  ASSERT_FALSE(tabs->tapTab(4));
  ASSERT_TRUE(tabs->isOverlayShowing());

  auto entry = tabs->viewControllerAry().front();
  ASSERT_EQ(entry->title(), "购物车");
  // Item 0 of section 0, the first overflow entry.
  ASSERT_TRUE(tabs->collectionView()->tapItem({0, 0}));
  drain();
  EXPECT_EQ(nav->topViewController(), entry);
  EXPECT_TRUE(entry->hidesBottomBarWhenPushed());
  // The pushed entry hides the bottom bar while it is on top.
  EXPECT_FALSE(tabs->isTabBarShown());
  EXPECT_EQ(tabs->selectedIndex(), 1);

  // Popping back shows the overlay again, still attached to the products page, with the bar
  // visible.
  nav->popViewControllerAnimated(true);
  drain();
  EXPECT_EQ(nav->topViewController(), products);
  EXPECT_TRUE(tabs->isOverlayShowing());
  EXPECT_EQ(tabs->bgView()->superview(), products->view());
  EXPECT_TRUE(tabs->isTabBarShown());
}

TEST_F(OverflowTest, ReloadAppendsToTheOverflowList) {
  launchDemo("1002");
  auto tabs = overlayTabs(model_);
  ASSERT_NE(tabs, nullptr);
  // Portal 1002 starts with four overflow entries. A reload appends to them rather than replacing
  // them, so two pages make six, and the first entry stays first.
  ASSERT_EQ(tabs->viewControllerAry().size(), 4u);
  tabs->reloadCollectionViewWithArray(pages({"x", "y"}));
  ASSERT_EQ(tabs->viewControllerAry().size(), 6u);
  EXPECT_EQ(tabs->viewControllerAry()[0]->title(), "购物车");
  EXPECT_EQ(tabs->viewControllerAry()[5]->title(), "y");
  EXPECT_EQ(tabs->collectionView()->numberOfItemsInSection(0), 6);
}

// ---- geometry at 320 points ---------------------------------------------------------------

TEST_F(OverflowTest, TemplateTwoGridHoldsFourPerRow) {
  launchDemo("1002");
  auto tabs = overlayTabs(model_);
  ASSERT_NE(tabs, nullptr);
  tabs->reloadCollectionViewWithArray(pages({"x", "y"}));
  // Four 50-point items per row start at x = 10 with an 80-point pitch (10, 90, 170, 250); rows
  // are at y = 5 and 75. The 240-point collection ends 89 points above the bottom (h − 329 + 240 =
  // h − 89).
  const double h = tabs->view()->bounds().height();
  EXPECT_EQ(tabs->bgView()->frame(), Rect(0, 0, 320, h));
  EXPECT_EQ(tabs->collectionView()->frame(), Rect(0, h - 329, 320, 240));
  const std::vector<Rect> expected{Rect(10, 5, 50, 50),  Rect(90, 5, 50, 50),  Rect(170, 5, 50, 50),
                                   Rect(250, 5, 50, 50), Rect(10, 75, 50, 50), Rect(90, 75, 50, 50)};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(tabs->collectionView()->frameForItemAtIndexPath({0, i}), expected[static_cast<std::size_t>(i)]) << i;
    auto cell = std::dynamic_pointer_cast<shell::CustomCollectionViewCell>(tabs->collectionView()->cellForItemAtIndexPath({0, i}));
    ASSERT_NE(cell, nullptr) << i;
    EXPECT_EQ(cell->bgView()->frame(), Rect(0, 0, 63, 63));
    EXPECT_EQ(cell->iconImageView()->frame(), Rect(20, 12, 24, 24));
    EXPECT_EQ(cell->nameLab()->frame(), Rect(4, 35, 53, 25));
  }
}

TEST_F(OverflowTest, TemplateThreeIsOneCentredColumn) {
  launchDemo("1003");
  auto tabs = overlayTabs(model_);
  ASSERT_NE(tabs, nullptr);
  // Portal 1003 has two overflow entries; with one more page that makes three rows.
  ASSERT_EQ(tabs->viewControllerAry().size(), 2u);
  tabs->reloadCollectionViewWithArray(pages({"x"}));
  const double h = tabs->view()->bounds().height();
  EXPECT_EQ(tabs->collectionView()->frame(), Rect(0, 30, 320, h - 202));
  EXPECT_FALSE(tabs->collectionView()->showsVerticalScrollIndicator());
  for (int i = 0; i < 3; ++i) {
    // A single column of 130 × 36 items centred at x = 95 ((320 − 130) / 2), one row every 46
    // points.
    EXPECT_EQ(tabs->collectionView()->frameForItemAtIndexPath({0, i}), Rect(95, 46.0 * i, 130, 36)) << i;
    auto cell = std::dynamic_pointer_cast<shell::ThirdTemplateCell>(tabs->collectionView()->cellForItemAtIndexPath({0, i}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->iconImageView()->frame(), Rect(15, 7, 22, 22));
    EXPECT_EQ(cell->contentLab()->frame(), Rect(47, 7, 83, 22));
  }
}

TEST_F(OverflowTest, TemplateFourGridHoldsThreePerRow) {
  launchDemo("1004");
  auto tabs = model_->tabBarController();
  // In template 4 the last tab is a navigation controller whose root is the grid page.
  auto more = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().back());
  ASSERT_NE(more, nullptr);
  auto grid = std::dynamic_pointer_cast<shell::FourthTemplateTabBar>(more->viewControllers().front());
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->viewControllers().size(), 3u);
  // view() loads the page before its title and items are read.
  grid->view();
  EXPECT_EQ(grid->title(), "更多");
  EXPECT_EQ(tabs->viewControllers().back()->tabBarItem()->title(), "更多");

  // A fourth and fifth entry start the second row at the same columns.
  auto page = std::make_shared<shell::FourthTemplateTabBar>();
  auto entries = grid->viewControllers();
  for (auto& extra : pages({"x", "y"})) entries.push_back(extra);
  page->setViewControllers(entries);
  page->view();
  auto collection = page->collectionView();
  collection->reloadData();
  EXPECT_EQ(collection->frame(), page->view()->bounds());
  EXPECT_EQ(collection->backgroundColor(), ui::Color::rgba(241 / 255.0, 241 / 255.0, 241 / 255.0, 1));
  const std::vector<Rect> expected{Rect(2, 2, 104, 104), Rect(108, 2, 104, 104), Rect(214, 2, 104, 104),
                                   Rect(2, 108, 104, 104), Rect(108, 108, 104, 104)};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, i}), expected[static_cast<std::size_t>(i)]) << i;
  auto cell = std::dynamic_pointer_cast<shell::FourthTemplateCell>(collection->cellForItemAtIndexPath({0, 0}));
  ASSERT_NE(cell, nullptr);
  // Laid out so the subviews have frames. The centre view is a 48-point circle (radius 24) inset
  // 28 ((104 − 48) / 2) with a 24-point icon at 40.
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->bgView()->frame(), Rect(0, 0, 104, 104));
  EXPECT_EQ(cell->centnetView()->frame(), Rect(28, 28, 48, 48));
  EXPECT_EQ(cell->centnetView()->cornerRadius(), 24);
  EXPECT_EQ(cell->iconImageView()->frame(), Rect(40, 40, 24, 24));
  EXPECT_EQ(cell->nameLab()->frame(), Rect(0, 76, 104, 25));
  EXPECT_EQ(cell->nameLab()->text(), "会员中心");
}

TEST_F(OverflowTest, TemplateFourGridOpensTheEntryOnItsOwnStack) {
  launchDemo("1004");
  auto tabs = model_->tabBarController();
  // Unlike the overlay's tab, template 4's more tab is really selected.
  ASSERT_TRUE(tabs->tapTab(4));
  auto more = tab(4);
  auto grid = std::dynamic_pointer_cast<shell::FourthTemplateTabBar>(more->topViewController());
  ASSERT_NE(grid, nullptr);
  auto entry = grid->viewControllers().at(0);
  ASSERT_TRUE(grid->collectionView()->tapItem({0, 0}));
  // The entry is pushed on the more tab's own stack, over the grid.
  EXPECT_EQ(more->topViewController(), entry);
  EXPECT_TRUE(entry->hidesBottomBarWhenPushed());
  more->popViewControllerAnimated(false);
  // The messages entry asks for a login first (nobody is logged in).
  ASSERT_TRUE(grid->collectionView()->tapItem({0, 1}));
  // lastLogin is the login screen that was pushed instead of the entry.
  EXPECT_EQ(more->topViewController(), lastLogin());
}

TEST_F(OverflowTest, TemplateTwoBarColours) {
  launchDemo("1002");
  auto info = model_->appInfoModel();
  // The described select colour differs from template 2's own #f6860f, so the two outcomes can be
  // told apart.
  info->setMenu_select_color("#123456");
  const auto own = foundation::color_helpers::colorWithHexString("#f6860f");
  const auto described = foundation::color_helpers::colorWithHexString("#123456");
  struct Case {
    json::Value ismenubg;
    ui::Color tint;
  };
  // Only the number 0 is 0; texts, fractions, booleans and objects whose integer reading is 0
  // are not, as for the other templates' colours.
  const std::vector<Case> cases{{0, own},
                                {0.0, own},
                                {1, described},
                                {json::Value(), described},
                                {"x", described},
                                {"0", described},
                                {0.5, described},
                                {false, described},
                                {json::Value(nlohmann::json::object()), described}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ismenubg.description());
    info->setIsmenubg(c.ismenubg);
    // A new bar for each case, and view() loads it, so the colours come from the ismenubg value
    // just set.
    auto tabs = std::make_shared<shell::SecondTemplateTabBar>();
    tabs->view();
    EXPECT_EQ(tabs->tabBar()->tintColor(), c.tint);
    EXPECT_EQ(tabs->tabBar()->selectedImageTintColor(), c.tint);
    // The shared predicate must agree with the bar for every value.
    EXPECT_EQ(shell::TemplateModel::usesTemplateColours(info.get()), c.tint == own) << "one rule for every template";
  }
}

// ---- cells ------------------------------------------------------------------------------

struct CellCase {
  // background picks the image view that each cell class swaps between the normal and pressed
  // skins.
  const char* name;
  std::function<std::shared_ptr<ui::CollectionViewCell>()> make;
  std::function<std::shared_ptr<ui::ImageView>(ui::CollectionViewCell&)> background;
};

TEST_F(OverflowTest, PressingACellSwapsItsSkinBackground) {
  launchDemo("1002");
  const auto skin = shell::more_button_skin::current();
  // Both skin URLs must be set, or the cache lookups below would compare nothing.
  ASSERT_FALSE(skin.normal.empty());
  ASSERT_FALSE(skin.pressed.empty());
  const std::vector<CellCase> cases{
      {"CustomCollectionViewCell", [] { return std::make_shared<shell::CustomCollectionViewCell>(Rect(0, 0, 50, 50)); },
       [](ui::CollectionViewCell& c) { return static_cast<shell::CustomCollectionViewCell&>(c).bgView(); }},
      {"ThirdTemplateCell", [] { return std::make_shared<shell::ThirdTemplateCell>(Rect(0, 0, 130, 36)); },
       [](ui::CollectionViewCell& c) { return static_cast<shell::ThirdTemplateCell&>(c).bgImageView(); }},
      {"FourthTemplateCell", [] { return std::make_shared<shell::FourthTemplateCell>(Rect(0, 0, 104, 104)); },
       [](ui::CollectionViewCell& c) { return static_cast<shell::FourthTemplateCell&>(c).centnetView(); }},
  };
  auto& cache = ui::ImageLoading::imageViewCache();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cell = c.make();
    auto background = c.background(*cell);
    cell->setHighlighted(true);
    // The first highlight may have to download the pressed skin, so the test waits until the view
    // shows the cached image.
    ASSERT_TRUE(runUntil([&] { return background->image() && background->image() == cache.imageForURL(skin.pressed); }));
    cell->setHighlighted(false);
    ASSERT_TRUE(runUntil([&] { return background->image() && background->image() == cache.imageForURL(skin.normal); }));
    cell->setSelected(true);
    // Both skins are cached by now, so selection swaps the image without waiting.
    EXPECT_EQ(background->image(), cache.imageForURL(skin.pressed)) << "cached: swapped at once";
    cell->setSelected(false);
    EXPECT_EQ(background->image(), cache.imageForURL(skin.normal));
    // The two skins must be different images, or the swap checks would pass without a swap.
    EXPECT_NE(cache.imageForURL(skin.normal), cache.imageForURL(skin.pressed));
  }
}

struct TintCase {
  const char* appid;
  const char* tint;
  // flat also checks every opaque pixel against the tint, not just the image's tint colour.
  bool flat;
};

class IconTintTest : public OverflowTest, public ::testing::WithParamInterface<TintCase> {};

TEST_P(IconTintTest, OverlayIconsAreTinted) {
  const auto& c = GetParam();
  launchDemo(c.appid);
  auto tabs = overlayTabs(model_);
  ASSERT_NE(tabs, nullptr);
  // An entry whose icon has arrived (the list is reloaded so the cells pick it up).
  auto entry = tabs->viewControllerAry().front();
  ASSERT_TRUE(runUntil([&] { return entry->tabBarItem()->image() != nullptr; }));
  tabs->collectionView()->reloadData();
  // Cell 0 shows the first entry, the one that was waited for.
  auto icon = overlayIcon(tabs->collectionView()->cellForItemAtIndexPath({0, 0}));
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(icon->image(), nullptr);
  const auto colour = foundation::color_helpers::colorWithHexString(c.tint);
  EXPECT_EQ(icon->image()->tintColor(), colour);
  if (!c.flat) return;
  // Flat: every opaque pixel is the tint itself.
  const auto& img = *icon->image();
  bool sawOpaque = false;
  for (int y = 0; y < img.pixelHeight(); ++y)
    for (int x = 0; x < img.pixelWidth(); ++x) {
      auto p = img.pixelAt(x, y);
      // Pixels below 0.99 alpha are skipped, because edge pixels blend the colour with
      // transparency.
      if (p.alpha < 0.99) continue;
      sawOpaque = true;
      EXPECT_NEAR(p.red, colour.red, 0.01);
      EXPECT_NEAR(p.green, colour.green, 0.01);
      EXPECT_NEAR(p.blue, colour.blue, 0.01);
    }
  // Without at least one opaque pixel, a blank image would pass the loop.
  EXPECT_TRUE(sawOpaque);
}

INSTANTIATE_TEST_SUITE_P(Templates2And3, IconTintTest,
                         ::testing::Values(TintCase{"1002", "#8d9294", true}, TintCase{"1003", "#acacac", false}));

// ---- overflow icons that come late -------------------------------------------------------

// The demo's eight-module portal in template 2 or 3, served by a server of the test that holds
// the four overflow icons back until the test lets them go.
class LateOverflowIconTest : public OverflowTest, public ::testing::WithParamInterface<int> {
 protected:
  // Modules from index 4 on are the overflow entries; the first four are tabs.
  static constexpr std::size_t kFirstOverflow = 4;

  // Opens the gate before the server shuts down, so that handlers still blocked on it, for example
  // after a failed assertion, can return.
  void TearDown() override {
    letIconsGo();
    OverflowTest::TearDown();
  }

  // Loads the demo's 1002 fixture and sets the template number, then sends the overflow icons to
  // this test's server.
  void serveDescription(int templateNumber) {
    std::ifstream in(std::string(PORTAL_SOURCE_DIR) + "/demo/fixtures/portals/1002.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string body = text.str();
    const std::string demoRoot = shelltest::demoBackend().rootURL();
    // The placeholder lengths match the replace counts: {{root}} is 8 characters and {{appid}} is
    // 9.
    for (std::size_t at; (at = body.find("{{root}}")) != std::string::npos;) body.replace(at, 8, demoRoot);
    for (std::size_t at; (at = body.find("{{appid}}")) != std::string::npos;) body.replace(at, 9, "1002");
    auto description = nlohmann::json::parse(body)["description"];
    description["template"] = templateNumber;
    auto& modules = description["modules"];
    ASSERT_EQ(modules.size(), 8u);
    // Only the icons from kFirstOverflow on point at the gated server; the tab icons still come
    // from the demo backend.
    for (std::size_t i = kFirstOverflow; i < modules.size(); ++i) {
      const std::string path = "/late/icon" + std::to_string(i) + ".png";
      modules[i]["icon"] = server_.url(path);
      // Each handler blocks until gateOpen_ is set, then serves a 30 × 30 PNG generated from its
      // path.
      server_.on("GET", path, [this, path](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(mutex_);
        // The predicate also covers a gate opened before the wait begins, and spurious wakeups.
        gateOpened_.wait(lock, [this] { return gateOpen_; });
        res.set_content(demo::png::forName(path, 30, 30), "image/png");
      });
    }
    // The description is answered for every POST to /index.php.
    server_.reply("POST", "/index.php", 200, "text/html", description.dump());
    configure("1002", server_.url("/"));
  }

  void letIconsGo() {
    {
      // Set under the mutex so that a handler between its predicate check and its wait cannot miss
      // the notification.
      std::lock_guard lock(mutex_);
      gateOpen_ = true;
    }
    gateOpened_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable gateOpened_;
  bool gateOpen_ = false;
  testsupport::TestHttpServer server_;
};

TEST_P(LateOverflowIconTest, EveryOverlayCellShowsItsIconWhenItComes) {
  serveDescription(GetParam());
  launch();
  ASSERT_TRUE(runUntilShellComplete());
  // (No drain here: the held icons keep the global queue busy.)
  advance(shell::AppViewModel::kHandOverDelay);
  auto tabs = overlayTabs(model_);
  ASSERT_NE(tabs, nullptr);
  const auto& entries = tabs->viewControllerAry();
  ASSERT_EQ(entries.size(), 4u);

  // The overlay open, its cells built while every overflow icon is still on its way.
  ASSERT_FALSE(tabs->tapTab(4));
  ASSERT_TRUE(tabs->isOverlayShowing());
  auto collection = tabs->collectionView();
  for (int i = 0; i < 4; ++i) {
    auto icon = overlayIcon(collection->cellForItemAtIndexPath({0, i}));
    ASSERT_NE(icon, nullptr) << i;
    // The cells were built while every overflow icon was still held back, so none has an image
    // yet.
    ASSERT_EQ(icon->image(), nullptr) << i;
  }

  letIconsGo();
  // Waits, with a limit of 30, until every entry's tab item has its icon.
  ASSERT_TRUE(runUntil(
      [&] {
        for (const auto& entry : entries)
          if (!entry->tabBarItem()->image()) return false;
        return true;
      },
      30));
  // Runs the queued work, so any cell updates posted after the icons arrived are done before the
  // cells are read.
  drain();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(entries[static_cast<std::size_t>(i)]->title());
    auto icon = overlayIcon(collection->cellForItemAtIndexPath({0, i}));
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon->image(), nullptr);
  }

  // Closed and opened again: still every icon.
  ASSERT_FALSE(tabs->tapTab(4));
  ASSERT_FALSE(tabs->tapTab(4));
  for (int i = 0; i < 4; ++i) EXPECT_NE(overlayIcon(collection->cellForItemAtIndexPath({0, i}))->image(), nullptr) << i;
}

// Names the instances Template2 and Template3.
INSTANTIATE_TEST_SUITE_P(Templates2And3, LateOverflowIconTest, ::testing::Values(2, 3),
                         [](const auto& info) { return "Template" + std::to_string(info.param); });

}  // namespace
