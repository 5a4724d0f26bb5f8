/*
 * Tests the shared SideMenuContainer: its single shared instance, presenting and hiding the left
 * menu, swapping the content page, and settings made before the container is shown. Page counts
 * its appearance callbacks, so each test can check which controller appeared or disappeared and
 * how many times. The fixture resets the shared instance in SetUp and TearDown so each test starts
 * with a new container. shownContainer() installs content and menu before a window shows the
 * container.
 */
#include "platform/ui/SideMenuContainer.h"

#include <gtest/gtest.h>

#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"

namespace {

using ui::SideMenuContainer;

// Counts its appearance callbacks.
class Page : public ui::ViewController {
 public:
  void viewDidAppear(bool) override { ++appeared; }
  void viewDidDisappear(bool) override { ++disappeared; }
  int appeared = 0, disappeared = 0;
};

class SideMenuTest : public testsupport::PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    SideMenuContainer::resetSharedInstance();
    menu_ = std::make_shared<Page>();
    first_ = std::make_shared<Page>();
    second_ = std::make_shared<Page>();
  }
  void TearDown() override {
    // The window is released first, so it no longer holds the container as its root when the
    // shared instance is dropped.
    window_.reset();
    SideMenuContainer::resetSharedInstance();
    PortalTest::TearDown();
  }
  // The shared container with content and menu, shown in a window.
  std::shared_ptr<SideMenuContainer> shownContainer() {
    auto container = SideMenuContainer::sharedInstance();
    // Content and menu are set before the window shows the container, so first_ appears exactly
    // once.
    container->setContentViewController(first_);
    container->setLeftMenuViewController(menu_);
    window_ = ui::Window::create();
    window_->setRootViewController(container);
    window_->makeKeyAndVisible();
    return container;
  }

  std::shared_ptr<Page> menu_, first_, second_;
  std::shared_ptr<ui::Window> window_;
};

TEST_F(SideMenuTest, OneSharedInstance) {
  auto a = SideMenuContainer::sharedInstance();
  EXPECT_EQ(a, SideMenuContainer::sharedInstance());
  SideMenuContainer::resetSharedInstance();
  // After a reset, the next access makes a new container.
  EXPECT_NE(a, SideMenuContainer::sharedInstance());
}

TEST_F(SideMenuTest, PresentAndHideTheMenu) {
  auto container = shownContainer();
  // This style applies only while the menu shows: Default before presenting, LightContent after.
  container->setMenuPreferredStatusBarStyle(ui::StatusBarStyle::LightContent);
  EXPECT_FALSE(container->isLeftMenuVisible());
  EXPECT_TRUE(container->menuContainerView()->isHidden());
  EXPECT_EQ(container->preferredStatusBarStyle(), ui::StatusBarStyle::Default);
  EXPECT_EQ(first_->appeared, 1);
  EXPECT_EQ(menu_->appeared, 0);

  container->presentLeftMenuViewController();
  EXPECT_TRUE(container->isLeftMenuVisible());
  EXPECT_FALSE(container->menuContainerView()->isHidden());
  EXPECT_TRUE(menu_->view()->isDescendantOf(container->menuContainerView().get()));
  // Presenting slides the content container to the right. Hiding returns it to x 0.
  EXPECT_GT(container->contentContainerView()->frame().minX(), 0);
  EXPECT_EQ(container->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);
  EXPECT_EQ(menu_->appeared, 1);
  EXPECT_NE(container->describe().find("menu=shown"), std::string::npos);

  container->presentLeftMenuViewController();  // already showing: no second appearance
  EXPECT_EQ(menu_->appeared, 1);

  container->hideMenuViewController();
  EXPECT_FALSE(container->isLeftMenuVisible());
  EXPECT_TRUE(container->menuContainerView()->isHidden());
  EXPECT_EQ(container->contentContainerView()->frame().minX(), 0);
  EXPECT_EQ(menu_->disappeared, 1);
  // Showing and hiding the menu sends the content page no appearance callbacks.
  EXPECT_EQ(first_->disappeared, 0);
}

TEST_F(SideMenuTest, SettingTheContentSwapsPagesOnce) {
  auto container = shownContainer();
  container->setContentViewController(second_);
  EXPECT_EQ(container->contentViewController(), second_);
  // The replaced page is detached from the container and its view removed, with one disappearance.
  EXPECT_EQ(first_->parentViewController(), nullptr);
  EXPECT_EQ(second_->parentViewController(), container);
  EXPECT_EQ(first_->disappeared, 1);
  EXPECT_EQ(second_->appeared, 1);
  EXPECT_TRUE(second_->view()->isDescendantOf(container->contentContainerView().get()));
  EXPECT_FALSE(first_->view()->isDescendantOf(container->view().get()));

  // The current page again changes nothing.
  container->setContentViewController(second_);
  EXPECT_EQ(second_->appeared, 1);
  EXPECT_EQ(second_->disappeared, 0);
}

TEST_F(SideMenuTest, BackgroundShadowAndMenuWithoutControllers) {
  auto container = SideMenuContainer::sharedInstance();
  // With no menu controller set, presenting leaves the menu hidden.
  container->presentLeftMenuViewController();  // no menu yet: nothing happens
  EXPECT_FALSE(container->isLeftMenuVisible());

  // A 1 x 1 solid-colour image at scale 1.
  auto background = ui::Image::solid(ui::Color::rgba(0.149, 0.224, 0.318), {1, 1}, 1);
  container->setBackgroundImage(background);
  container->setContentViewShadowEnabled(true);
  container->setContentViewShadowRadius(12);
  container->setContentViewShadowOpacity(0.6);
  EXPECT_EQ(container->backgroundImageView()->image(), background);
  EXPECT_EQ(container->contentViewShadowRadius(), 12);
  EXPECT_NE(container->describe().find("shadow=on"), std::string::npos);
  // Content set before the view loads is installed when it does.
  container->setContentViewController(first_);
  // Asking for the view loads it, and that installs the content set earlier.
  container->view();
  EXPECT_TRUE(first_->view()->isDescendantOf(container->contentContainerView().get()));
}

}  // namespace
