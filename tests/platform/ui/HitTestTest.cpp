// Taps as a person meets them: only what is shown, on top and in the key window takes a tap;
// alerts, picker sheets and blocking overlays take every tap themselves.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/StringPicker.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"
#include "UiFixture.h"

namespace {

class HitTest : public uitest::UiTest {
 public:
  // Frame (0, 64, 320, 504) is in window coordinates, so the page starts 64 points down. The
  // button therefore sits at window points (20, 104) to (120, 148).
  std::shared_ptr<ui::View> page;
  // Panel and page share the same origin, and the button's frame (20, 40, 100, 44) lies wholly
  // inside the panel's 320 × 200. Hiding, fading, disabling or shrinking the panel is seen through
  // the button.
  std::shared_ptr<ui::View> panel;
  std::shared_ptr<ui::Button> login;
  std::shared_ptr<ui::Window> window;
  // Counts how many times the button's touch-up-inside handler ran; build() puts it back to zero.
  int taps = 0;

  // The base set-up runs first, because build() uses the fixture's resetAll, windows_ and
  // showInWindow.
  void SetUp() override {
    UiTest::SetUp();
    build();
  }
  // A page under a 64-point bar holding a panel with the "登录" button.
  void build() {
    // The table test calls build() once per case, so the windows, overlays and counts a previous
    // case left are cleared before a new page is laid out.
    resetAll();
    windows_.clear();
    taps = 0;
    page = std::make_shared<ui::View>(ui::Rect(0, 64, 320, 504));
    panel = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 200));
    login = ui::Button::create(ui::Button::Type::Custom, ui::Rect(20, 40, 100, 44));
    login->setTitle("登录");
    login->addTarget(ui::ControlEventTouchUpInside, [this](ui::Control&) { ++taps; });
    panel->addSubview(login);
    page->addSubview(panel);
    // The window is kept so later tests can add full-window views in front of everything in it or
    // give it a root view controller.
    window = showInWindow({page});
  }
  // A view over the page; `frame` in the page's coordinates.
  std::shared_ptr<ui::View> cover(const ui::Rect& frame) {
    auto v = std::make_shared<ui::View>(frame);
    page->addSubview(v);
    return v;
  }
  // The overlay is shown in the page without animation; its interaction type decides whether
  // touches reach the button beneath.
  std::shared_ptr<ui::ProgressHUD> hud(ui::ProgressHUD::InteractionType type) {
    auto h = ui::ProgressHUD::create();
    h->setText("加载中");
    h->setInteractionType(type);
    h->showInView(page, false);
    return h;
  }
};

