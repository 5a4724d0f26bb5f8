// The messages page against the demo portal: the lists it loads, the switch, the navigation
// rule before and after a list's first load, refused schemes; and the segmented switch alone.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/Config.h"
#include "platform/base/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ProgressHUD.h"
#include "shell/NativePages.h"
#include "shell/bridge/ScreenRegistry.h"
#include "shell/messages/MessageViewController.h"
#include "shell/messages/QDSegmentedButton.h"
#include "shell/more/OverflowTestFixture.h"
#include "shell/web/LevelOneViewController.h"

namespace {

using shell::MessageViewController;
using shell::QDSegmentedButton;

// Each test starts from the overflow fixture with the native pages registered, since openMessages
// takes its page from the screen registry.
class MessagesPageTest : public overflowtest::OverflowTest {
 protected:
  void SetUp() override {
    OverflowTest::SetUp();
    shell::native_pages::registerAll();
  }

  // Launches the portal, logs in, and opens the messages page as the bridge does.
  std::shared_ptr<MessageViewController> openMessages(const std::string& appid) {
    // Launching and logging in come first, so the page belongs to a logged-in session of that
    // appid; a registry screen that is not a MessageViewController yields null, which every test
    // asserts against.
    launchDemo(appid);
    logIn();
    auto page = std::dynamic_pointer_cast<MessageViewController>(shell::ScreenRegistry::shared().messageScreen());
    if (!page) return nullptr;
    page->setHidesBottomBarWhenPushed(true);
    // Pushed onto the first tab's stack without animation, so the stack holds it at once and the
    // tests only wait for its list.
    tab(0)->pushViewController(page, false);
    return page;
  }

  // True only if the web view stops loading within runUntil's wait and the page then reports
  // isFirst; a failed load leaves isFirst false, as the https test shows, so it counts as not
  // loaded.
  bool loaded(MessageViewController& page) {
    return runUntil([&] { return !page.aWebView()->isLoading(); }) && page.isFirst();
  }

  // Expected list URL, with the appid spliced in raw: action custom_index and appid 1002 give
  // hostURL + index.php?m=message&c=index&a=custom_index&appid=1002&shopid=1&memberid=6, so it
  // only fits plain appids.
  static std::string list(const char* action, const std::string& appid) {
    return foundation::Config::sharedConfig().hostURL() + "index.php?m=message&c=index&a=" + action +
           "&appid=" + appid + "&shopid=1&memberid=6";
  }
};

TEST_F(MessagesPageTest, FirstDisplayLoadsTheCustomerServiceList) {
  auto page = openMessages("1002");
  ASSERT_NE(page, nullptr);
  // Right after the push the first load has not finished, so isFirst is still false.
  EXPECT_FALSE(page->isFirst());
  ASSERT_TRUE(loaded(*page));
  EXPECT_EQ(page->aWebView()->currentURL(), list("custom_index", "1002"));
  // The list URL carries no session_id even though the session is logged in.
  EXPECT_EQ(page->aWebView()->currentURL().find("session_id"), std::string::npos);
  EXPECT_EQ(page->aWebView()->title(), "客服消息");
  // The overlay and the activity indicator are gone once the list is in.
  advance(0.5);
  EXPECT_TRUE(ui::ProgressHUD::hudsForView(*page->view()).empty());
  EXPECT_FALSE(ui::Application::shared().isNetworkActivityIndicatorVisible());

  auto segments = page->segmented()->buttonAry();
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0]->currentTitle(), "客服消息");
  EXPECT_EQ(segments[1]->currentTitle(), "系统消息");
  EXPECT_TRUE(segments[0]->isSelected());
  EXPECT_FALSE(segments[1]->isSelected());
}

TEST_F(MessagesPageTest, SegmentsSwitchAndReloadTheLists) {
  auto page = openMessages("1002");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(loaded(*page));
  auto segments = page->segmented()->buttonAry();

  // Driver::tap fails when the button cannot be tapped, and lastRefusal says why; the tap clears
  // isFirst until the system list lands.
  ASSERT_TRUE(ui::Driver::tap(segments[1])) << ui::Driver::lastRefusal();
  EXPECT_FALSE(page->isFirst());
  ASSERT_TRUE(loaded(*page));
  EXPECT_EQ(page->aWebView()->currentURL(), list("system_index", "1002"));
  EXPECT_EQ(page->aWebView()->title(), "系统消息");
  EXPECT_TRUE(segments[1]->isSelected());
  EXPECT_FALSE(segments[0]->isSelected());

  // The segment already selected loads its list again.
  ASSERT_TRUE(ui::Driver::tap(segments[1])) << ui::Driver::lastRefusal();
  // Tapping the selected segment still starts a new load at once.
  EXPECT_FALSE(page->isFirst());
  EXPECT_TRUE(page->aWebView()->isLoading());
  ASSERT_TRUE(loaded(*page));
  EXPECT_EQ(page->aWebView()->currentURL(), list("system_index", "1002"));
}

