/*
 * Checks how MoreManager::pushWithControllers opens the entry at a picked row of the overflow
 * list, and the list page that shows those entries. Entries are LevelOneViewControllers whose
 * controller type chooses the path: tel raises a dial alert instead of a push, message needs a
 * login and then opens a new messages page from the screen registry, and untyped entries are
 * pushed with the bottom bar hidden and reused as they stand. Rows outside the list and entries
 * already on another tab's stack push nothing.
 */
#include <gtest/gtest.h>

#include "demo/src/DemoBackend.h"
#include "platform/base/Log.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "shell/conveniences/ControllerType.h"
#include "shell/more/MoreManager.h"
#include "shell/more/MoreTableViewController.h"
#include "shell/more/OverflowTestFixture.h"
#include "shell/web/LevelOneViewController.h"

namespace {

using overflowtest::OverflowTest;
using overflowtest::StandInMessages;
using shell::MoreManager;
using shelltest::demoBackend;

// Picks the only entry of a one-entry list.
void pick(const std::shared_ptr<ui::ViewController>& entry, const std::shared_ptr<ui::NavigationController>& nav) {
  // Row 0 of section 0 of a one-entry list, so each call opens that entry.
  MoreManager::pushWithControllers(MoreManager::Controllers{entry}, nav, ui::IndexPath::forRow(0, 0));
}

// Without a type the entry takes the ordinary path; tel and message select the branches tested
// below.
std::shared_ptr<shell::LevelOneViewController> entryFor(const std::string& url, const std::string& title,
                                                        std::optional<std::string> type = std::nullopt) {
  auto page = shell::LevelOneViewController::initWithURL(url);
  page->setTitle(title);
  shell::controller_type::setControllerType(*page, type);
  return page;
}

// Null when no alert is showing.
std::shared_ptr<ui::AlertView> frontAlert() { return ui::AlertRegistry::shared().frontAlert(); }

// ---- telephone entries --------------------------------------------------------------------

struct TelCase {
  const char* url;
  bool alert;
  const char* message;
  const char* dialled;  // what "呼叫" opens
};

// Each case is one tel URL picked from the first tab of the launched demo.
class TelEntryTest : public OverflowTest, public ::testing::WithParamInterface<TelCase> {};

TEST_P(TelEntryTest, DialAlert) {
  const auto& c = GetParam();
  launchDemo("1001");
  auto nav = tab(0);
  const auto depth = nav->viewControllers().size();
  auto entry = entryFor(c.url, "拨号入口", "tel");
  pick(entry, nav);
  auto alert = frontAlert();
  // Cases without a number raise no alert; a tel: URL is then not pushed either.
  if (!c.alert) {
    EXPECT_EQ(alert, nullptr);
    if (std::string(c.url).rfind("tel:", 0) == 0) {
      EXPECT_EQ(nav->viewControllers().size(), depth) << "never pushed";
    }
    return;
  }
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(nav->viewControllers().size(), depth) << "a telephone entry is never pushed";
  EXPECT_EQ(alert->title(), "拨号");
  EXPECT_EQ(alert->message(), c.message);
  ASSERT_EQ(alert->numberOfButtons(), 2);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "呼叫");

  // "取消" opens nothing; "呼叫" opens exactly the number shown.
  ASSERT_TRUE(alert->press(0));
  EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
  pick(entry, nav);
  ASSERT_TRUE(frontAlert()->press(1));
  EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{c.dialled});
}

INSTANTIATE_TEST_SUITE_P(
    Urls, TelEntryTest,
    ::testing::Values(TelCase{"tel:10086", true, "10086", "tel://10086"},
                      // The message is the text up to the second colon, and only that is dialled.
                      TelCase{"tel:10086:555", true, "10086", "tel://10086"},
                      TelCase{"tel:+86 (10) 1234-5678", true, "+86 (10) 1234-5678", "tel://+86 (10) 1234-5678"},
                      // No number: nothing to offer.
                      TelCase{"tel:", false, "", ""}, TelCase{"tel::10086", false, "", ""}));

// An untyped entry with an upper-case TEL: URL gets no dial alert and is pushed like any page.
TEST_F(OverflowTest, UpperCaseTelIsNotDialled) {
  launchDemo("1001");
  auto nav = tab(0);
  auto entry = entryFor("TEL:10086", "TEL");
  pick(entry, nav);
  EXPECT_EQ(frontAlert(), nullptr);
  EXPECT_EQ(nav->topViewController(), entry) << "an ordinary entry";
}