// Each case rebuilds the fixture, applies its arrange step, then checks that the predicted
// refusal, the tap's result, the handler count and the recorded refusal all agree; an empty
// refusal means the tap is taken.
TEST_F(HitTest, OnlyAControlAPersonCouldReachTakesTheTap) {
  using IT = ui::ProgressHUD::InteractionType;
  struct Case {
    const char* what;
    std::function<void(HitTest&)> arrange;
    const char* refusal;  // empty: the tap is taken
  };
  // Geometry behind the cover cases, in page coordinates. The button spans x 20–120 and y 40–84. A
  // cover of width 70 hides only x 20–70, so half the button still takes the tap. The cover at y
  // 300–504 lies below the panel's 200 points, so it meets neither the panel nor the button. The
  // view inserted at index 0 sits behind the panel. Alpha 0.5 is still taken, while 0.01 is
  // refused.
  const Case cases[] = {
      {"plain", [](HitTest&) {}, ""},
      {"alert", [](HitTest&) { ui::AlertView::create("提示", "网络错误", "确定")->show(); },
       "refused: an alert \"提示\" is showing"},
      {"picker", [](HitTest& t) { ui::StringPicker::show("性别", {"男", "女"}, 0, {}, {}, t.page); },
       "refused: a picker sheet is showing"},
      {"hidden", [](HitTest& t) { t.login->setHidden(true); }, "refused: \"登录\" is hidden"},
      {"hidden parent", [](HitTest& t) { t.panel->setHidden(true); }, "refused: \"登录\" is inside a hidden View"},
      {"faded parent", [](HitTest& t) { t.panel->setAlpha(0.01); }, "refused: \"登录\" is inside a transparent View"},
      {"half-faded parent", [](HitTest& t) { t.panel->setAlpha(0.5); }, ""},
      {"parent takes no touches", [](HitTest& t) { t.panel->setUserInteractionEnabled(false); },
       "refused: \"登录\" is inside a View that takes no touches"},
      {"disabled", [](HitTest& t) { t.login->setEnabled(false); }, "refused: \"登录\" is disabled"},
      {"detached", [](HitTest& t) { t.panel->removeFromSuperview(); }, "refused: \"登录\" is in no window"},
      {"other key window", [](HitTest& t) { t.showInWindow({}); }, "refused: \"登录\" is not in the key window"},
      {"blocking overlay", [](HitTest& t) { t.hud(IT::BlockAllTouches); },
       "refused: a progress overlay \"加载中\" blocks touches"},
      // The panel sits in the middle of the page, far from the button.
      {"overlay blocking on its panel", [](HitTest& t) { t.hud(IT::BlockTouchesOnHUDView); }, ""},
      {"overlay blocking nothing", [](HitTest& t) { t.hud(IT::BlockNoTouches); }, ""},
      {"dimming view over it", [](HitTest& t) { t.cover(ui::Rect(0, 0, 320, 504))->setName("dim"); },
       "refused: \"登录\" is covered by a View #dim"},
      {"view over half of it", [](HitTest& t) { t.cover(ui::Rect(0, 0, 70, 504)); }, ""},
      {"hidden view over it", [](HitTest& t) { t.cover(ui::Rect(0, 0, 320, 504))->setHidden(true); }, ""},
      {"view over it taking no touches",
       [](HitTest& t) { t.cover(ui::Rect(0, 0, 320, 504))->setUserInteractionEnabled(false); }, ""},
      {"label over it", [](HitTest& t) { t.page->addSubview(std::make_shared<ui::Label>(ui::Rect(0, 0, 320, 504))); }, ""},
      {"view behind it", [](HitTest& t) { t.page->insertSubview(std::make_shared<ui::View>(t.page->bounds()), 0); }, ""},
      {"view beside its parent",
       [](HitTest& t) { t.cover(ui::Rect(0, 300, 320, 204)); }, ""},
      // A bar laid out 0 points high: its items keep their frames, but no touch lands in it.
      {"parent of no height", [](HitTest& t) { t.panel->setFrame(ui::Rect(0, 0, 320, 0)); },
       "refused: \"登录\" is inside a View of no size"},
      {"no width", [](HitTest& t) { t.login->setFrame(ui::Rect(20, 40, 0, 44)); }, "refused: \"登录\" has no size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilt per case, so exactly one arrange step has acted on the layout checked below.
    build();
    c.arrange(*this);
    // refusalFor only predicts; it is checked before tap so that a prediction which disagreed with
    // the real tap would fail here.
    EXPECT_EQ(ui::Driver::refusalFor(*login), c.refusal);
    const bool taken = ui::Driver::tap(login);
    // std::string turns the C string into a value whose emptiness decides whether the tap must
    // have been taken.
    EXPECT_EQ(taken, std::string(c.refusal).empty());
    // A taken tap runs the handler exactly once; a refused one never runs it.
    EXPECT_EQ(taps, taken ? 1 : 0);
    // lastRefusal records the outcome of the tap just made, and it is empty after a taken one.
    EXPECT_EQ(ui::Driver::lastRefusal(), c.refusal);
  }
}

// A blocking overlay and an alert are up together: the button is refused, yet the alert's own
// buttons still answer. Once the overlay is gone, a picker sheet refuses the button and answers
// only while nothing covers it.
TEST_F(HitTest, AlertsAndPickersStillTakeTheirOwnPresses) {
  auto busy = hud(ui::ProgressHUD::InteractionType::BlockAllTouches);
  // Starts at -1 so that a handler call with any valid index, even 0, is seen.
  int pressed = -1;
  auto alert = ui::AlertView::create("提示", "确定退出？", "取消", {"确定"});
  alert->setHandler([&](ui::AlertView&, int index) { pressed = index; });
  alert->show();
  // The refusal names the alert, not the blocking overlay that is also showing.
  EXPECT_FALSE(ui::Driver::tap(login));
  EXPECT_EQ(ui::Driver::lastRefusal(), "refused: an alert \"提示\" is showing");
  // The alert has a cancel title and one other title, so index 5 is past its buttons.
  EXPECT_FALSE(ui::Driver::pressAlertButton(5));
  EXPECT_EQ(ui::Driver::lastRefusal(), "refused: the alert has no button 5");
  // Pressed although the overlay blocks all touches; a press that succeeds clears the last
  // refusal.
  EXPECT_TRUE(ui::Driver::pressAlertButton(1));
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(ui::Driver::lastRefusal(), "");

  // Dismissed without animation so that from here on only the picker stands between the button and
  // a tap.
  busy->dismiss(false);
  std::string picked;
  // Two rows, row 0 first; the callback keeps the chosen string, so an empty `picked` shows no row
  // was chosen.
  ui::StringPicker::show("性别", {"男", "女"}, 0, [&](ui::StringPicker&, std::size_t, const std::string& v) { picked = v; },
                         {}, page);
  EXPECT_FALSE(ui::Driver::tap(login));
  // Only rows 0 and 1 exist.
  EXPECT_FALSE(ui::Driver::choosePickerRow(2));
  EXPECT_EQ(ui::Driver::lastRefusal(), "refused: the picker has no row 2");
  // A sheet put over the whole window later covers the picker too.
  auto sheet = std::make_shared<ui::View>(window->bounds());
  sheet->setName("shareSheet");
  // Added to the window after the picker was shown, so it lies in front of the sheet.
  window->addSubview(sheet);
  EXPECT_FALSE(ui::Driver::choosePickerRow(1));
  EXPECT_EQ(ui::Driver::lastRefusal(), "refused: the picker sheet is covered by a View #shareSheet");
  // Cancelling is refused as choosing is while the sheet is covered, and no callback runs.
  EXPECT_FALSE(ui::Driver::cancelPicker());
  EXPECT_TRUE(picked.empty());
  sheet->removeFromSuperview();
  // Row 1 is the second string, "女".
  EXPECT_TRUE(ui::Driver::choosePickerRow(1));
  EXPECT_EQ(picked, "女");
  // Choosing a row closed the sheet, so there is nothing to cancel.
  EXPECT_FALSE(ui::Driver::cancelPicker());
  EXPECT_EQ(ui::Driver::lastRefusal(), "refused: no picker sheet is showing");
  // With alert, overlay and picker gone, this is the first tap the button takes in this test.
  EXPECT_TRUE(ui::Driver::tap(login));
  EXPECT_EQ(taps, 1);
}

// A custom-view item is tapped through its view and a titled item through tapBarButtonItem; both
// are refused when the bar is hidden, covered, or no longer shows the item.
TEST_F(HitTest, BarItemsAreTouchedWhereTheirBarIs) {
  auto top = std::make_shared<ui::ViewController>();
  auto search = ui::Button::create(ui::Button::Type::Custom, ui::Rect(0, 0, 15, 44));
  search->setTitle("搜索");
  int searches = 0;
  search->addTarget(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++searches; });
  top->navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(search));
  int shares = 0;
  auto share = ui::BarButtonItem::withTitle("分享", ui::BarButtonItem::Style::Plain, [&](ui::BarButtonItem&) { ++shares; });
  top->navigationItem()->setLeftBarButtonItem(share);
  auto nav = std::make_shared<ui::NavigationController>(top);
  window->setRootViewController(nav);

  EXPECT_TRUE(ui::Driver::tap(search));
  EXPECT_TRUE(ui::Driver::tapBarButtonItem(*share));
  EXPECT_EQ(searches, 1);
  EXPECT_EQ(shares, 1);

  // Hidden without animation, so the refusal below sees the final state.
  nav->setNavigationBarHidden(true, false);
  EXPECT_FALSE(ui::Driver::tap(search));
  EXPECT_EQ(ui::Driver::lastRefusal(), "refused: \"搜索\" is inside a hidden NavigationBar");
  EXPECT_FALSE(ui::Driver::tapBarButtonItem(*share));
  nav->setNavigationBarHidden(false, false);
  // A full-window overlay in front covers the bar too.
  auto dim = std::make_shared<ui::View>(window->bounds());
  window->addSubview(dim);
  EXPECT_FALSE(ui::Driver::tap(search));
  // The overlay has no name, so the refusal carries no "#name" part, unlike a named view.
  EXPECT_EQ(ui::Driver::lastRefusal(), "refused: \"搜索\" is covered by a View");
  dim->removeFromSuperview();

  // An item no bar shows.
  top->navigationItem()->setRightBarButtonItems({});
  // Emptying the right items takes the custom view out of the bar, so it is in no window and its
  // handler count stays at one.
  EXPECT_FALSE(ui::Driver::tap(search));
  EXPECT_EQ(ui::Driver::lastRefusal(), "refused: \"搜索\" is in no window");
  EXPECT_EQ(searches, 1);
}

