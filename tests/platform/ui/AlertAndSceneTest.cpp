/*
 * Tests alert views and their registry, and the scene registry with its segues. An alert that is
 * shown is kept by the registry; the last one shown is in front, and the Driver presses buttons on
 * that front alert. The cancel title, when given, takes index 0 and the other titles follow it. A
 * press with a valid index calls the handler and the delegate and then removes the alert. Scenes
 * are made by factories registered per storyboard, and a segue needs its source to sit in a
 * navigation controller.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SceneRegistry.h"
#include "UiFixture.h"

namespace {

class AlertTest : public uitest::UiTest {};

TEST_F(AlertTest, PressRunsTheHandlerWithTheIndexAndDismisses) {
  std::vector<int> pressed;
  {
    auto alert = ui::AlertView::create("提示", "确定要退出吗?", "取消", {"确定"});
    alert->setHandler([&](ui::AlertView& a, int index) {
      EXPECT_EQ(a.title(), "提示");
      pressed.push_back(index);
    });
    alert->show();
  }  // only the registry holds it now, as an alert on screen keeps itself
  auto& registry = ui::AlertRegistry::shared();
  ASSERT_EQ(registry.alerts().size(), 1u);
  EXPECT_EQ(registry.frontAlert()->cancelButtonIndex(), 0);
  EXPECT_EQ(registry.frontAlert()->buttonTitleAtIndex(1), "确定");
  // The handler gets index 1, and then the alert leaves the registry.
  EXPECT_TRUE(ui::Driver::pressAlertButton(1));
  EXPECT_EQ(pressed, std::vector<int>{1});
  EXPECT_TRUE(registry.alerts().empty());
  EXPECT_FALSE(ui::Driver::pressAlertButton(0));  // nothing left to press
}

TEST_F(AlertTest, AlertsStackInOrderAndPressByTitle) {
  std::vector<std::string> log;
  // Without a cancel title, "OK" is index 0 and cancelButtonIndex reports -1.
  auto first = ui::AlertView::create("one", "", std::nullopt, {"OK"});
  first->setHandler([&](ui::AlertView&, int i) { log.push_back("one:" + std::to_string(i)); });
  auto second = ui::AlertView::create("two", "", "取消", {"拨打"});
  second->setHandler([&](ui::AlertView&, int i) { log.push_back("two:" + std::to_string(i)); });
  first->show();
  second->show();
  second->show();  // showing twice lists it once
  auto& registry = ui::AlertRegistry::shared();
  ASSERT_EQ(registry.alerts().size(), 2u);
  EXPECT_EQ(registry.frontAlert(), second);
  EXPECT_EQ(first->cancelButtonIndex(), -1);
  // A title is matched only on the front alert: the second alert's cancel is its index 0, giving
  // "two:0". The unknown title is refused and leaves the first alert, whose index 0 is pressed
  // next.
  EXPECT_TRUE(ui::Driver::pressAlertButton(std::string("取消")));
  EXPECT_FALSE(ui::Driver::pressAlertButton(std::string("nope")));
  EXPECT_TRUE(ui::Driver::pressAlertButton(0));
  EXPECT_EQ(log, (std::vector<std::string>{"two:0", "one:0"}));
}

TEST_F(AlertTest, InvalidIndexIsRefusedAndTheAlertStays) {
  int calls = 0;
  // The cancel button is the only one, so 0 is the only valid index and both 1 and -1 are out of
  // range.
  auto alert = ui::AlertView::create("t", "m", "取消", {});
  alert->setHandler([&](ui::AlertView&, int) { ++calls; });
  alert->show();
  base::log::Capture capture;
  EXPECT_FALSE(alert->press(1));
  EXPECT_FALSE(alert->press(-1));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(alert->isVisible());
  // An out-of-range press calls no handler, keeps the alert on screen and logs.
  EXPECT_TRUE(capture.contains("alert press ignored"));
}

TEST_F(AlertTest, HandlerMayShowAnotherAlert) {
  auto alert = ui::AlertView::create("first", "", "OK", {});
  // The handler shows a new alert during the press; afterwards only that one remains, so removing
  // the pressed alert does not remove the new one.
  alert->setHandler([](ui::AlertView&, int) { ui::AlertView::create("second", "", "OK", {})->show(); });
  alert->show();
  EXPECT_TRUE(alert->press(0));
  auto& registry = ui::AlertRegistry::shared();
  ASSERT_EQ(registry.alerts().size(), 1u);
  EXPECT_EQ(registry.frontAlert()->title(), "second");
}

TEST_F(AlertTest, DelegateHearsTheClickAndTheDismissal) {
  struct Listener : ui::AlertViewDelegate {
    std::vector<std::string> heard;
    void clickedButtonAtIndex(ui::AlertView&, int i) override { heard.push_back("click " + std::to_string(i)); }
    void didDismissWithButtonIndex(ui::AlertView&, int i) override { heard.push_back("gone " + std::to_string(i)); }
  };
  auto listener = std::make_shared<Listener>();
  auto alert = ui::AlertView::create("t", "", "a", {"b"});
  alert->setDelegate(listener);
  alert->show();
  alert->press(1);
  // The click is reported before the dismissal, and both carry the pressed index.
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"click 1", "gone 1"}));
}

// ---- scenes ----------------------------------------------------------------------------------

class Page : public ui::ViewController {
 public:
  explicit Page(std::string t) { setTitle(std::move(t)); }
  std::vector<std::string> prepared;
  // Records each prepared segue as "identifier->destination title".
  void prepareForSegue(const std::string& id, const std::shared_ptr<ui::ViewController>& dest) override {
    prepared.push_back(id + "->" + dest->title());
  }
};

class SceneTest : public uitest::UiTest {
 protected:
  // Registers two scenes in storyboard "User" whose factories each build a new Page, and maps
  // segue "QuestionViewController" to scene "QuestionController".
  void SetUp() override {
    UiTest::SetUp();
    auto& scenes = ui::SceneRegistry::shared();
    scenes.registerScene("User", "UserLoginViewController", [] { return std::make_shared<Page>("登录"); });
    scenes.registerScene("User", "QuestionController", [] { return std::make_shared<Page>("密保问题"); });
    scenes.registerSegue("QuestionViewController", "User", "QuestionController");
  }
};

TEST_F(SceneTest, InstantiateMakesANewControllerEachTime) {
  auto& scenes = ui::SceneRegistry::shared();
  auto a = scenes.instantiate("User", "UserLoginViewController");
  auto b = scenes.instantiate("User", "UserLoginViewController");
  ASSERT_TRUE(a && b);
  // Two calls give two distinct controllers.
  EXPECT_NE(a, b);
  EXPECT_EQ(a->title(), "登录");
}

TEST_F(SceneTest, UnknownScenesAndSeguesGiveNothingAndALogLine) {
  auto& scenes = ui::SceneRegistry::shared();
  base::log::Capture capture;
  // An unknown storyboard and an unknown scene both give nullptr; only the unknown scene's log
  // line is checked.
  EXPECT_EQ(scenes.instantiate("Setting", "UserLoginViewController"), nullptr);
  EXPECT_EQ(scenes.instantiate("User", "Nope"), nullptr);
  EXPECT_TRUE(capture.contains("no scene \"Nope\" in \"User\""));
  auto source = std::make_shared<Page>("src");
  auto nav = std::make_shared<ui::NavigationController>(source);
  // The failed segue pushes nothing, so the stack keeps only its root.
  EXPECT_EQ(source->performSegueWithIdentifier("Missing"), nullptr);
  EXPECT_TRUE(capture.contains("no segue \"Missing\""));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(SceneTest, SeguePreparesAndPushesTheDestination) {
  auto source = std::make_shared<Page>("找回密码");
  auto nav = std::make_shared<ui::NavigationController>(source);
  // The segue calls the source's prepareForSegue with the new destination before pushing it to the
  // top.
  auto dest = source->performSegueWithIdentifier("QuestionViewController");
  ASSERT_TRUE(dest);
  EXPECT_EQ(nav->topViewController(), dest);
  EXPECT_EQ(source->prepared, std::vector<std::string>{"QuestionViewController->密保问题"});

  // Without a navigation controller there is nowhere to push.
  auto loose = std::make_shared<Page>("loose");
  base::log::Capture capture;
  EXPECT_EQ(loose->performSegueWithIdentifier("QuestionViewController"), nullptr);
  EXPECT_TRUE(capture.contains("needs a navigation controller"));
}

}  // namespace
