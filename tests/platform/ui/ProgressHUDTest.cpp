/*
 * Tests the ProgressHUD overlay: where its panel sits under each of nine positions and margin
 * insets, a text-only toast near the bottom, timed dismissal, listing and dismissing overlays per
 * host, and which touches each interaction type takes. The fixture's host is a 320 x 480 view, and
 * shown() creates a dark overlay, positions it and shows it there. Timed dismissals fire only when
 * advance() moves the clock, so the tests can check states just before and just after a deadline.
 * hudsForView reports the overlays a host holds.
 */
#include "platform/ui/ProgressHUD.h"

#include <gtest/gtest.h>

#include "support/TestEnvironment.h"

namespace {

using ui::ProgressHUD;
using Position = ProgressHUD::Position;
using Interaction = ProgressHUD::InteractionType;

class ProgressHUDTest : public testsupport::PortalTest {
 protected:
  // Its bounds are what every shown overlay's own frame must equal, whatever the panel position.
  std::shared_ptr<ui::View> host_ = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 480));

  // An overlay whose panel is 77 x 77: the 37-point indicator and 20-point content insets.
  std::shared_ptr<ProgressHUD> shown(Position position, ui::EdgeInsets margins) {
    auto hud = ProgressHUD::create(ProgressHUD::Style::Dark);
    hud->setPosition(position);
    hud->setMarginInsets(margins);
    hud->showInView(host_);
    return hud;
  }
};

TEST_F(ProgressHUDTest, NinePositionsKeepTheMargins) {
  // Usable width is 320 - 20 - 40 = 260, so a centred panel's x is 20 + (260 - 77) / 2 = 111.5 and
  // a right one's is 280 - 77 = 203. Usable height is 480 - 10 - 30 = 440, giving y 191.5 centred
  // and 450 - 77 = 373 at the bottom.
  const ui::EdgeInsets margins{10, 20, 30, 40};  // top, left, bottom, right
  struct Case {
    Position position;
    double x, y;
  };
  // Usable area: x 20..280, y 10..450; panel 77 x 77.
  const Case cases[] = {
      {Position::Center, 111.5, 191.5},      {Position::TopLeft, 20, 10},
      {Position::TopCenter, 111.5, 10},      {Position::TopRight, 203, 10},
      {Position::CenterLeft, 20, 191.5},     {Position::CenterRight, 203, 191.5},
      {Position::BottomLeft, 20, 373},       {Position::BottomCenter, 111.5, 373},
      {Position::BottomRight, 203, 373},
  };
  for (const auto& c : cases) {
    // Tags any failure with the position's enum value, since all nine cases run in one test.
    SCOPED_TRACE(int(c.position));
    auto hud = shown(c.position, margins);
    EXPECT_EQ(hud->panelFrame(), ui::Rect(c.x, c.y, 77, 77));
    // Only the panel moves; the overlay itself always fills the host.
    EXPECT_EQ(hud->frame(), host_->bounds());
    // Dismissed without animation before the next case shows another overlay in the same host.
    hud->dismiss(false);
  }
}

TEST_F(ProgressHUDTest, ToastLayoutStandsAboveTheBottom) {
  auto hud = ProgressHUD::create(ProgressHUD::Style::Dark);
  // Dropping the indicator leaves text only, which describe() reports as "noIndicator".
  hud->setIndicatorView(nullptr);
  hud->setText("网络出错，请重试!");
  hud->setPosition(Position::BottomCenter);
  hud->setContentInsets({8, 8, 8, 8});
  hud->setMarginInsets({0, 20, 20, 20});
  hud->showInView(host_);
  const ui::Rect panel = hud->panelFrame();
  // The bottom margin of 20 puts the panel's bottom at 480 - 20.
  EXPECT_DOUBLE_EQ(panel.maxY(), 460);
  // Equal left and right margins of 20 centre the panel at half of 320.
  EXPECT_DOUBLE_EQ(panel.midX(), 160);
  // The panel is wider than its two 8-point side insets, so the text takes up width.
  EXPECT_GT(panel.width(), 16);
  // The label's top sits at the 8-point top content inset.
  EXPECT_EQ(hud->textLabel()->frame().minY(), 8);
  EXPECT_NE(hud->describe().find("text=\"网络出错，请重试!\""), std::string::npos);
  EXPECT_NE(hud->describe().find("noIndicator"), std::string::npos);
}

