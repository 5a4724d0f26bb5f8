/*
 * Checks the shell's base navigation, view and table controllers against the portal description
 * that the ShellTest fixture holds. The template is picked with useTemplate, describe or
 * dropDescription before any controller is built, because it decides the navigation bar image and
 * the table background. A page pushed onto a BaseNavigationController and then loaded gets two
 * left bar items, the second a back button that pops it. The root page gets no left items. The
 * back button's skin image is fetched from the URL in the description, so the test that needs it
 * runs the loop until the image appears.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "shell/base/BaseNavigationController.h"
#include "shell/base/BaseTableViewController.h"
#include "shell/base/BaseViewController.h"
#include "shell/conveniences/BackItem.h"
#include "shell/conveniences/ShellTestFixture.h"
#include "support/TestHttpServer.h"

namespace {

// Adds one helper to ShellTest: reading the back button out of a page's left bar items.
class BaseControllersTest : public shelltest::ShellTest {
 protected:
  // The back button of a page's navigation item, or nullptr.
  static std::shared_ptr<ui::Button> backButton(ui::ViewController& page) {
    const auto& left = page.navigationItem()->leftBarButtonItems();
    // A page with a back button has exactly two left items: first the item whose width the tests
    // check, then the one holding the button. Any other count, including the empty list of a root
    // page, gives nullptr.
    if (left.size() != 2) return nullptr;
    // dynamic_pointer_cast also gives nullptr when the second item's custom view is not a Button.
    return std::dynamic_pointer_cast<ui::Button>(left[1]->customView());
  }
};

TEST_F(BaseControllersTest, NavigationControllerStartsWithTheTemplateBarImageAndAnOpaqueBar) {
  struct Case {
    nlohmann::json templateUI;
    const char* image;
  };
  // Each case pairs a template with the bar image it should give. A null template and template 3
  // both land on nav_bg, while 2 and 7 have images of their own.
  for (const Case& c : {Case{nullptr, "nav_bg"}, Case{2, "ui2_nav_bg"}, Case{3, "nav_bg"}, Case{7, "ui7_nav_bg"}}) {
    SCOPED_TRACE(c.image);
    // A JSON null, made from nullptr, drops the description instead of choosing a template number.
    if (c.templateUI.is_null())
      dropDescription();
    else
      useTemplate(c.templateUI);
    auto nav = std::make_shared<shell::BaseNavigationController>(std::make_shared<shell::BaseViewController>());
    // The image is read straight after construction, before view() loads, so the constructor must
    // already have set it.
    ASSERT_TRUE(nav->navigationBar()->barBackgroundImage());
    EXPECT_EQ(nav->navigationBar()->barBackgroundImage()->name(), c.image);
    nav->view();
    // Opacity is checked only after view(), which is when the test expects the bar to be made
    // opaque.
    EXPECT_FALSE(nav->navigationBar()->isTranslucent());
  }
  // A controller with no root still takes an explicit image. Passing nullptr clears it to no image
  // at all, not back to the template's image.
  auto nav = std::make_shared<shell::BaseNavigationController>();
  auto header = ui::Image::named("vrk_TabBg");
  nav->setNavigationBarImage(header);
  EXPECT_EQ(nav->navigationBar()->barBackgroundImage(), header);
  nav->setNavigationBarImage(nullptr);
  EXPECT_EQ(nav->navigationBar()->barBackgroundImage(), nullptr);
}

TEST_F(BaseControllersTest, RootPageHasNoBackButtonAndPushedPageGetsOneThatPops) {
  auto root = std::make_shared<shell::BaseViewController>();
  auto nav = std::make_shared<shell::BaseNavigationController>(root);
  nav->view();
  root->view();
  // Both views are loaded first, so an empty list shows that loading inside a navigation
  // controller adds nothing to the root page.
  EXPECT_TRUE(root->navigationItem()->leftBarButtonItems().empty());

  auto pushed = std::make_shared<shell::BaseViewController>();
  // Pushing with animated false changes the stack at once, with no run loop needed.
  ASSERT_TRUE(nav->pushViewController(pushed, false));
  pushed->view();
  auto button = backButton(*pushed);
  ASSERT_TRUE(button);
  // The first item keeps the fixed width the shell gives it, and the button has a 44 by 44 frame.
  EXPECT_EQ(pushed->navigationItem()->leftBarButtonItems()[0]->width(), -12);
  EXPECT_EQ(button->frame(), ui::Rect(0, 0, 44, 44));
  // No skin image yet: an invisible area that still pops the page.
  EXPECT_EQ(button->imageForState(ui::ControlStateNormal), nullptr);
  // The tap alone pops the pushed page, leaving only the root.
  EXPECT_TRUE(button->tap());
  ASSERT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(nav->topViewController(), root);

  // The root's back action does nothing.
  shell::back_item::_backHandler(*root);
  // The stack stays at one page.
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(BaseControllersTest, BackButtonShowsTheSkinImage) {
  testsupport::TestHttpServer server;
  // The server serves the bundled back image, and the description below points back_button at it
  // under template 1.
  server.reply("GET", "/back.png", 200, "image/png", shelltest::resourceBytes("nav_back.png"));
  describe({{"template", 1}, {"res", {{"back_button", server.url("/back.png")}}}});

  auto nav = std::make_shared<shell::BaseNavigationController>(std::make_shared<shell::BaseViewController>());
  auto pushed = std::make_shared<shell::BaseViewController>();
  nav->pushViewController(pushed, false);
  pushed->view();
  auto button = backButton(*pushed);
  ASSERT_TRUE(button);
  // The image arrives asynchronously, so the loop runs until the normal state has one.
  ASSERT_TRUE(runUntil([&] { return button->imageForState(ui::ControlStateNormal) != nullptr; }));
  // Exactly one fetch is made for the image.
  EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(BaseControllersTest, PageThatSetsItsOwnLeftItemReplacesTheBackButton) {
  class OwnLeftItemPage : public shell::BaseViewController {
   public:
    void viewDidLoad() override {
      // The page sets its own left item after the base viewDidLoad has run.
      BaseViewController::viewDidLoad();
      navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withTitle("菜单", ui::BarButtonItem::Style::Plain));
    }
  };
  auto nav = std::make_shared<shell::BaseNavigationController>(std::make_shared<shell::BaseViewController>());
  auto page = std::make_shared<OwnLeftItemPage>();
  nav->pushViewController(page, false);
  page->view();
  const auto& left = page->navigationItem()->leftBarButtonItems();
  // Two items remain: the fixed-width item first, and the page's own titled item in the back
  // button's place.
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0]->width(), -12);
  EXPECT_EQ(left[1]->title(), "菜单");
}

// Minimal table controller: two sections holding two rows and one row, each row a plain white
// cell, enough for the base class to build a table.
class TwoSectionForm : public shell::BaseTableViewController {
 public:
  int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  int numberOfRowsInSection(ui::TableView&, int section) override { return section == 0 ? 2 : 1; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    auto cell = std::make_shared<ui::TableViewCell>();
    cell->setBackgroundColor(ui::Color::whiteColor());
    return cell;
  }
};

TEST_F(BaseControllersTest, TableBaseShowsTheTemplateBackgroundOnlyWithTemplateTwo) {
  for (int t : {0, 1, 2, 3, 4, 7}) {
    SCOPED_TRACE(t);
    // The template is set before the form is made, since the table's background is settled when
    // the table view is created.
    useTemplate(t);
    auto form = std::make_shared<TwoSectionForm>();
    auto table = form->tableView();
    // Only template 2 gives an image view background named ui2_login_bg over a clear colour. Every
    // other template leaves no background view and a colour that is not clear.
    if (t == 2) {
      auto background = std::dynamic_pointer_cast<ui::ImageView>(table->backgroundView());
      ASSERT_TRUE(background);
      ASSERT_TRUE(background->image());
      EXPECT_EQ(background->image()->name(), "ui2_login_bg");
      EXPECT_EQ(table->backgroundColor(), ui::Color::clear());
    } else {
      EXPECT_EQ(table->backgroundView(), nullptr);
      // The colour is compared as an optional here, so an unset colour passes as well as any
      // non-clear one.
      EXPECT_NE(table->backgroundColor(), std::optional<ui::Color>(ui::Color::clear()));
    }
  }
}

TEST_F(BaseControllersTest, TableBaseGetsTheBackButtonWhenPushed) {
  auto root = std::make_shared<TwoSectionForm>();
  auto nav = std::make_shared<shell::BaseNavigationController>(root);
  root->view();
  // A table controller at the root also gets no left items.
  EXPECT_TRUE(root->navigationItem()->leftBarButtonItems().empty());
  auto pushed = std::make_shared<TwoSectionForm>();
  nav->pushViewController(pushed, false);
  pushed->view();
  auto button = backButton(*pushed);
  ASSERT_TRUE(button);
  // The back button of a pushed table page pops it just as it does for a plain page.
  EXPECT_TRUE(button->tap());
  EXPECT_EQ(nav->topViewController(), root);
}

}  // namespace
