/*
 * Tests the HUD helpers that show progress overlays and toasts on a view controller's view,
 * reading the view's ProgressHUD list to see what is shown. advance moves time forward, so the
 * timed removal of toasts and of HUDDismissAfterWithText can be checked at 1.4 s and 1.5 s.
 * Overlays without a timer must still show after five seconds. HUDDismiss must remove all of them
 * with animation, and the variant that takes an indicator view must return its overlay unshown.
 */
#include <gtest/gtest.h>

#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "shell/conveniences/Hud.h"
#include "shell/conveniences/ShellTestFixture.h"

namespace {

using ui::ProgressHUD;
using Style = ProgressHUD::Style;
using Position = ProgressHUD::Position;
using Interaction = ProgressHUD::InteractionType;

// Each test gets a fresh controller, and huds() lists the overlays now attached to its view.
class HudTest : public shelltest::ShellTest {
 protected:
  std::vector<std::shared_ptr<ProgressHUD>> huds() { return ProgressHUD::hudsForView(*page->view()); }
  std::shared_ptr<ui::ViewController> page = std::make_shared<ui::ViewController>();
};

// A toast has no indicator, 8-point content insets and margins {0, 20, 20, 20}; after 1.4 s it
// still shows, and 0.1 s later it is gone.
TEST_F(HudTest, ToastIsDarkAtTheBottomCentreAndGoesAfterOneAndAHalfSeconds) {
  shell::hud::toastWithText(*page, "已保存");
  auto shown = huds();
  ASSERT_EQ(shown.size(), 1u);
  auto toast = shown.front();
  EXPECT_EQ(toast->text(), "已保存");
  EXPECT_EQ(toast->style(), Style::Dark);
  EXPECT_EQ(toast->position(), Position::BottomCenter);
  EXPECT_EQ(toast->interactionType(), Interaction::BlockAllTouches);
  EXPECT_EQ(toast->indicatorView(), nullptr);
  EXPECT_EQ(toast->contentInsets(), (ui::EdgeInsets{8, 8, 8, 8}));
  EXPECT_EQ(toast->marginInsets(), (ui::EdgeInsets{0, 20, 20, 20}));
  // 20 points above the bottom of the view.
  EXPECT_DOUBLE_EQ(toast->panelFrame().maxY(), page->view()->bounds().height() - 20);

  advance(1.4);
  EXPECT_TRUE(toast->isVisible());
  EXPECT_EQ(huds().size(), 1u);
  advance(0.1);
  EXPECT_FALSE(toast->isVisible());
  EXPECT_TRUE(huds().empty());
}

// The second toast comes 0.5 s later at the same bottom edge and centre; at 1.5 s only the first
// has gone, and the second goes 0.5 s after that, 1.5 s after it was shown.
TEST_F(HudTest, TwoToastsStackAndEachGoesOnItsOwnTime) {
  shell::hud::toastWithText(*page, "第一");
  advance(0.5);
  shell::hud::toastWithText(*page, "第二");
  auto shown = huds();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]->panelFrame().maxY(), shown[1]->panelFrame().maxY());
  EXPECT_EQ(shown[0]->panelFrame().midX(), shown[1]->panelFrame().midX());

  advance(1.0);  // 1.5 s after the first
  ASSERT_EQ(huds().size(), 1u);
  EXPECT_EQ(huds().front()->text(), "第二");
  advance(0.5);
  EXPECT_TRUE(huds().empty());
}

// The overlays are copied before dismissal so their visibility can still be checked once the
// view's list is empty.
TEST_F(HudTest, HudDismissTakesDownEveryOverlayOfTheView) {
  shell::hud::HUD(*page);
  shell::hud::HUDWithText(*page, "加载中");
  shell::hud::toastWithText(*page, "提示");
  ASSERT_EQ(huds().size(), 3u);
  auto before = huds();

  shell::hud::HUDDismiss(*page);
  EXPECT_TRUE(huds().empty());
  for (const auto& hud : before) {
    EXPECT_FALSE(hud->isVisible());
    EXPECT_TRUE(hud->lastDismissAnimated());
  }
  // The toast's pending dismissal finds nothing left to do.
  advance(2);
  EXPECT_TRUE(huds().empty());
}

TEST_F(HudTest, HudDismissWithNothingShownIsHarmless) {
  shell::hud::HUDDismiss(*page);
  EXPECT_TRUE(huds().empty());
}