TEST_F(ProgressHUDTest, TimedDismissalRunsOnTheClockAndNotBefore) {
  // Shown at t = 0 and due at 1.5. The second overlay is shown at t = 0.5, so it is due at 2.0.
  auto first = shown(Position::BottomCenter, {});
  first->dismissAfterDelay(1.5);
  advance(0.5);
  auto second = shown(Position::BottomCenter, {});
  second->dismissAfterDelay(1.5);
  EXPECT_EQ(ProgressHUD::hudsForView(*host_).size(), 2u);

  advance(0.99);  // t = 1.49
  EXPECT_EQ(ProgressHUD::hudsForView(*host_).size(), 2u);
  advance(0.02);  // t = 1.51
  auto left = ProgressHUD::hudsForView(*host_);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0], second);
  EXPECT_FALSE(first->isVisible());
  // A timed dismissal is animated, unlike the dismiss(false) calls above.
  EXPECT_TRUE(first->lastDismissAnimated());
  // t = 2.01, past the second overlay's deadline.
  advance(0.5);
  EXPECT_TRUE(ProgressHUD::hudsForView(*host_).empty());
}

TEST_F(ProgressHUDTest, HudsForViewListsOnlyOverlaysAndDismissAllTakesThemDown) {
  // A plain subview, which hudsForView must skip and dismissAllInView must leave in place.
  host_->addSubview(std::make_shared<ui::View>());
  auto a = shown(Position::Center, {});
  auto b = shown(Position::TopLeft, {});
  b->dismissAfterDelay(1.5);
  auto other = std::make_shared<ui::View>(ui::Rect(0, 0, 10, 10));
  // Shown in another host, so it is neither listed for nor dismissed with host_.
  auto elsewhere = ProgressHUD::create();
  elsewhere->showInView(other);

  // Listed in the order they were shown.
  EXPECT_EQ(ProgressHUD::hudsForView(*host_), (std::vector<std::shared_ptr<ProgressHUD>>{a, b}));
  ProgressHUD::dismissAllInView(*host_);
  EXPECT_TRUE(ProgressHUD::hudsForView(*host_).empty());
  EXPECT_EQ(host_->subviews().size(), 1u);
  EXPECT_EQ(ProgressHUD::hudsForView(*other).size(), 1u);
  // The timer of a dismissed overlay was cancelled with it.
  EXPECT_EQ(base::MainLoop::main().pendingTimers(), 0u);
  // Moving past b's 1.5-second deadline fires nothing, and b stays hidden.
  advance(2);
  EXPECT_FALSE(b->isVisible());
}

TEST_F(ProgressHUDTest, InteractionTypesDecideWhichTouchesItTakes) {
  struct Case {
    Interaction type;
    bool onPanel, offPanel;
  };
  const Case cases[] = {
      {Interaction::BlockAllTouches, true, true},
      {Interaction::BlockTouchesOnHUDView, true, false},
      {Interaction::BlockNoTouches, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.type));
    auto hud = ProgressHUD::create();
    hud->setInteractionType(c.type);
    hud->showInView(host_);
    const ui::Rect panel = hud->panelFrame();
    EXPECT_EQ(hud->takesTouchAt({panel.midX(), panel.midY()}), c.onPanel);
    // The host's corner (5, 5) lies outside the default centred panel.
    EXPECT_EQ(hud->takesTouchAt({5, 5}), c.offPanel);
    hud->dismiss();
    // Once dismissed, an overlay takes no touch, whatever its interaction type.
    EXPECT_FALSE(hud->takesTouchAt({panel.midX(), panel.midY()}));
  }
}

}  // namespace
