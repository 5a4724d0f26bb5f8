/*
 * Tests view-controller lifecycle and the navigation, tab bar, modal and window containers. Every
 * RecordingController appends "name.event" to one shared journal, so the tests compare the exact
 * order of load and appearance calls. show() puts a root in a key window and then clears the
 * journal. The tests also cover refused pushes and their log lines, pops that release controllers,
 * weak parent links, content frames that depend on the bars, and a delegate that can veto tab
 * taps.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"
#include "UiFixture.h"

namespace {

using uitest::RecordingController;
using Journal = std::vector<std::string>;

class ControllerTest : public uitest::UiTest {
 protected:
  // One journal is shared by every controller the fixture makes, so calls from different
  // controllers keep their overall order.
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  std::shared_ptr<RecordingController> make(const std::string& name) {
    return std::make_shared<RecordingController>(name, journal);
  }
  // A visible window showing `root`; the journal starts empty afterwards.
  std::shared_ptr<ui::Window> show(const std::shared_ptr<ui::ViewController>& root) {
    auto window = ui::Window::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // The journal is cleared after the window is up, so the window's own initial calls do not
    // reach the assertions.
    journal->clear();
    return window;
  }
};

TEST_F(ControllerTest, ViewLoadsLazilyAndOnlyOnce) {
  auto vc = make("a");
  EXPECT_FALSE(vc->isViewLoaded());
  EXPECT_TRUE(journal->empty());
  auto first = vc->view();
  auto second = vc->view();
  EXPECT_TRUE(vc->isViewLoaded());
  EXPECT_EQ(first, second);
  // Two view() calls still give exactly one loadView and one viewDidLoad.
  EXPECT_EQ(*journal, (Journal{"a.loadView", "a.viewDidLoad"}));
  // The default loaded view takes the main screen's bounds.
  EXPECT_EQ(first->frame(), ui::Screen::main().bounds());
}

TEST_F(ControllerTest, ViewDidLoadMayReadTheViewWithoutLoadingAgain) {
  struct Reentrant : ui::ViewController {
    int loads = 0;
    std::shared_ptr<ui::View> seen;
    void loadView() override {
      ++loads;
      ViewController::loadView();
    }
    // view() called from inside viewDidLoad returns the view being loaded instead of loading
    // again, so loads stays 1.
    void viewDidLoad() override { seen = view(); }
  };
  auto vc = std::make_shared<Reentrant>();
  auto v = vc->view();
  EXPECT_EQ(vc->loads, 1);
  EXPECT_EQ(vc->seen, v);
}

TEST_F(ControllerTest, PushAndPopCallAppearanceInPlatformOrder) {
  auto root = make("root");
  auto nav = std::make_shared<ui::NavigationController>(root);
  auto window = show(nav);
  auto page = make("page");

  ASSERT_TRUE(nav->pushViewController(page, true));
  // The new page loads first, then both sides get their will calls, then their did calls.
  EXPECT_EQ(*journal, (Journal{"page.loadView", "page.viewDidLoad", "root.willDisappear", "page.willAppear",
                               "root.didDisappear", "page.didAppear"}));
  journal->clear();
  EXPECT_EQ(nav->popViewControllerAnimated(true), page);
  EXPECT_EQ(*journal, (Journal{"page.willDisappear", "root.willAppear", "page.didDisappear", "root.didAppear"}));
  // Popping detaches the page from its container.
  EXPECT_EQ(page->navigationController(), nullptr);
  EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(ControllerTest, ControllersOffScreenGetNoAppearanceCalls) {
  auto root = make("root");
  auto nav = std::make_shared<ui::NavigationController>(root);
  auto page = make("page");
  // nav is in no window, so whatever is logged contains no appearance call.
  nav->pushViewController(page, false);
  for (auto& entry : *journal) EXPECT_EQ(entry.find("Appear"), std::string::npos) << entry;
  // Showing the window later makes only the top page appear.
  journal->clear();
  auto window = ui::Window::create();
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  // Only the top page loads and appears. The root is never on screen.
  EXPECT_EQ(*journal, (Journal{"page.loadView", "page.viewDidLoad", "page.willAppear", "page.didAppear"}));
}

TEST_F(ControllerTest, SecondPushOfAControllerOnTheStackIsRefusedWithALogLine) {
  auto root = make("root");
  auto nav = std::make_shared<ui::NavigationController>(root);
  auto window = show(nav);
  auto page = make("page");
  ASSERT_TRUE(nav->pushViewController(page, true));

  base::log::Capture capture;
  EXPECT_FALSE(nav->pushViewController(page, true));
  // The root and nullptr are refused too, and the stack stays at two.
  EXPECT_FALSE(nav->pushViewController(root, true));
  EXPECT_FALSE(nav->pushViewController(nullptr, true));
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_EQ(nav->topViewController(), page);
  EXPECT_TRUE(capture.contains("already on the stack")) << capture.joined();
}

TEST_F(ControllerTest, AControllerOfAnotherStackIsNotPushed) {
  auto other = std::make_shared<ui::NavigationController>(make("other-root"));
  auto shared = make("shared");
  other->pushViewController(shared, false);
  auto nav = std::make_shared<ui::NavigationController>(make("root"));
  base::log::Capture capture;
  EXPECT_FALSE(nav->pushViewController(shared, false));
  // The refused controller keeps its link to the stack that holds it.
  EXPECT_EQ(shared->navigationController(), other);
  EXPECT_TRUE(capture.contains("another container"));
}

TEST_F(ControllerTest, PopToAndPopToRoot) {
  auto root = make("root");
  auto nav = std::make_shared<ui::NavigationController>(root);
  auto window = show(nav);
  auto a = make("a"), b = make("b"), c = make("c");
  nav->pushViewController(a, false);
  nav->pushViewController(b, false);
  nav->pushViewController(c, false);
  journal->clear();

  auto popped = nav->popToViewController(a, true);
  // The removed controllers come back in stack order, leaving a on top.
  EXPECT_EQ(popped, (ui::NavigationController::Stack{b, c}));
  EXPECT_EQ(nav->topViewController(), a);
  // Only the controller that was on screen disappears; the one in between never showed.
  EXPECT_EQ(*journal, (Journal{"c.willDisappear", "a.willAppear", "c.didDisappear", "a.didAppear"}));

  base::log::Capture capture;
  // c is no longer on the stack, so the call returns an empty list and logs.
  EXPECT_TRUE(nav->popToViewController(c, true).empty());
  EXPECT_TRUE(capture.contains("not on the stack"));

  EXPECT_EQ(nav->popToRootViewControllerAnimated(true), (ui::NavigationController::Stack{a}));
  // With only the root left, pop returns nullptr.
  EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);  // the root stays
  EXPECT_EQ(nav->viewControllers(), (ui::NavigationController::Stack{root}));
  // b, popped earlier, has lost its parent link.
  EXPECT_EQ(b->parentViewController(), nullptr);
}

TEST_F(ControllerTest, PoppedControllerIsReleasedByTheStack) {
  auto nav = std::make_shared<ui::NavigationController>(make("root"));
  std::weak_ptr<ui::ViewController> weak;
  {
    auto page = make("page");
    weak = page;
    nav->pushViewController(page, false);
    // The view is loaded as well. After the local pointer goes out of scope, only the stack keeps
    // page alive.
    page->view();
  }
  EXPECT_FALSE(weak.expired());
  nav->popViewControllerAnimated(false);
  // Popping drops the last strong reference.
  EXPECT_TRUE(weak.expired());
}

TEST_F(ControllerTest, ContainersAreFoundThroughWeakParents) {
  auto page = make("page");
  auto nav = std::make_shared<ui::NavigationController>(page);
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->setViewControllers({nav});
  // Containers are found by walking parents: page, then nav, then tabs.
  EXPECT_EQ(page->navigationController(), nav);
  EXPECT_EQ(page->tabBarController(), tabs);
  EXPECT_EQ(nav->tabBarController(), tabs);
  std::weak_ptr<ui::TabBarController> weakTabs = tabs;
  tabs.reset();
  EXPECT_TRUE(weakTabs.expired());
  // Parents are held weakly, so once tabs is destroyed the lookup returns null instead of keeping
  // it alive.
  EXPECT_EQ(nav->tabBarController(), nullptr);
}

TEST_F(ControllerTest, OpaqueBarPutsPagesBelowIt) {
  auto page = make("page");
  auto nav = std::make_shared<ui::NavigationController>(page);
  auto window = show(nav);
  // On this 320x568 screen a translucent bar lets the page run under it.
  EXPECT_EQ(page->view()->frame(), ui::Rect(0, 0, 320, 568));
  nav->navigationBar()->setTranslucent(false);
  nav->layoutContent();
  // After an explicit layoutContent, an opaque bar moves the page down 64 points, and its height
  // goes from 568 to 504.
  EXPECT_EQ(page->view()->frame(), ui::Rect(0, 64, 320, 504));
  nav->setNavigationBarHidden(true, false);
  EXPECT_EQ(page->view()->frame(), ui::Rect(0, 0, 320, 568));
}

TEST_F(ControllerTest, ModalPresentationAndDismissal) {
  auto root = make("root");
  auto window = show(root);
  auto modal = make("modal");
  bool completed = false;
  root->presentViewController(modal, true, [&] { completed = true; });
  // The completion has already run when present returns.
  EXPECT_TRUE(completed);
  EXPECT_EQ(root->presentedViewController(), modal);
  EXPECT_EQ(modal->presentingViewController(), root);
  EXPECT_EQ(*journal, (Journal{"modal.loadView", "modal.viewDidLoad", "root.willDisappear", "modal.willAppear",
                               "root.didDisappear", "modal.didAppear"}));
  journal->clear();
  modal->dismissViewController(true);  // a presented controller dismisses itself through its presenter
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(modal->presentingViewController(), nullptr);
  EXPECT_EQ(*journal, (Journal{"modal.willDisappear", "root.willAppear", "modal.didDisappear", "root.didAppear"}));
}

TEST_F(ControllerTest, WindowRootChangeSwapsAppearance) {
  auto first = make("first");
  auto window = show(first);
  auto second = make("second");
  window->setRootViewController(second);
  EXPECT_EQ(*journal, (Journal{"second.loadView", "second.viewDidLoad", "first.willDisappear", "second.willAppear",
                               "first.didDisappear", "second.didAppear"}));
  // The window stays key. The new root's view becomes its child and the old root's view is
  // detached.
  EXPECT_EQ(ui::Application::shared().keyWindow(), window);
  EXPECT_EQ(second->view()->superview(), window);
  EXPECT_EQ(first->view()->superview(), nullptr);
}

// ---- tab bar ---------------------------------------------------------------------------------

class Gatekeeper : public ui::TabBarControllerDelegate {
 public:
  std::shared_ptr<ui::ViewController> refused;
  std::vector<std::string> asked, selected;
  bool shouldSelectViewController(ui::TabBarController&, const std::shared_ptr<ui::ViewController>& vc) override {
    asked.push_back(vc->title());
    // Every tapped controller is recorded, and only the one stored in refused is vetoed. While
    // refused is null, none is vetoed.
    return vc != refused;
  }
  void didSelectViewController(ui::TabBarController&, const std::shared_ptr<ui::ViewController>& vc) override {
    selected.push_back(vc->title());
  }
};

TEST_F(ControllerTest, TabTapAsksTheDelegateWhichMayRefuse) {
  auto a = make("a"), b = make("b"), more = make("more");
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->setViewControllers({a, b, more});
  auto gate = std::make_shared<Gatekeeper>();
  gate->refused = more;
  tabs->setDelegate(gate);
  auto window = show(tabs);

  EXPECT_TRUE(tabs->tapTab(1));
  EXPECT_EQ(tabs->selectedIndex(), 1);
  EXPECT_EQ(*journal, (Journal{"b.loadView", "b.viewDidLoad", "a.willDisappear", "b.willAppear", "a.didDisappear",
                               "b.didAppear"}));
  journal->clear();

  // A vetoed tap leaves the selection and the journal unchanged, and never loads the refused view.
  EXPECT_FALSE(tabs->tapTab(2));
  EXPECT_EQ(tabs->selectedIndex(), 1);
  EXPECT_EQ(tabs->selectedViewController(), b);
  EXPECT_TRUE(journal->empty());
  EXPECT_FALSE(more->isViewLoaded());

  // An index out of range is refused without asking, so asked holds only b and more.
  EXPECT_FALSE(tabs->tapTab(7));
  EXPECT_EQ(gate->asked, (std::vector<std::string>{"b", "more"}));
  EXPECT_EQ(gate->selected, (std::vector<std::string>{"b"}));

  // Selection by code does not ask.
  tabs->setSelectedIndex(2);
  EXPECT_EQ(tabs->selectedIndex(), 2);
  EXPECT_EQ(gate->asked.size(), 2u);
}

TEST_F(ControllerTest, SecondTapOnTheShownTabPopsItsStackToTheRoot) {
  auto root = make("root");
  auto nav = std::make_shared<ui::NavigationController>(root);
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->setViewControllers({nav, make("other")});
  auto window = show(tabs);
  nav->pushViewController(make("page"), false);
  // Tapping the tab already shown returns true and pops its stack back to the root.
  EXPECT_TRUE(tabs->tapTab(0));
  EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(ControllerTest, TabsTakeTheirItemsAndKeepAValidSelection) {
  auto a = make("首页"), b = make("更多");
  b->tabBarItem()->setBadgeValue("3");
  auto tabs = std::make_shared<ui::TabBarController>();
  // {a, b, a, nullptr} reduces to {a, b}.
  tabs->setViewControllers({a, b, a, nullptr});  // duplicates and nulls are dropped
  ASSERT_EQ(tabs->viewControllers().size(), 2u);
  EXPECT_EQ(tabs->selectedIndex(), 0);
  auto bar = tabs->tabBar();
  ASSERT_EQ(bar->items().size(), 2u);
  EXPECT_EQ(bar->items()[1]->title(), "更多");
  EXPECT_EQ(bar->selectedItem(), a->tabBarItem());
  tabs->setSelectedIndex(1);
  tabs->setViewControllers({b});
  // Index 1 is out of range for one controller, so the selection resets to 0. a is no longer
  // listed and loses its tab bar link.
  EXPECT_EQ(tabs->selectedIndex(), 0);
  EXPECT_EQ(tabs->selectedViewController(), b);
  EXPECT_EQ(a->tabBarController(), nullptr);
}

TEST_F(ControllerTest, PushedPageThatHidesTheBottomBarHidesTheTabBar) {
  auto nav = std::make_shared<ui::NavigationController>(make("root"));
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->tabBar()->setTranslucent(false);
  tabs->setViewControllers({nav});
  auto window = show(tabs);
  EXPECT_TRUE(tabs->isTabBarShown());
  // The opaque tab bar takes 568-519=49 points from the navigation view.
  EXPECT_EQ(nav->view()->frame(), ui::Rect(0, 0, 320, 519));
  auto page = make("page");
  page->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(page, true);
  EXPECT_FALSE(tabs->isTabBarShown());
  // The hiding page makes the navigation view grow to the full 568. Popping it brings the bar
  // back.
  EXPECT_EQ(nav->view()->frame(), ui::Rect(0, 0, 320, 568));
  nav->popViewControllerAnimated(true);
  EXPECT_TRUE(tabs->isTabBarShown());
}

}  // namespace
