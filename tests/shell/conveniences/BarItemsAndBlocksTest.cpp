/*
 * Tests the navigation item helpers that put a -12 fixed spacer before the left and right bar item
 * lists, the button and alert block helpers, and per-controller type tags. The button tests trace
 * which block runs for each event after a second registration, and show that a block neither keeps
 * its button alive nor carries over to a new button. The alert test shows the block takes presses
 * ahead of an earlier delegate. The type tests show the first type set sticks and does not pass to
 * later controllers.
 */
#include <gtest/gtest.h>

#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"
#include "shell/conveniences/AlertBlock.h"
#include "shell/conveniences/ButtonBlock.h"
#include "shell/conveniences/ControllerType.h"
#include "shell/conveniences/NavigationItemCategory.h"
#include "shell/conveniences/ShellTestFixture.h"

namespace {

namespace nic = shell::navigation_item_category;
using ItemPtr = std::shared_ptr<ui::BarButtonItem>;

class BarItemsTest : public shelltest::ShellTest {};

// The tests match the spacer the helpers put first by this shape: a fixed space of width -12 with
// no action.
bool isSpacer(const ItemPtr& item) {
  return item && item->systemItem() == ui::BarButtonItem::SystemItem::FixedSpace && item->width() == -12 &&
         !item->action();
}

TEST_F(BarItemsTest, LeftAndRightListsStartWithTheSpacer) {
  auto a = ui::BarButtonItem::withTitle("甲", ui::BarButtonItem::Style::Plain);
  auto b = ui::BarButtonItem::withTitle("乙", ui::BarButtonItem::Style::Plain);
  const ItemPtr spacer;  // stands for the -12 spacer in the expectations
  struct Case {
    const char* name;
    std::function<void(ui::NavigationItem&)> apply;
    bool left;                   // which list the operation sets
    std::vector<ItemPtr> items;  // expected, in order
  };
  // Setting nullptr clears the list entirely, while adding an empty list still leaves the spacer;
  // added items follow the spacer in the order given.
  const std::vector<Case> cases = {
      {"setLeft one item", [&](auto& n) { nic::setLeftBarButtonItem(n, a); }, true, {spacer, a}},
      {"setLeft nothing clears", [&](auto& n) { nic::setLeftBarButtonItem(n, nullptr); }, true, {}},
      {"addLeft empty leaves the spacer", [&](auto& n) { nic::addLeftBarButtonItems(n, {}); }, true, {spacer}},
      {"addLeft two in order", [&](auto& n) { nic::addLeftBarButtonItems(n, {b, a}); }, true, {spacer, b, a}},
      {"addRight empty leaves the spacer", [&](auto& n) { nic::addRightBarButtonItems(n, {}); }, false, {spacer}},
      {"addRight two in order", [&](auto& n) { nic::addRightBarButtonItems(n, {a, b}); }, false, {spacer, a, b}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::NavigationItem item;
    // Earlier items are dropped.
    item.setLeftBarButtonItems({ui::BarButtonItem::withTitle("旧", ui::BarButtonItem::Style::Plain)});
    item.setRightBarButtonItems({ui::BarButtonItem::withTitle("旧", ui::BarButtonItem::Style::Plain)});
    c.apply(item);
    const auto& got = c.left ? item.leftBarButtonItems() : item.rightBarButtonItems();
    ASSERT_EQ(got.size(), c.items.size());
    // A null expected entry means the slot must hold a spacer; any other entry must be that same
    // item pointer.
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (c.items[i])
        EXPECT_EQ(got[i], c.items[i]) << i;
      else
        EXPECT_TRUE(isSpacer(got[i])) << i;
    }
  }
}

// After the install, even a fresh NavigationItem gets the spacer first, the second install adds no
// second spacer, and setting nullptr still clears the list.
TEST_F(BarItemsTest, InstalledSetterReplacesThePlatformsForEveryNavigationItem) {
  auto a = ui::BarButtonItem::withTitle("甲", ui::BarButtonItem::Style::Plain);
  ui::NavigationItem before;
  before.setLeftBarButtonItem(a);
  EXPECT_EQ(before.leftBarButtonItems().size(), 1u);

  nic::installLeftBarButtonItemSetter();
  nic::installLeftBarButtonItemSetter();  // idempotent
  ui::NavigationItem item;
  item.setLeftBarButtonItem(a);
  ASSERT_EQ(item.leftBarButtonItems().size(), 2u);
  EXPECT_TRUE(isSpacer(item.leftBarButtonItems()[0]));
  EXPECT_EQ(item.leftBarButtonItems()[1], a);

  item.setLeftBarButtonItem(nullptr);
  EXPECT_TRUE(item.leftBarButtonItems().empty());
}

// The second registration, made for touch-down, also takes over touch-up, so every registered
// event runs the latest block and callActionBlock runs it directly: first, then second three
// times.
TEST_F(BarItemsTest, SecondBlockReplacesTheFirstForEveryRegisteredEvent) {
  auto button = ui::Button::create();
  std::vector<std::string> runs;
  shell::button_block::handleWithBlock(*button, [&](ui::Button&) { runs.push_back("first"); },
                                       ui::ControlEventTouchUpInside);
  button->sendActions(ui::ControlEventTouchUpInside);
  shell::button_block::handleWithBlock(*button, [&](ui::Button& sender) {
    EXPECT_EQ(&sender, button.get());
    runs.push_back("second");
  }, ui::ControlEventTouchDown);

  button->sendActions(ui::ControlEventTouchUpInside);
  button->sendActions(ui::ControlEventTouchDown);
  shell::button_block::callActionBlock(*button);
  EXPECT_EQ(runs, (std::vector<std::string>{"first", "second", "second", "second"}));
}

// Registering the same event twice leaves one target for it, so touch-up runs only the later
// block, once.
TEST_F(BarItemsTest, ABlockRegisteredTwiceForAnEventRunsOnceTheLaterOne) {
  auto button = ui::Button::create();
  std::vector<std::string> runs;
  shell::button_block::handleWithBlock(*button, [&](ui::Button&) { runs.push_back("first"); },
                                       ui::ControlEventTouchUpInside);
  shell::button_block::handleWithBlock(*button, [&](ui::Button&) { runs.push_back("second"); },
                                       ui::ControlEventTouchUpInside | ui::ControlEventTouchDown);
  button->sendActions(ui::ControlEventTouchUpInside);
  EXPECT_EQ(runs, std::vector<std::string>{"second"});
  button->sendActions(ui::ControlEventTouchDown);
  EXPECT_EQ(runs, (std::vector<std::string>{"second", "second"}));
  EXPECT_EQ(button->targetCount(ui::ControlEventTouchUpInside), 1u);
}

// The block gets its button as a parameter rather than keeping it, so the button expires with its
// scope, and a button made afterwards finds no block.
TEST_F(BarItemsTest, ButtonWithoutBlockDoesNothingAndBlockDoesNotKeepItsButton) {
  auto plain = ui::Button::create();
  shell::button_block::callActionBlock(*plain);  // no block: nothing happens

  std::weak_ptr<ui::Button> weak;
  int runs = 0;
  {
    auto button = ui::Button::create();
    weak = button;
    shell::button_block::handleWithBlock(*button, [&](ui::Button&) { ++runs; }, ui::ControlEventTouchUpInside);
    EXPECT_TRUE(button->tap());
  }
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(weak.expired());
  // A new button never finds the released one's block.
  auto fresh = ui::Button::create();
  shell::button_block::callActionBlock(*fresh);
  EXPECT_EQ(runs, 1);
}

// Records each index it receives, so the test can show it is not called once the block is
// installed.
class RecordingAlertDelegate : public ui::AlertViewDelegate {
 public:
  void clickedButtonAtIndex(ui::AlertView&, int index) override { presses.push_back(index); }
  std::vector<int> presses;
};

// The cancel button is index 0 and the other titles follow from 1, so pressing 忽略 reports 2;
// calling clickedButtonAtIndex directly also reaches the block.
TEST_F(BarItemsTest, AlertRunsItsBlockInsteadOfAnEarlierDelegate) {
  auto alert = ui::AlertView::create("更新", "有新版本", "取消", {"更新", "忽略"});
  auto earlier = std::make_shared<RecordingAlertDelegate>();
  alert->setDelegate(earlier);
  std::vector<int> handled;
  shell::alert_block::showWithHandler(alert, [&](ui::AlertView& a, int index) {
    EXPECT_EQ(&a, alert.get());
    handled.push_back(index);
  });
  // pressTitle acts on the front alert of the shared registry, which showWithHandler has just set.
  EXPECT_TRUE(alert->isVisible());
  EXPECT_EQ(ui::AlertRegistry::shared().frontAlert(), alert);

  EXPECT_TRUE(ui::AlertRegistry::shared().pressTitle("忽略"));
  EXPECT_EQ(handled, (std::vector<int>{2}));
  EXPECT_TRUE(earlier->presses.empty());

  shell::alert_block::clickedButtonAtIndex(*alert, 0);
  EXPECT_EQ(handled, (std::vector<int>{2, 0}));
}

// Setting nullopt is ignored, and once a type is set a later one does not replace it; each
// controller keeps its own type.
TEST_F(BarItemsTest, ControllerTypeIsStoredOnce) {
  auto page = std::make_shared<ui::ViewController>();
  EXPECT_EQ(shell::controller_type::controllerType(*page), std::nullopt);
  shell::controller_type::setControllerType(*page, std::nullopt);
  EXPECT_EQ(shell::controller_type::controllerType(*page), std::nullopt);
  shell::controller_type::setControllerType(*page, "message");
  shell::controller_type::setControllerType(*page, "news");
  EXPECT_EQ(shell::controller_type::controllerType(*page), "message");

  auto other = std::make_shared<ui::ViewController>();
  EXPECT_EQ(shell::controller_type::controllerType(*other), std::nullopt);
  shell::controller_type::setControllerType(*other, "news");
  EXPECT_EQ(shell::controller_type::controllerType(*other), "news");
  EXPECT_EQ(shell::controller_type::controllerType(*page), "message");
}

// Each of the twenty controllers is tagged and then released, yet every new one starts with no
// type.
TEST_F(BarItemsTest, ReleasedControllersTypeIsNotInherited) {
  for (int i = 0; i < 20; ++i) {
    auto page = std::make_shared<ui::ViewController>();
    EXPECT_EQ(shell::controller_type::controllerType(*page), std::nullopt) << i;
    shell::controller_type::setControllerType(*page, "message");
  }
}

}  // namespace