TEST_F(MessagesPageTest, LinkAfterTheFirstLoadPushesAPage) {
  auto page = openMessages("1002");
  ASSERT_NE(page, nullptr);
  auto nav = tab(0);
  const auto depth = nav->viewControllers().size();

  // While the list loads, its own requests load in place.
  const std::string link = foundation::Config::sharedConfig().hostURL() +
                           "index.php?m=content&c=index&a=news&catid=5&id=1&appid=1002";
  auto request = web::WebView::requestWithURL(link);
  // While the first load runs, a request of type Other is let through to load in place and nothing
  // is pushed.
  EXPECT_TRUE(page->shouldStartLoadWithRequest(*page->aWebView(), request, web::NavigationType::Other, false));
  EXPECT_EQ(nav->viewControllers().size(), depth);

  ASSERT_TRUE(loaded(*page));
  ASSERT_NE(page->aWebView()->html().find(link), std::string::npos);
  // After the first load the page refuses to follow the link in place; the push it triggers
  // happens on the main loop, hence the drain before counting.
  EXPECT_FALSE(page->aWebView()->followLink(link));
  drain();
  ASSERT_EQ(nav->viewControllers().size(), depth + 1);
  auto pushed = std::dynamic_pointer_cast<shell::LevelOneViewController>(nav->topViewController());
  ASSERT_NE(pushed, nullptr);
  EXPECT_TRUE(pushed->hidesBottomBarWhenPushed());
  ASSERT_TRUE(pushed->request().has_value());
  EXPECT_EQ(pushed->request()->url, link);
  // The list stays as it was.
  EXPECT_EQ(page->aWebView()->currentURL(), list("custom_index", "1002"));
}

TEST_F(MessagesPageTest, OtherSchemesAreRefused) {
  auto page = openMessages("1002");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(loaded(*page));
  auto nav = tab(0);
  const auto depth = nav->viewControllers().size();
  // Each URL is asked twice, during a reload started by requestURLWithIndex(0) and after it lands;
  // upper-case HTTP, https against the demo host and the others are refused in both states.
  for (const char* url : {"ftp://127.0.0.1/list", "javascript:alert(1)", "tel:10086", "HTTP://127.0.0.1/x",
                          "https://127.0.0.1/x", "file:///etc/passwd"}) {
    for (bool first : {false, true}) {
      if (!first) page->requestURLWithIndex(0);  // during a first load as well
      EXPECT_FALSE(page->shouldStartLoadWithRequest(*page->aWebView(), web::WebView::requestWithURL(url),
                                                    web::NavigationType::LinkClicked, true))
          << url;
      // The reload must finish so the next URL starts from a loaded page.
      ASSERT_TRUE(loaded(*page));
    }
  }
  EXPECT_EQ(nav->viewControllers().size(), depth);
}

// With an https host the https list URL passes, while ftp is still refused.
TEST_F(MessagesPageTest, AnHttpsBackendShowsItsLists) {
  // Nothing listens there: only the decision is asked, and the load fails quietly.
  configure("1002", "https://127.0.0.1:9/");
  auto page = MessageViewController::init();
  ASSERT_NE(page, nullptr);
  // Asking for the view builds it with the web view that the calls below use.
  page->view();
  EXPECT_EQ(MessageViewController::listURL(0),
            "https://127.0.0.1:9/index.php?m=message&c=index&a=custom_index&appid=1002&shopid=1&memberid=6");
  EXPECT_TRUE(page->shouldStartLoadWithRequest(
      *page->aWebView(), web::WebView::requestWithURL(MessageViewController::listURL(1)), web::NavigationType::Other, true));
  EXPECT_FALSE(page->shouldStartLoadWithRequest(*page->aWebView(), web::WebView::requestWithURL("ftp://127.0.0.1:9/"),
                                                web::NavigationType::Other, true));
  ASSERT_TRUE(runUntil([&] { return !page->aWebView()->isLoading(); }));
  EXPECT_FALSE(page->isFirst()) << "a failed load leaves isFirst";
  // Half a second later no progress overlay is left after the failure.
  advance(0.5);
  EXPECT_TRUE(ui::ProgressHUD::hudsForView(*page->view()).empty());
}