// ---- messages entry -----------------------------------------------------------------------

TEST_F(OverflowTest, MessagesEntryLogsInFirstThenBackOnTheList) {
  launchDemo("1001");
  // The fifth tab holds the overflow list; its top controller is where the entry is picked.
  ASSERT_TRUE(model_->tabBarController()->tapTab(4));
  auto nav = tab(4);
  auto list = nav->topViewController();
  int messagePages = 0;
  shell::ScreenRegistry::shared().setMessageScreenFactory([&messagePages] {
    ++messagePages;
    return std::make_shared<StandInMessages>();
  });
  auto entry = entryFor(demoBackend().rootURL() + "index.php?m=message&c=index&a=custom_index", "消息", "message");

  // Not logged in yet: the login screen is pushed with a finished block, and no messages page is
  // made.
  pick(entry, nav);
  auto login = lastLogin();
  ASSERT_NE(login, nullptr);
  EXPECT_TRUE(login->hasFinishedBlock());
  EXPECT_EQ(nav->topViewController(), login);
  EXPECT_EQ(messagePages, 0);

  // A successful login, once the main loop runs, returns to the list without opening the messages
  // page.
  login->succeed();
  drain();
  EXPECT_EQ(nav->topViewController(), list) << "back where the entry was picked";
  EXPECT_EQ(messagePages, 0) << "the messages page does not open by itself";
  // Dropping the test's reference must free the login screen, so its finished block holds no
  // strong reference to it.
  login.reset();
  EXPECT_EQ(lastLogin(), nullptr) << "the finished block does not keep the login screen alive";

  // Logged in: a new messages page each time, with the bottom bar hidden.
  pick(entry, nav);
  auto first = nav->topViewController();
  ASSERT_NE(std::dynamic_pointer_cast<StandInMessages>(first), nullptr);
  EXPECT_TRUE(first->hidesBottomBarWhenPushed());
  // Popped before picking again, so the second pick shows whether a second factory page is made.
  nav->popViewControllerAnimated(false);
  pick(entry, nav);
  EXPECT_NE(nav->topViewController(), first);
  EXPECT_EQ(messagePages, 2);
}

TEST_F(OverflowTest, MessagesEntryWithoutAMessagesPageOpensNothing) {
  launchDemo("1001");
  logIn();
  auto nav = tab(0);
  const auto depth = nav->viewControllers().size();
  auto entry = entryFor(demoBackend().rootURL() + "index.php?m=message", "消息", "message");
  // The capture records the log line saying the page is not available.
  base::log::Capture capture;
  pick(entry, nav);
  EXPECT_EQ(nav->viewControllers().size(), depth);
  EXPECT_TRUE(capture.contains("not available"));
}

// ---- ordinary entries ---------------------------------------------------------------------

TEST_F(OverflowTest, TheSamePagePushedAgainKeepsItsContent) {
  launchDemo("1001");
  auto nav = tab(0);
  auto root = nav->topViewController();
  const std::string url =
      demoBackend().rootURL() + "index.php?m=content&c=index&a=news&catid=2&appid=1001&probe=keep";
  auto entry = entryFor(url, "资讯");
  // Counts backend requests tagged probe=keep, that is, loads of this entry's page.
  auto countLoads = [] {
    int n = 0;
    for (const auto& r : demoBackend().requests())
      if (r.query.count("probe") && r.query.at("probe") == "keep") ++n;
    return n;
  };
  const int before = countLoads();

  pick(entry, nav);
  EXPECT_EQ(nav->topViewController(), entry);
  EXPECT_TRUE(entry->hidesBottomBarWhenPushed());
  // The web view exists and has a title once the page has loaded.
  ASSERT_TRUE(runUntil([&] { return entry->existingWebView() && !entry->existingWebView()->title().empty(); }));
  drain();
  const std::string title = entry->existingWebView()->title();
  const int loads = countLoads();
  EXPECT_GT(loads, before);

  nav->popViewControllerAnimated(false);
  drain();
  // Picking the popped entry again reuses the same controller and its web view: same title, no new
  // request.
  pick(entry, nav);
  drain();
  EXPECT_EQ(nav->topViewController(), entry);
  EXPECT_EQ(entry->existingWebView()->title(), title);
  EXPECT_EQ(countLoads(), loads) << "the page is not loaded again";
  EXPECT_EQ(nav->viewControllers().front(), root);
}