// Each case uses its own controller so earlier overlays are not counted; omitted arguments give
// the dark style, empty text, the centre and blocking all touches, and every case gets a default
// indicator.
TEST_F(HudTest, OverlayVariantsShowWithTheirSettings) {
  struct Case {
    const char* name;
    std::function<void(ui::ViewController&)> show;
    Style style;
    std::string text;
    Position position;
    Interaction interaction;
  };
  const std::vector<Case> cases = {
      {"HUD", [](auto& c) { shell::hud::HUD(c); }, Style::Dark, "", Position::Center, Interaction::BlockAllTouches},
      {"HUDWithText", [](auto& c) { shell::hud::HUDWithText(c, "请稍候"); }, Style::Dark, "请稍候", Position::Center,
       Interaction::BlockAllTouches},
      {"HUDWithStlye", [](auto& c) { shell::hud::HUDWithStlye(c, Style::Light); }, Style::Light, "", Position::Center,
       Interaction::BlockAllTouches},
      {"HUDWithStlye:text", [](auto& c) { shell::hud::HUDWithStlye(c, Style::Dark, "正在清理"); }, Style::Dark,
       "正在清理", Position::Center, Interaction::BlockAllTouches},
      {"HUDWithStlye:text:position",
       [](auto& c) { shell::hud::HUDWithStlye(c, Style::ExtraLight, "上", Position::TopRight); }, Style::ExtraLight,
       "上", Position::TopRight, Interaction::BlockAllTouches},
      {"HUDWithStlye:text:position:interaction",
       [](auto& c) {
         // This variant also returns the overlay it shows, so the result can be checked as
         // visible.
         auto hud = shell::hud::HUDWithStlye(c, Style::Dark, "无", Position::BottomLeft, Interaction::BlockNoTouches);
         EXPECT_TRUE(hud && hud->isVisible());
       },
       Style::Dark, "无", Position::BottomLeft, Interaction::BlockNoTouches},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = std::make_shared<ui::ViewController>();
    c.show(*controller);
    auto shown = ProgressHUD::hudsForView(*controller->view());
    ASSERT_EQ(shown.size(), 1u);
    const auto& hud = shown.front();
    EXPECT_TRUE(hud->isVisible());
    EXPECT_EQ(hud->style(), c.style);
    EXPECT_EQ(hud->text(), c.text);
    EXPECT_EQ(hud->position(), c.position);
    EXPECT_EQ(hud->interactionType(), c.interaction);
    EXPECT_NE(hud->indicatorView(), nullptr) << "the default indicator";
    // These stay until dismissed.
    advance(5);
    EXPECT_TRUE(hud->isVisible());
  }
}

// A centred overlay with an indicator that, like a toast, goes after 1.5 s.
TEST_F(HudTest, HudDismissAfterWithTextGoesAfterOneAndAHalfSeconds) {
  shell::hud::HUDDismissAfterWithText(*page, "清理完成");
  ASSERT_EQ(huds().size(), 1u);
  EXPECT_EQ(huds().front()->position(), Position::Center);
  EXPECT_NE(huds().front()->indicatorView(), nullptr);
  advance(1.4);
  EXPECT_EQ(huds().size(), 1u);
  advance(0.1);
  EXPECT_TRUE(huds().empty());
}

// Passing an indicator view returns an overlay that is neither shown nor attached, with zero
// margins and the given interaction; nullptr gives a text-only overlay.
TEST_F(HudTest, OverlayWithAnIndicatorViewIsReturnedUnshown) {
  auto indicator = std::make_shared<ui::View>(ui::Rect(0, 0, 10, 10));
  auto hud = shell::hud::HUDWithStlye(*page, Style::Light, "文字", Position::TopCenter,
                                      Interaction::BlockTouchesOnHUDView, indicator);
  ASSERT_TRUE(hud);
  EXPECT_FALSE(hud->isVisible());
  EXPECT_TRUE(huds().empty());
  EXPECT_EQ(hud->indicatorView(), indicator);
  EXPECT_EQ(hud->marginInsets(), (ui::EdgeInsets{0, 0, 0, 0}));
  EXPECT_EQ(hud->interactionType(), Interaction::BlockTouchesOnHUDView);

  auto textOnly = shell::hud::HUDWithStlye(*page, Style::Dark, "只有文字", Position::Center,
                                           Interaction::BlockAllTouches, nullptr);
  EXPECT_EQ(textOnly->indicatorView(), nullptr);
}

}  // namespace
