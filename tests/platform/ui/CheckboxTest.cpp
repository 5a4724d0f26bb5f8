/*
 * Tests a checkbox's check state. It is set and read directly, describe() shows "[x]" when
 * checked, a tap flips the state before handlers run, each tap fires one value-changed event, and
 * a disabled checkbox refuses taps and keeps its state.
 */
#include "platform/ui/Checkbox.h"

#include <gtest/gtest.h>

#include "support/TestEnvironment.h"

namespace {

class CheckboxTest : public testsupport::PortalTest {};

TEST_F(CheckboxTest, ScreenSetsAndReadsTheState) {
  auto box = ui::Checkbox::create(ui::Rect(0, 0, 20, 20));
  EXPECT_EQ(box->checkState(), 0);
  box->setCheckState(1);
  EXPECT_EQ(box->checkState(), 1);
  EXPECT_NE(box->describe().find("[x]"), std::string::npos);
  box->setCheckState(0);
  EXPECT_EQ(box->checkState(), 0);
}

TEST_F(CheckboxTest, TappingTogglesAndHandlersSeeTheNewState) {
  auto box = ui::Checkbox::create(ui::Rect(0, 0, 20, 20));
  box->setCheckState(1);
  std::vector<int> seen;
  box->addTarget(ui::ControlEventTouchUpInside,
                 [&](ui::Control& c) { seen.push_back(static_cast<ui::Checkbox&>(c).checkState()); });
  int changes = 0;
  box->addTarget(ui::ControlEventValueChanged, [&](ui::Control&) { ++changes; });

  ASSERT_TRUE(box->tap());
  EXPECT_EQ(box->checkState(), 0);
  ASSERT_TRUE(box->tap());
  EXPECT_EQ(box->checkState(), 1);
  // The touch-up handler records 0 and then 1, so each handler already sees the flipped value.
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
  EXPECT_EQ(changes, 2);

  box->setEnabled(false);
  EXPECT_FALSE(box->tap());
  EXPECT_EQ(box->checkState(), 1);
}

}  // namespace