TEST_F(OverflowTest, AnEntryAlreadyOnAStackIsNotPushedTwice) {
  launchDemo("1001");
  auto first = tab(0);
  auto second = tab(1);
  auto entry = entryFor("about:blank", "页");
  auto above = entryFor("about:blank", "上");
  // The entry lands on the first stack and another page goes above it.
  pick(entry, first);
  first->pushViewController(above, false);
  ASSERT_EQ(first->topViewController(), above);

  // On the same stack: back to the entry.
  pick(entry, first);
  EXPECT_EQ(first->topViewController(), entry);
  // The page above is gone, leaving the root and the entry.
  EXPECT_EQ(first->viewControllers().size(), 2u);

  // On another stack: left where it is.
  const auto depth = second->viewControllers().size();
  base::log::Capture capture;
  pick(entry, second);
  EXPECT_EQ(second->viewControllers().size(), depth);
  EXPECT_EQ(entry->navigationController(), first);
  EXPECT_TRUE(capture.contains("already open on another tab"));
}

TEST_F(OverflowTest, RowsOutsideTheListDoNothing) {
  launchDemo("1001");
  auto nav = tab(0);
  const auto depth = nav->viewControllers().size();
  // An empty list, row 1 of a one-entry list and row -1 each push nothing.
  MoreManager::pushWithControllers(MoreManager::Controllers{}, nav, ui::IndexPath::forRow(0, 0));
  MoreManager::pushWithControllers(MoreManager::Controllers{entryFor("about:blank", "a")}, nav, ui::IndexPath::forRow(1, 0));
  MoreManager::pushWithControllers(MoreManager::Controllers{entryFor("about:blank", "a")}, nav, ui::IndexPath::forRow(-1, 0));
  EXPECT_EQ(nav->viewControllers().size(), depth);
}

// ---- the list page ------------------------------------------------------------------------

TEST_F(OverflowTest, MoreListPageShowsEveryEntryAndOpensIt) {
  launchDemo("1001");
  auto tabs = model_->tabBarController();
  // Five tabs, the last being the overflow list titled 更多.
  ASSERT_EQ(tabs->viewControllers().size(), 5u);
  ASSERT_TRUE(tabs->tapTab(4));
  auto nav = tab(4);
  auto list = std::dynamic_pointer_cast<shell::MoreTableViewController>(nav->topViewController());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->title(), "更多");
  EXPECT_EQ(tabs->viewControllers().back()->tabBarItem()->title(), "更多");
  const auto& entries = model_->moreViewControllers();
  ASSERT_EQ(list->viewControllers(), entries);

  auto table = list->tableView();
  // Entry icons arrive asynchronously; every entry needs one before the reload so the cells can
  // show it.
  ASSERT_TRUE(runUntil([&] {
    for (const auto& e : entries)
      if (!e->tabBarItem()->image()) return false;
    return true;
  }));
  table->reloadData();
  EXPECT_EQ(table->numberOfSections(), 1);
  ASSERT_EQ(table->numberOfRowsInSection(0), static_cast<int>(entries.size()));
  for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
    auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    ASSERT_NE(cell, nullptr);
    // Each row is a subtitle cell with reuse identifier cell, the entry's title and icon, and
    // empty detail text.
    EXPECT_EQ(cell->style(), ui::TableViewCell::Style::Subtitle);
    EXPECT_EQ(cell->reuseIdentifier(), "cell");
    EXPECT_EQ(cell->textLabel()->text(), entries[static_cast<std::size_t>(row)]->title());
    EXPECT_EQ(cell->imageView()->image(), entries[static_cast<std::size_t>(row)]->tabBarItem()->image());
    EXPECT_TRUE(cell->detailTextLabel()->text().empty());
  }

  // Tapping row 0 pushes the first entry and hides the tab bar.
  ASSERT_TRUE(table->tapRow(ui::IndexPath::forRow(0, 0)));
  EXPECT_EQ(nav->topViewController(), entries.front());
  EXPECT_FALSE(tabs->isTabBarShown());
}

}  // namespace
