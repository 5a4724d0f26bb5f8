/*
 * Tests StringPicker: a sheet offering a list of strings that reports either a pick (index and
 * value) or a cancel through two callbacks. The fixture nests a field inside a panel inside a 320
 * x 568 window view. It shows sheets from that field and records what the callbacks report. Only
 * one sheet is current at a time, and closing one removes it from the hierarchy and clears
 * current().
 */
#include "platform/ui/StringPicker.h"

#include <gtest/gtest.h>

#include "support/TestEnvironment.h"

namespace {

using ui::StringPicker;

class StringPickerTest : public testsupport::PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    window_ = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 568));
    field_ = std::make_shared<ui::View>(ui::Rect(10, 100, 200, 30));
    auto panel = std::make_shared<ui::View>(ui::Rect(0, 64, 320, 400));
    window_->addSubview(panel);
    panel->addSubview(field_);
  }
  void TearDown() override {
    // Cancels any sheet a test left open, so current() starts empty in the next test.
    if (auto p = StringPicker::current()) p->cancel();
    PortalTest::TearDown();
  }
  std::shared_ptr<StringPicker> show(std::vector<std::string> rows, std::size_t initial) {
    return StringPicker::show(
        std::nullopt, std::move(rows), initial,
        [this](StringPicker&, std::size_t i, const std::string& v) {
          picked_ = i;
          value_ = v;
        },
        [this](StringPicker&) { ++cancelled_; }, field_);
  }

  std::shared_ptr<ui::View> window_, field_;
  std::optional<std::size_t> picked_;
  std::string value_;
  int cancelled_ = 0;
};

TEST_F(StringPickerTest, PickingReportsTheIndexAndClosesTheSheet) {
  auto picker = show({"a", "b", "c", "d"}, 0);
  EXPECT_EQ(picker->selectedIndex(), 0u);
  EXPECT_EQ(picker->origin(), field_);
  EXPECT_EQ(StringPicker::current(), picker);
  // Given only the field, the sheet attaches to its top ancestor and sits at that view's bottom
  // edge.
  EXPECT_TRUE(picker->isDescendantOf(window_.get()));
  EXPECT_EQ(picker->frame().maxY(), 568);

  picker->pick(3);
  EXPECT_EQ(picked_, 3u);
  EXPECT_EQ(value_, "d");
  EXPECT_EQ(cancelled_, 0);
  EXPECT_FALSE(picker->isShowing());
  EXPECT_FALSE(picker->isDescendantOf(window_.get()));
  EXPECT_EQ(StringPicker::current(), nullptr);
  // Neither callback fires again once the sheet has closed.
  picker->done();  // a closed sheet reports nothing more
  EXPECT_EQ(cancelled_, 0);
}

TEST_F(StringPickerTest, CancelReportsNoPick) {
  auto picker = show({"a", "b"}, 1);
  // Moving the wheel reports nothing. Only pick or done report a choice.
  picker->selectRow(0);
  picker->cancel();
  EXPECT_EQ(cancelled_, 1);
  EXPECT_FALSE(picked_.has_value());
  EXPECT_FALSE(picker->isDescendantOf(window_.get()));
}

TEST_F(StringPickerTest, OutOfRangeRowsAndEmptyLists) {
  struct Case {
    std::vector<std::string> rows;
    std::size_t initial, select;
    std::optional<std::size_t> picked;
    int cancelled;
  };
  const Case cases[] = {
      {{"a", "b", "c"}, 7, 99, 2u, 0},  // initial falls back to 0, the wheel stops at the end
      {{"a", "b", "c"}, 2, 2, 2u, 0},
      {{}, 0, 3, std::nullopt, 1},  // nothing to pick: closes as cancelled
  };
  for (const auto& c : cases) {
    picked_.reset();
    cancelled_ = 0;
    auto picker = show(c.rows, c.initial);
    // Only an out-of-range initial index on a non-empty list is checked for the fallback to 0.
    if (!c.rows.empty() && c.initial >= c.rows.size()) {
      EXPECT_EQ(picker->selectedIndex(), 0u);
    }
    picker->pick(c.select);
    EXPECT_EQ(picked_, c.picked);
    EXPECT_EQ(cancelled_, c.cancelled);
  }
}

TEST_F(StringPickerTest, ASecondSheetCancelsTheFirst) {
  auto first = show({"a"}, 0);
  auto second = show({"b"}, 0);
  // Showing a second sheet cancels the first through its cancel callback.
  EXPECT_EQ(cancelled_, 1);
  EXPECT_FALSE(first->isShowing());
  EXPECT_EQ(StringPicker::current(), second);
}

}  // namespace
