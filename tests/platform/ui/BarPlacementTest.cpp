// Pages stand under an opaque navigation bar and behind a translucent or hidden one, whenever
// the bar changes, and what a page holds follows the page's bounds.
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SideMenuContainer.h"
#include "platform/ui/Window.h"
#include "UiFixture.h"

namespace {

// A page whose one subview is pinned to its edges by rules, as a web page container's web view.
class PinnedPage : public ui::ViewController {
 public:
  std::shared_ptr<ui::View> content = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 568));
  bool opaqueBar = false;
  void viewDidLoad() override {
    auto page = view();
    page->addSubview(content);
    content->setTranslatesAutoresizingMaskIntoConstraints(false);
    std::map<std::string, std::shared_ptr<ui::View>> views = {{"content", content}};
    page->addConstraints(ui::LayoutConstraint::constraintsWithVisualFormat("H:|[content]|", ui::LayoutFormatNone, views));
    page->addConstraints(ui::LayoutConstraint::constraintsWithVisualFormat("V:|[content]|", ui::LayoutFormatNone, views));
  }
  // As the application's base page does: the bar turns opaque once the page is on screen.
  void viewWillAppear(bool) override {
    if (opaqueBar && navigationController()) navigationController()->navigationBar()->setTranslucent(false);
  }
};

class BarPlacementTest : public uitest::UiTest {};

const ui::Rect kUnderBar(0, 64, 320, 504);
const ui::Rect kFull(0, 0, 320, 568);

TEST_F(BarPlacementTest, EveryChangeOfTheBarLaysThePagesOutAgain) {
  auto root = std::make_shared<PinnedPage>();
  auto nav = std::make_shared<ui::NavigationController>(root);
  showInWindow({});
  windows_.back()->setRootViewController(nav);
  EXPECT_EQ(root->view()->frame(), kFull);  // translucent by default

  nav->navigationBar()->setTranslucent(false);
  EXPECT_EQ(root->view()->frame(), kUnderBar);
  EXPECT_EQ(root->content->frame(), ui::Rect(0, 0, 320, 504));
  nav->navigationBar()->setHidden(true);
  EXPECT_EQ(root->view()->frame(), kFull);
  EXPECT_EQ(root->content->frame(), kFull);
  nav->navigationBar()->setHidden(false);
  EXPECT_EQ(root->view()->frame(), kUnderBar);

  // A pushed page's pinned content fills the page, not the screen.
  auto pushed = std::make_shared<PinnedPage>();
  nav->pushViewController(pushed, false);
  EXPECT_EQ(pushed->view()->frame(), kUnderBar);
  EXPECT_EQ(pushed->content->frame(), ui::Rect(0, 0, 320, 504));
  nav->navigationBar()->setTranslucent(true);
  EXPECT_EQ(pushed->view()->frame(), kFull);
  EXPECT_EQ(pushed->content->frame(), kFull);
}

TEST_F(BarPlacementTest, ASideMenuRootPageStandsUnderTheBarItsPageMadeOpaque) {
  auto root = std::make_shared<PinnedPage>();
  root->opaqueBar = true;
  auto nav = std::make_shared<ui::NavigationController>(root);
  auto container = std::make_shared<ui::SideMenuContainer>();
  container->setLeftMenuViewController(std::make_shared<ui::ViewController>());
  container->setContentViewController(nav);
  showInWindow({});
  windows_.back()->setRootViewController(container);
  windows_.back()->makeKeyAndVisible();
  EXPECT_FALSE(nav->navigationBar()->isTranslucent());
  EXPECT_EQ(root->view()->frame(), kUnderBar);
  EXPECT_EQ(root->content->frame(), ui::Rect(0, 0, 320, 504));
}

}  // namespace