// Each list URL keeps exactly six query items in order, and the appid with its ampersand, space
// and hash decodes back as one value.
TEST_F(MessagesPageTest, ListUrlsCarryTheAppidAsOneValue) {
  // An appid that would add fields (or cut the query) if it went in unescaped.
  configure("a&shopid=9 #", "http://127.0.0.1:9/");
  using Items = std::vector<std::pair<std::string, std::string>>;
  for (const char* action : {"custom_index", "system_index"}) {
    const auto url = MessageViewController::listURL(std::string(action) == "custom_index" ? 0 : 1);
    // rfind at position 0 is a prefix test on the configured host plus index.php?.
    EXPECT_EQ(url.rfind("http://127.0.0.1:9/index.php?", 0), 0u) << url;
    EXPECT_EQ(base::url::queryItems(url), (Items{{"m", "message"},
                                                 {"c", "index"},
                                                 {"a", action},
                                                 {"appid", "a&shopid=9 #"},
                                                 {"shopid", "1"},
                                                 {"memberid", "6"}}))
        << url;
  }
}

// ---- the switch alone ----------------------------------------------------------------------

class SegmentedButtonTest : public ::testing::Test {
 protected:
  // Three titles in a 300 × 40 frame; the callback records each reported index.
  void SetUp() override {
    control_ = QDSegmentedButton::initWithFrame(ui::Rect(0, 0, 300, 40));
    control_->initWithTitles({"甲", "乙", "丙"}, [this](std::size_t index) { presses_.push_back(index); });
  }
  std::vector<bool> shown() const {
    std::vector<bool> out;
    for (const auto& b : control_->buttonAry()) out.push_back(b->isSelected());
    return out;
  }
  void press(std::size_t index) { control_->buttonAry()[index]->sendActions(ui::ControlEventTouchUpInside); }

  std::shared_ptr<QDSegmentedButton> control_;
  std::vector<std::size_t> presses_;
};

// 300 points over three segments gives 100 each, so segment 1 starts at x 100; each is inset 1
// point top and bottom, 40 − 2 = 38 high, and its tag is its index.
TEST_F(SegmentedButtonTest, SegmentsSplitTheFrameAndTheFirstIsSelectedWithoutACall) {
  ASSERT_EQ(control_->buttonAry().size(), 3u);
  EXPECT_EQ(control_->buttonAry()[1]->frame(), ui::Rect(100, 1, 100, 38));
  EXPECT_EQ(control_->buttonAry()[2]->tag(), 2);
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(presses_.empty());
}

// Default mode keeps one selection, and pressing the selected segment again is still reported.
TEST_F(SegmentedButtonTest, ModeZeroSelectsOneAndReportsEveryPress) {
  press(2);
  press(2);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(presses_, (std::vector<std::size_t>{2, 2}));
}

// Display skips indexes past the last segment, yet selectedIndexes keeps them as set: after
// setSelectedIndex(3) nothing shows while {3} is stored.
TEST_F(SegmentedButtonTest, UpdateButtonsIgnoresPositionsBeyondTheLast) {
  control_->setSelectedIndexes({1, 7});
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
  control_->setSelectedIndex(3);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(control_->selectedIndexes(), QDSegmentedButton::Indexes{3});
}

// Mode 1 stores the pressed index and calls back, but no segment ever shows selected.
TEST_F(SegmentedButtonTest, ModeOneNeverShowsASelection) {
  control_->setQdSegmentedButtonMode(1);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
  press(1);
  EXPECT_EQ(control_->selectedIndexes(), QDSegmentedButton::Indexes{1});
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(presses_, std::vector<std::size_t>{1});
}

// Mode 2 toggles from the initial selection of 0: pressing 2 adds it, 0 removes 0, 2 again removes
// 2, leaving none; every press is reported.
TEST_F(SegmentedButtonTest, ModeTwoToggles) {
  control_->setQdSegmentedButtonMode(2);
  press(2);
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, true}));
  press(0);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
  press(2);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(control_->selectedIndexes().empty());
  EXPECT_EQ(presses_, (std::vector<std::size_t>{2, 0, 2}));
}

// With no buttons, selecting and updating do nothing, and a press from a view that is not a
// segment calls nothing back.
TEST_F(SegmentedButtonTest, NoButtonsNoWork) {
  auto empty = QDSegmentedButton::initWithFrame(ui::Rect(0, 0, 100, 30));
  empty->setSelectedIndex(0);
  empty->updateButtons();
  EXPECT_TRUE(empty->buttonAry().empty());
  ui::View notAButton;
  control_->segmentButtonPressed(notAButton);
  EXPECT_TRUE(presses_.empty());
}

}  // namespace