// A tab bar hidden by a pushed page lets that page's own bottom bar take taps over the same area,
// and its tabs are refused. Once the page is popped, the tab bar shows again and covers a button
// laid under it.
TEST_F(HitTest, ATabBarAPushedPageHidesCoversNothing) {
  auto tabs = std::make_shared<ui::TabBarController>();
  auto home = std::make_shared<ui::ViewController>();
  auto nav = std::make_shared<ui::NavigationController>(home);
  tabs->setViewControllers({nav, std::make_shared<ui::ViewController>()});
  window->setRootViewController(tabs);
  // A pushed page with a bottom bar of its own where the tab bar would be.
  auto product = std::make_shared<ui::ViewController>();
  product->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(product, false);
  // The bottom bar is placed at the foot of the pushed view, TabBar::kHeight tall, where the tab
  // bar would be.
  const double height = product->view()->bounds().height();
  auto bottomBar = std::make_shared<ui::View>(ui::Rect(0, height - ui::TabBar::kHeight, 320, ui::TabBar::kHeight));
  auto favourite = ui::Button::create(ui::Button::Type::Custom, ui::Rect(220, 0, 100, ui::TabBar::kHeight));
  favourite->setTitle("收藏");
  int favourites = 0;
  favourite->addTarget(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++favourites; });
  bottomBar->addSubview(favourite);
  product->view()->addSubview(bottomBar);
  // Both assertions together make the test mean something: the tab bar is hidden yet its frame
  // still overlaps the button, so only its being hidden lets the tap through.
  ASSERT_FALSE(tabs->isTabBarShown());
  ASSERT_TRUE(tabs->tabBar()->frameInWindow().intersects(favourite->frameInWindow()));

  EXPECT_EQ(ui::Driver::refusalFor(*favourite), "");
  EXPECT_TRUE(ui::Driver::tap(favourite));
  EXPECT_FALSE(ui::Driver::tapTab(*tabs, 1));
  EXPECT_EQ(ui::Driver::lastRefusal(), "refused: the tab bar is hidden");
  // The query walks the window for the title; describe() is printed only when an expectation
  // fails.
  const ui::ViewQuery query(window);
  const auto* button = query.find("收藏");
  ASSERT_TRUE(button) << query.describe();
  EXPECT_GT(button->number, 0) << query.describe();
  // Tapping through the query is the second tap on the button, hence a count of two.
  EXPECT_TRUE(ui::ViewQuery::tap(*button));
  EXPECT_EQ(favourites, 2);

  // Back on the root page the bar shows again and lies over what is under it.
  nav->popViewControllerAnimated(false);
  // The tab bar's window frame is moved into the page's coordinates by subtracting the page's
  // origin. A bar at y 500 over a page starting at y 64 puts the button at y 436.
  const ui::Rect bar = tabs->tabBar()->frameInWindow();
  const ui::Rect page = home->view()->frameInWindow();
  auto under = ui::Button::create(ui::Button::Type::Custom,
                                  ui::Rect(bar.minX() - page.minX(), bar.minY() - page.minY(), bar.width(), bar.height()));
  under->setTitle("下面");
  home->view()->addSubview(under);
  // The button is refused because the tab bar, now shown, lies over its whole frame.
  EXPECT_EQ(ui::Driver::refusalFor(*under), "refused: \"下面\" is covered by a TabBar");
  EXPECT_TRUE(ui::Driver::tapTab(*tabs, 1));
}

// While a controller is presented, the presenter's button is refused and the presented page's
// button is taken. After dismissal the presented button is in no window and the presenter's button
// takes taps again.
TEST_F(HitTest, APresentedPageCoversThePresenter) {
  auto presenter = std::make_shared<ui::ViewController>();
  presenter->view()->addSubview(login);
  window->setRootViewController(presenter);
  auto sheet = std::make_shared<ui::ViewController>();
  auto close = ui::Button::create(ui::Button::Type::Custom, ui::Rect(10, 30, 60, 44));
  close->setTitle("关闭");
  sheet->view()->addSubview(close);
  presenter->presentViewController(sheet, false);
  EXPECT_FALSE(ui::Driver::tap(login));
  EXPECT_TRUE(ui::Driver::tap(close));
  presenter->dismissViewController(false);
  // Dismissed without animation, so the sheet's view has already left the window.
  EXPECT_FALSE(ui::Driver::tap(close));
  EXPECT_EQ(ui::Driver::lastRefusal(), "refused: \"关闭\" is in no window");
  EXPECT_TRUE(ui::Driver::tap(login));
}

}  // namespace
