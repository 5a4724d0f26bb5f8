/*
 * Drives the intro pager on a simulated clock through advance(): fade-in on show, hiding pages
 * other than the current one, fade-out after the last page, the finished block running exactly
 * once, and skip removing the pager at once. pager(n) builds n full-screen image views, and
 * finished_ counts calls to the finished block.
 */
#include "platform/ui/IntroPager.h"

#include <gtest/gtest.h>

#include "platform/ui/ImageView.h"
#include "support/TestEnvironment.h"

namespace {

using ui::IntroPager;

class IntroPagerTest : public testsupport::PortalTest {
 protected:
  std::shared_ptr<ui::View> root_ = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 568));

  std::shared_ptr<IntroPager> pager(int pages) {
    std::vector<std::shared_ptr<ui::View>> views;
    for (int i = 0; i < pages; ++i)
      views.push_back(std::make_shared<ui::ImageView>(root_->bounds()));
    auto p = IntroPager::create(root_->bounds(), views);
    p->setFinishedBlock([this] { ++finished_; });
    return p;
  }
  int finished_ = 0;
};

TEST_F(IntroPagerTest, ShowFadesInOverThreeTenthsOfASecond) {
  auto p = pager(3);
  p->showInView(root_, 0.3);
  ASSERT_EQ(root_->subviews().size(), 1u);
  EXPECT_EQ(root_->subviews()[0], p);
  EXPECT_EQ(p->alpha(), 0);
  // At 0.29 s the 0.3 s fade is not done; after a further 0.02 s it is.
  advance(0.29);
  EXPECT_FALSE(p->isShowAnimationDone());
  advance(0.02);
  EXPECT_TRUE(p->isShowAnimationDone());
  EXPECT_EQ(p->alpha(), 1);
  EXPECT_EQ(p->frame(), root_->bounds());
}

TEST_F(IntroPagerTest, PagingPastTheLastPageFadesOutThenFinishesOnce) {
  auto p = pager(2);
  p->showInView(root_, 0.3);
  advance(0.3);
  EXPECT_FALSE(p->pages()[0]->isHidden());
  EXPECT_TRUE(p->pages()[1]->isHidden());
  p->nextPage();
  EXPECT_EQ(p->currentPage(), 1u);
  EXPECT_EQ(p->pages()[1]->frame().minX(), 0);
  EXPECT_EQ(finished_, 0);
  // Paging past the last page starts the fade-out, and the nextPage and previousPage calls made
  // during it leave the current page at 1.
  p->nextPage();
  // Past the last page it fades for 0.3 s and stays on the last page meanwhile.
  EXPECT_TRUE(p->isFadingOut());
  EXPECT_NE(p->describe().find("page=2 fading-out"), std::string::npos) << p->describe();
  p->nextPage();
  p->previousPage();
  EXPECT_EQ(p->currentPage(), 1u);
  advance(0.29);
  EXPECT_EQ(finished_, 0);
  EXPECT_EQ(root_->subviews().size(), 1u);
  // Adding this 0.01 s completes the 0.3 s, so the pager finishes and leaves its superview.
  advance(0.01);
  EXPECT_EQ(finished_, 1);
  EXPECT_TRUE(root_->subviews().empty());
  // Once finished, skip and paging do not call the finished block again.
  p->skip();
  p->nextPage();
  advance(1);
  EXPECT_EQ(finished_, 1);
}

TEST_F(IntroPagerTest, SkipDuringTheFadeRemovesItAndStopsTheAnimation) {
  auto p = pager(3);
  p->showInView(root_, 0.3);
  p->skip();
  EXPECT_EQ(finished_, 1);
  EXPECT_TRUE(root_->subviews().empty());
  // Skipping mid-fade also leaves no timer scheduled.
  EXPECT_EQ(base::MainLoop::main().pendingTimers(), 0u);
}

}  // namespace
