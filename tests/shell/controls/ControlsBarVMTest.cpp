/*
 * Exercises ControlsBarVM by building a bar model from JSON node lists, installing it on a root or
 * pushed web page from the ControlsTest fixture, and then checking what the page's navigation
 * item, navigation bar, bottom bar view and web view show. The checks cover titles, centre and
 * side buttons, back-button rules, bottom-bar layout and the actions buttons run when tapped.
 * Asynchronous work such as icon or background downloads is awaited with runUntil, and drain is
 * used before lifetime checks. Each install here builds a fresh view model and installs it at
 * once, so a later install runs over whatever an earlier one left on the same page.
 */
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "foundation/models/ColorHelpers.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "shell/controls/BottomBarView.h"
#include "shell/controls/ControlsBarVM.h"
#include "shell/controls/ControlsItems.h"
#include "shell/web/LevelOneViewController.h"
#include "shell/web/RootWebViewController.h"
#include "shell/controls/ControlsTestFixture.h"
#include "platform/base/Log.h"
#include "support/TestHttpServer.h"

namespace {

using controlstest::ControlsTest;
using foundation::color_helpers::colorWithHexString;
using shell::ControlsBarVM;

// Builds a view model for the bar and page and installs it right away; the view model itself is
// not kept by the test.
void install(const std::shared_ptr<foundation::ControlsBarModel>& bar,
             const std::shared_ptr<shell::UIWebViewController>& page) {
  ControlsBarVM::initWithBar(bar, page)->installControlsBar();
}

std::shared_ptr<ui::Button> buttonOf(const std::shared_ptr<ui::BarButtonItem>& item) {
  // Yields null both for a missing item and for an item whose custom view is not a ui::Button, so
  // callers ASSERT on the result before using it.
  return item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
}

// A script action whose script does nothing visible, for buttons whose tap is not under test.
const nlohmann::json kNoAction = {{"type", 2}, {"action", "void(0)"}};

// ---- title ---------------------------------------------------------------------------------

TEST_F(ControlsTest, RootPageTakesTitleAndItsColourOrNone) {
  struct Case {
    nlohmann::json item;
    std::optional<ui::Color> colour;
  };
  const Case cases[] = {
      {{{"index", "2"}, {"type", 4}, {"text", "A"}, {"css", {{"textColor", "#ff0000"}}}}, colorWithHexString("ff0000")},
      {{{"index", "2"}, {"type", 4}, {"text", "A"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    // A fresh page per case, with a white title colour preset, so the case without css can show
    // that no title colour is recorded at all.
    auto page = rootPage<shell::RootWebViewController>();
    page->setTitleColor(ui::Color::whiteColor());
    install(bar(topBar({c.item})), page);
    EXPECT_EQ(page->titleAbout(), "A");
    ASSERT_TRUE(page->titleLabel());
    EXPECT_EQ(page->titleLabel()->text(), "A");
    // With css the colour comes from the hex textColor; without it titleColorAbout stays nullopt
    // rather than keeping the preset white.
    EXPECT_EQ(page->titleColorAbout(), c.colour) << c.item.dump();
  }
}

TEST_F(ControlsTest, PushedPageSetsNavigationTitleAndTitleColourOnlyWhenGiven) {
  auto page = pushedPage<shell::LevelOneViewController>();
  auto barView = navigation->navigationBar();
  // Black is preset so the first install, which has no css, can show that the navigation bar's
  // title colour is left alone.
  barView->setTitleTextColor(ui::Color::blackColor());

  install(bar(topBar({{{"index", "2"}, {"type", 4}, {"text", "A"}}})), page);
  EXPECT_EQ(page->navigationItem()->title(), "A");
  EXPECT_EQ(barView->titleTextColor(), ui::Color::blackColor());

  install(bar(topBar({{{"index", "2"}, {"type", 4}, {"text", "B"}, {"css", {{"textColor", "#0000ff"}}}}})), page);
  EXPECT_EQ(page->navigationItem()->title(), "B");
  EXPECT_EQ(barView->titleTextColor(), colorWithHexString("0000ff"));
}

TEST_F(ControlsTest, CentreButtonStartsSquareAndWidensToItsIcon) {
  auto page = rootPage();
  install(bar(topBar({button("2", kNoAction, "中", iconURL("lists"))})), page);
  auto centre = std::dynamic_pointer_cast<ui::Button>(page->navigationItem()->titleView());
  ASSERT_TRUE(centre);
  // Before the icon arrives the centre button is a 44 by 44 square.
  EXPECT_EQ(centre->frame(), ui::Rect(0, 0, 44, 44));
  EXPECT_EQ(centre->titleForState(ui::ControlStateNormal), "中");
  EXPECT_EQ(centre->titleColorForState(ui::ControlStateNormal), colorWithHexString("00ff00"));

  // The icon is fetched asynchronously; once it is set, the width follows the icon's width while
  // the height stays 44.
  ASSERT_TRUE(runUntil([&] { return centre->imageForState(ui::ControlStateNormal) != nullptr; }));
  auto icon = centre->imageForState(ui::ControlStateNormal);
  EXPECT_GT(icon->size().width, 0);
  EXPECT_EQ(centre->frame(), ui::Rect(0, 0, icon->size().width, 44));
}

TEST_F(ControlsTest, UnreachableIconLeavesNoImageAndNoWidth) {
  auto page = rootPage();
  // A port with no server behind it, so the icon request fails.
  auto missing = "http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::unusedPort()) + "/none.png";
  install(bar(topBar({button("3", kNoAction, "右", missing)})), page);
  // Index 1 because slot 0 of each side holds a fixed space.
  auto side = buttonOf(page->navigationItem()->rightBarButtonItems().at(1));
  ASSERT_TRUE(side);
  EXPECT_EQ(side->frame().width(), 44);
  // The button starts 44 wide and collapses to zero width once the failed load is reported, with
  // no image set.
  ASSERT_TRUE(runUntil([&] { return side->frame().width() == 0; }));
  EXPECT_FALSE(side->imageForState(ui::ControlStateNormal));
}

TEST_F(ControlsTest, SideButtonWidthComesFromStyleAndTitleTypeItemsAreShownNowhere) {
  auto page = rootPage();
  nlohmann::json wide = button("4", kNoAction, "宽");
  wide["css"] = {{"width", 60}, {"background-color", "#123456"}};
  // The index-3 and index-0 items are of title type 4 (the index-0 one has no text); neither adds
  // a bar button, so the right side has only the spacer and the styled button, and the left side
  // stays empty.
  install(bar(topBar({wide, {{"index", "3"}, {"type", 4}, {"text", "T"}}, {{"index", "0"}, {"type", 4}}})), page);
  const auto& right = page->navigationItem()->rightBarButtonItems();
  ASSERT_EQ(right.size(), 2u);
  auto side = buttonOf(right[1]);
  ASSERT_TRUE(side);
  // The width of 60 comes from the css width; the height stays 44.
  EXPECT_EQ(side->frame(), ui::Rect(0, 0, 60, 44));
  EXPECT_EQ(side->backgroundColor(), colorWithHexString("123456"));
  EXPECT_TRUE(page->navigationItem()->leftBarButtonItems().empty());
}

TEST_F(ControlsTest, TopBarBackgroundBecomesNavigationBarImageAndAFailedOneClearsIt) {
  auto page = rootPage();
  auto withBackground = [](const std::string& url) {
    nlohmann::json b = topBar({});
    b["css"] = {{"background", url}};
    return b;
  };
  // A reachable image becomes the navigation bar's background image once loaded.
  install(bar(withBackground(root + "static/skin/nav_bar.png")), page);
  auto navBar = navigation->navigationBar();
  ASSERT_TRUE(runUntil([&] { return navBar->barBackgroundImage() != nullptr; }));

  install(bar(topBar({})), page);  // a bar without a background leaves it
  EXPECT_TRUE(navBar->barBackgroundImage());

  install(bar(withBackground("http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::unusedPort()) + "/x.png")),
          page);
  // A background that fails to load clears the image set by the first install.
  ASSERT_TRUE(runUntil([&] { return navBar->barBackgroundImage() == nullptr; }));
}

// ---- left and right items ------------------------------------------------------------------

TEST_F(ControlsTest, PushedPageGetsBackButtonBeforeItsLeftItems) {
  auto page = pushedPage();
  install(bar(topBar({button("0", kNoAction, "左")})), page);
  const auto& left = page->navigationItem()->leftBarButtonItems();
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[0]->systemItem(), ui::BarButtonItem::SystemItem::FixedSpace);
  // A pushed page's left side starts with a fixed space of width -12, then the 44 by 44 back
  // button, then the bar's own left items.
  EXPECT_EQ(left[0]->width(), -12);
  auto back = buttonOf(left[1]);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->frame(), ui::Rect(0, 0, 44, 44));
  EXPECT_EQ(buttonOf(left[2])->titleForState(ui::ControlStateNormal), "左");

  // Tapping back pops the pushed page, leaving only the root.
  ASSERT_TRUE(back->tap());
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(ControlsTest, BackButtonRules) {
  struct Case {
    const char* name;
    bool pushed;
    bool levelOne;
    bool withLeftItem;
    std::size_t expectedLeft;  // items after the install; 1 stands for "left alone"
  };
  // Only a pushed plain page with left items gets the back button; a root page gets the spacer and
  // its item, a pushed page without left items and a pushed level-one page keep the earlier item.
  const Case cases[] = {
      {"root page: no back button", false, false, true, 2},
      {"pushed page without left items: nothing set", true, false, false, 1},
      {"pushed level-one page keeps its own left side", true, true, true, 1},
      {"level-one page at the root gets its items", false, true, true, 2},
  };
  for (const auto& c : cases) {
    std::shared_ptr<shell::UIWebViewController> page;
    if (c.levelOne)
      page = c.pushed ? std::shared_ptr<shell::UIWebViewController>(pushedPage<shell::LevelOneViewController>())
                      : rootPage<shell::LevelOneViewController>();
    else
      page = c.pushed ? pushedPage() : rootPage();
    // An item placed beforehand so that a case which sets nothing can be told apart from one that
    // replaces the left side.
    auto earlier = ui::BarButtonItem::withTitle("earlier", ui::BarButtonItem::Style::Plain);
    page->navigationItem()->setLeftBarButtonItems({earlier});
    std::vector<nlohmann::json> items;
    if (c.withLeftItem) items.push_back(button("1", kNoAction, "左"));
    install(bar(topBar(items)), page);
    const auto& left = page->navigationItem()->leftBarButtonItems();
    ASSERT_EQ(left.size(), c.expectedLeft) << c.name;
    if (c.expectedLeft == 1) {
      EXPECT_EQ(left[0], earlier) << c.name;
    }
    else EXPECT_EQ(buttonOf(left[1])->titleForState(ui::ControlStateNormal), "左") << c.name;
  }
}

TEST_F(ControlsTest, LeftAndRightItemsAreOrderedOutwardAndRightItemsAreAlwaysReplaced) {
  auto page = rootPage();
  install(bar(topBar({button("0", kNoAction, "L0"), button("1", kNoAction, "L1"), button("3", kNoAction, "R3"),
                      button("4", kNoAction, "R4")})),
          page);
  auto titles = [](const ui::NavigationItem::Items& items) {
    std::vector<std::string> out;
    // Starts at 1 to skip the leading fixed space.
    for (std::size_t i = 1; i < items.size(); ++i) out.push_back(buttonOf(items[i])->currentTitle().value_or(""));
    return out;
  };
  // Items come out in reverse index order on both sides: index 1 before 0 on the left, 4 before 3
  // on the right.
  EXPECT_EQ(titles(page->navigationItem()->leftBarButtonItems()), (std::vector<std::string>{"L1", "L0"}));
  EXPECT_EQ(titles(page->navigationItem()->rightBarButtonItems()), (std::vector<std::string>{"R4", "R3"}));

  // An empty top bar replaces the right side with just the spacer, while the left side keeps its
  // spacer and two buttons.
  install(bar(topBar({})), page);
  const auto& right = page->navigationItem()->rightBarButtonItems();
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(right[0]->systemItem(), ui::BarButtonItem::SystemItem::FixedSpace);
  EXPECT_EQ(page->navigationItem()->leftBarButtonItems().size(), 3u);  // a bar without left items leaves them
}

TEST_F(ControlsTest, BarOfAnotherPositionInstallsNothing) {
  auto page = rootPage();
  auto earlier = ui::BarButtonItem::withTitle("earlier", ui::BarButtonItem::Style::Plain);
  page->navigationItem()->setRightBarButtonItems({earlier});
  page->setTitle("before");
  // For both positions nothing is installed: the right items, the title and the missing bottom bar
  // all stay as they were.
  for (int position : {0, 3}) {
    install(bar({{"position", position}, {"type", 1}, {"node", {button("3", kNoAction, "R"),
                                                                {{"index", "2"}, {"type", 4}, {"text", "T"}}}}}),
            page);
    EXPECT_EQ(page->navigationItem()->rightBarButtonItems(), ui::NavigationItem::Items{earlier});
    EXPECT_EQ(page->title(), "before");
    EXPECT_FALSE(page->bottomBar());
  }
}

// ---- bottom bar ----------------------------------------------------------------------------

std::shared_ptr<shell::BottomBarView> bottomBarOf(const std::shared_ptr<shell::UIWebViewController>& page) {
  // Null when the page has no bottom bar or it is not a BottomBarView.
  return std::dynamic_pointer_cast<shell::BottomBarView>(page->bottomBar());
}

nlohmann::json bottomBar(const std::vector<nlohmann::json>& items) {
  // Position 2 and type 2 select the bottom bar; the background colour is the one the layout test
  // checks.
  return {{"position", 2}, {"type", 2}, {"css", {{"background-color", "#f7f7f7"}}}, {"node", nlohmann::json(items)}};
}

TEST_F(ControlsTest, BottomBarSharesItsWidthBetweenItsButtons) {
  auto page = rootPage();
  install(bar(bottomBar({button("0", kNoAction, "一"), button("1", kNoAction, "二"), button("2", kNoAction, "三")})),
          page);
  auto view = bottomBarOf(page);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->backgroundColor(), colorWithHexString("f7f7f7"));
  // The frame is set by hand and laid out so that the item size can be read from the layout.
  view->setFrame(ui::Rect(0, 0, 320, 44));
  view->layoutIfNeeded();
  // A 320 by 44 bar gives three items of 96 by 40 each.
  EXPECT_EQ(view->layout().itemSize, (ui::Size{96, 40}));
  ASSERT_EQ(view->collectionView()->numberOfItemsInSection(0), 3);
  for (int i = 0; i < 3; ++i) {
    auto cell = view->collectionView()->cellForItemAtIndexPath(ui::IndexPath{0, i});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->frame().size, (ui::Size{96, 40}));
    auto shown = std::dynamic_pointer_cast<ui::Button>(cell->contentView()->subviews().at(0));
    // Each cell hosts the bar's own button at the same index, filling the cell.
    EXPECT_EQ(shown, (*view->items())[static_cast<std::size_t>(i)]);
    EXPECT_EQ(shown->frame(), ui::Rect(0, 0, 96, 40));
  }
  auto first = std::dynamic_pointer_cast<ui::Button>((*view->items())[0]);
  // Bottom buttons use a 14-point title font.
  EXPECT_EQ(first->titleLabel()->font().size, 14);
}

TEST_F(ControlsTest, TitleItemOfBottomBarLeavesAnEmptySlotAtTheRight) {
  auto page = rootPage();
  install(bar(bottomBar({button("0", kNoAction, "一"), {{"index", "1"}, {"type", 4}, {"text", "标题"}},
                         button("2", kNoAction, "三")})),
          page);
  auto view = bottomBarOf(page);
  view->setFrame(ui::Rect(0, 0, 320, 44));
  view->layoutIfNeeded();
  // The title-type item is dropped, so only the two buttons become items and cells.
  ASSERT_EQ(view->items()->size(), 2u);
  ASSERT_EQ(view->collectionView()->numberOfItemsInSection(0), 2);
  auto second = view->collectionView()->cellForItemAtIndexPath(ui::IndexPath{0, 1});
  // The cell width is still 96, the same as with three buttons, so the title item's slot stays
  // empty.
  EXPECT_EQ(second->frame().size, (ui::Size{96, 40}));
  // 320 - 10 - 96 - 5 = 209: the second cell ends at least a spacing and an item width before the
  // bar's right inset.
  EXPECT_LE(second->frame().maxX(), 320 - 10 - 96 - 5);
}

TEST_F(ControlsTest, BottomItemSizesAreNeverNegative) {
  struct Case {
    ui::Rect frame;
    ui::Size size;
  };
  const Case cases[] = {
      {ui::Rect(0, 0, 320, 0), ui::Size{96, 0}},   // the page's collapsed bar
      {ui::Rect(0, 0, 20, 44), ui::Size{0, 40}},   // narrower than its insets and spacings
      {ui::Rect(0, 0, 0, 0), ui::Size{0, 0}},
  };
  for (const auto& c : cases) {
    auto page = rootPage();
    install(bar(bottomBar({button("0", kNoAction), button("1", kNoAction), button("2", kNoAction)})), page);
    auto view = bottomBarOf(page);
    view->setFrame(c.frame);
    view->layoutIfNeeded();
    EXPECT_EQ(view->layout().itemSize, c.size) << c.frame.width() << "x" << c.frame.height();
  }
}

TEST_F(ControlsTest, BottomButtonsLookAndTapActions) {
  auto page = rootPage();
  nlohmann::json styled = button("0", {{"type", 1}, {"action", root + "index.php?m=content&c=index&a=show"}}, "打开");
  styled["css"] = {{"textColor", "#ff0000"}, {"background-color", "#00ff00"}};
  install(bar(bottomBar({styled, button("1", {{"type", 2}, {"action", "scrollTop()"}}, "顶部")})), page);
  auto view = bottomBarOf(page);
  auto open = std::dynamic_pointer_cast<ui::Button>((*view->items())[0]);
  auto script = std::dynamic_pointer_cast<ui::Button>((*view->items())[1]);
  EXPECT_EQ(open->titleColorForState(ui::ControlStateNormal), colorWithHexString("ff0000"));
  EXPECT_EQ(open->backgroundColor(), colorWithHexString("00ff00"));
  // Without css a bottom button's title is black.
  EXPECT_EQ(script->titleColorForState(ui::ControlStateNormal), ui::Color::blackColor());

  open->sendActions(ui::ControlEventTouchUpInside);
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  auto pushed = std::dynamic_pointer_cast<shell::LevelOneViewController>(navigation->topViewController());
  ASSERT_TRUE(pushed);
  // A type 1 action pushes a level-one page for the URL, with the bottom bar hidden while it is
  // pushed.
  EXPECT_TRUE(pushed->hidesBottomBarWhenPushed());
  EXPECT_EQ(pushed->request()->url, root + "index.php?m=content&c=index&a=show");

  script->sendActions(ui::ControlEventTouchUpInside);
  // A type 2 action evaluates its action string as script in the page's web view.
  EXPECT_EQ(page->webView()->evaluatedScripts().back(), "scrollTop()");
}

// ---- top-bar actions -----------------------------------------------------------------------

TEST_F(ControlsTest, TopActionsOfTheThreeTypes) {
  // Registers the native screens that type 3 actions look up; without this, the search action
  // finds nothing.
  registerScreens();
  struct Case {
    const char* name;
    nlohmann::json href;
    std::string pushedKind;  // empty: nothing pushed
    bool menuShown;
  };
  const Case cases[] = {
      {"open a page", {{"type", 1}, {"action", "http://127.0.0.1/x"}}, "LevelOneViewController", false},
      {"search", {{"type", 3}, {"action", "search"}}, "SearchViewController", false},
      {"login", {{"type", 3}, {"action", "login"}}, "UserLoginViewController", false},
      {"slideMenu", {{"type", 3}, {"action", "slideMenu"}}, "", true},
      {"message is no native action", {{"type", 3}, {"action", "message"}}, "", false},
      {"identifiers match exactly", {{"type", 3}, {"action", "slidemenu"}}, "", false},
  };
  for (const auto& c : cases) {
    // The side menu is shared, so it is reset per case to stop a menu shown by the slideMenu case
    // leaking into later cases.
    ui::SideMenuContainer::resetSharedInstance();
    // A left menu controller is set so that slideMenu has a menu to show.
    ui::SideMenuContainer::sharedInstance()->setLeftMenuViewController(std::make_shared<ui::ViewController>());
    auto page = rootPage();
    install(bar(topBar({button("3", c.href, "R")})), page);
    auto side = buttonOf(page->navigationItem()->rightBarButtonItems().at(1));
    ASSERT_TRUE(side->tap()) << c.name;
    if (c.pushedKind.empty()) {
      EXPECT_EQ(navigation->viewControllers().size(), 1u) << c.name;
    } else {
      ASSERT_EQ(navigation->viewControllers().size(), 2u) << c.name;
      EXPECT_EQ(navigation->topViewController()->kind(), c.pushedKind) << c.name;
    }
    EXPECT_EQ(ui::SideMenuContainer::sharedInstance()->isLeftMenuVisible(), c.menuShown) << c.name;
  }
  // The login screen of a bar action gets no finished block.
  ASSERT_FALSE(made.empty());
  // Login is the last case that creates a screen, so it is the last one recorded.
  EXPECT_EQ(made.back()->name, "UserLoginViewController");
  EXPECT_FALSE(made.back()->hasFinishedBlock);
}

TEST_F(ControlsTest, ScriptActionRunsInThePageAndMissingScreensDoNothing) {
  auto page = rootPage();
  install(bar(topBar({button("2", {{"type", 2}, {"action", "favourite()"}}), button("3", {{"type", 3}, {"action", "search"}})})),
          page);
  auto centre = std::dynamic_pointer_cast<ui::Button>(page->navigationItem()->titleView());
  // The centre button's script action runs in the page.
  ASSERT_TRUE(centre->tap());
  EXPECT_EQ(page->webView()->evaluatedScripts().back(), "favourite()");

  // Captures log output so the unregistered search screen can be seen reported.
  base::log::Capture log;
  ASSERT_TRUE(buttonOf(page->navigationItem()->rightBarButtonItems().at(1))->tap());
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  // No screen is pushed; the missing screen's name is logged instead.
  EXPECT_TRUE(log.contains("SearchViewController"));
}

TEST_F(ControlsTest, BarButtonsDoNotKeepTheirPageAlive) {
  std::weak_ptr<shell::UIWebViewController> weakPage;
  {
    auto page = pushedPage();
    weakPage = page;
    // Centre, left and right buttons plus a bottom bar each get tap actions that point back to the
    // page.
    install(bar(topBar({button("2", kNoAction), button("0", kNoAction), button("3", kNoAction)})), page);
    install(bar(bottomBar({button("0", kNoAction)})), page);
    ASSERT_TRUE(page->navigationItem()->titleView());
    navigation->popViewControllerAnimated(false);
    // Drops the navigation stack so that nothing in the fixture holds the page.
    navigation.reset();
  }
  // Runs pending work first, so that only references held by the buttons could keep the page
  // alive.
  ASSERT_TRUE(drain());
  EXPECT_TRUE(weakPage.expired());
}

}  // namespace
