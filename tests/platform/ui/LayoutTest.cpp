/*
 * Tests constraint layout and the view tree: visual-format strings build constraints, and
 * layoutIfNeeded resolves them into frames. The fixture puts a 320 × 568 web view into a 320 × 504
 * page, and views() maps the names used in formats to the two views. Other tests cover malformed
 * formats, rules that go away when their view is removed, ownership between parent and child, and
 * subview ordering.
 */
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"
#include "UiFixture.h"

namespace {

using ui::LayoutAttribute;
using ui::LayoutConstraint;
using ui::LayoutRelation;
using ui::Rect;

class LayoutTest : public uitest::UiTest {
 protected:
  std::shared_ptr<ui::View> page = std::make_shared<ui::View>(Rect(0, 0, 320, 504));
  std::shared_ptr<ui::View> web = std::make_shared<ui::View>(Rect(0, 0, 320, 568));
  std::map<std::string, std::shared_ptr<ui::View>> views() {
    return {{"webView", web}, {"superView", page}};
  }
  void SetUp() override {
    UiTest::SetUp();
    page->addSubview(web);
    // With this off, the tests expect the added rules alone to size the web view, so its starting
    // height of 568 gives way to the page's 504.
    web->setTranslatesAutoresizingMaskIntoConstraints(false);
  }
};

TEST_F(LayoutTest, WebViewPinnedToTheContainerFillsIt) {
  page->addConstraints(LayoutConstraint::constraintsWithVisualFormat("H:|[webView]|", 0, views()));
  page->addConstraint(LayoutConstraint::make(web, LayoutAttribute::Top, LayoutRelation::Equal, page,
                                             LayoutAttribute::Top, 1, 0));
  auto bottom = LayoutConstraint::make(web, LayoutAttribute::Bottom, LayoutRelation::Equal, page,
                                       LayoutAttribute::Bottom, 1, 0);
  page->addConstraint(bottom);
  page->layoutIfNeeded();
  // The top and bottom pins make the page height of 504 the web view's height.
  EXPECT_EQ(web->frame(), Rect(0, 0, 320, 504));

  // A bottom bar takes the place of the bottom pin: the page sits above a 44-point bar.
  auto bar = std::make_shared<ui::View>();
  bar->setTranslatesAutoresizingMaskIntoConstraints(false);
  page->addSubview(bar);
  page->removeConstraint(bottom);
  auto named = views();
  named["bar"] = bar;
  page->addConstraints(LayoutConstraint::constraintsWithVisualFormat("H:|[bar]|", 0, named));
  page->addConstraints(
      LayoutConstraint::constraintsWithVisualFormat("V:|[webView][bar(==44)]|", ui::LayoutFormatAlignAllLeft, named));
  page->layoutIfNeeded();
  EXPECT_EQ(web->frame(), Rect(0, 0, 320, 460));
  EXPECT_EQ(bar->frame(), Rect(0, 460, 320, 44));
}

TEST_F(LayoutTest, CollapsedBarLetsThePageReachTheBottom) {
  auto bar = std::make_shared<ui::View>();
  bar->setTranslatesAutoresizingMaskIntoConstraints(false);
  page->addSubview(bar);
  auto named = views();
  named["bar"] = bar;
  page->addConstraints(LayoutConstraint::constraintsWithVisualFormat("H:|[webView]|", 0, named));
  page->addConstraints(LayoutConstraint::constraintsWithVisualFormat("H:|[bar]|", 0, named));
  // A zero-height bar sits at y = 504 and leaves the full height to the web view.
  page->addConstraints(LayoutConstraint::constraintsWithVisualFormat("V:|[webView][bar(==0)]|", 0, named));
  page->layoutIfNeeded();
  EXPECT_EQ(web->frame(), Rect(0, 0, 320, 504));
  EXPECT_EQ(bar->frame(), Rect(0, 504, 320, 0));
}

TEST_F(LayoutTest, LayoutFollowsTheContainerSize) {
  page->addConstraints(LayoutConstraint::constraintsWithVisualFormat("H:|-0-[webView]-0-|", 0, views()));
  page->addConstraints(LayoutConstraint::constraintsWithVisualFormat("V:|-0-[webView]-0-|", 0, views()));
  page->layoutIfNeeded();
  EXPECT_EQ(web->frame(), Rect(0, 0, 320, 504));
  // The same rules are solved again for the new 375 × 600 size.
  page->setFrame(Rect(0, 0, 375, 600));
  page->layoutIfNeeded();
  EXPECT_EQ(web->frame(), Rect(0, 0, 375, 600));
}

TEST_F(LayoutTest, VisualFormatsMakeTheExpectedRules) {
  auto a = std::make_shared<ui::View>(), b = std::make_shared<ui::View>();
  page->addSubview(a);
  page->addSubview(b);
  a->setTranslatesAutoresizingMaskIntoConstraints(false);
  b->setTranslatesAutoresizingMaskIntoConstraints(false);
  std::map<std::string, std::shared_ptr<ui::View>> named{{"a", a}, {"b", b}};
  struct Case {
    std::string format;
    Rect a, b;
  };
  // Heights are pinned by a second format so that each case settles both views.
  const Case cases[] = {
      {"H:|-10-[a(==100)]-[b]-20-|", Rect(10, 0, 100, 30), Rect(118, 0, 182, 30)},
      {"H:|-[a(60)]-5-[b(==40)]", Rect(20, 0, 60, 30), Rect(85, 0, 40, 30)},
      {"H:[a(==50)][b(==50)]-0-|", Rect(220, 0, 50, 30), Rect(270, 0, 50, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    // Clearing the earlier rules and zeroing the frames keeps a stale frame from passing a later
    // case.
    page->removeConstraints(page->constraints());
    a->setFrame(Rect());
    b->setFrame(Rect());
    auto rules = LayoutConstraint::constraintsWithVisualFormat(c.format, 0, named);
    ASSERT_FALSE(rules.empty());
    page->addConstraints(rules);
    page->addConstraints(LayoutConstraint::constraintsWithVisualFormat("V:|[a(==30)]", 0, named));
    page->addConstraints(LayoutConstraint::constraintsWithVisualFormat("V:|[b(==30)]", 0, named));
    page->layoutIfNeeded();
    EXPECT_EQ(a->frame(), c.a);
    EXPECT_EQ(b->frame(), c.b);
  }
}

TEST_F(LayoutTest, MalformedFormatsYieldNoRulesAndALogLine) {
  // An unknown name, an unclosed bracket, an empty predicate, a non-numeric gap, an empty string
  // and trailing text each give no rules and a log line.
  const char* bad[] = {"H:|[nobody]|", "V:|[webView", "H:|[webView(==)]|", "H:|-x-[webView]|", "", "H:|[webView]|junk"};
  for (const char* format : bad) {
    SCOPED_TRACE(format);
    base::log::Capture capture;
    EXPECT_TRUE(LayoutConstraint::constraintsWithVisualFormat(format, 0, views()).empty());
    EXPECT_TRUE(capture.contains("layout format")) << capture.joined();
  }
  // A view that is in no container cannot be pinned to one.
  auto loose = std::make_shared<ui::View>();
  // The "|" edges need a container, so a view with no superview gets no rules.
  EXPECT_TRUE(LayoutConstraint::constraintsWithVisualFormat("H:|[v]|", 0, {{"v", loose}}).empty());
}

TEST_F(LayoutTest, RulesOfARemovedViewGoWithIt) {
  page->addConstraints(LayoutConstraint::constraintsWithVisualFormat("H:|[webView]|", 0, views()));
  // One horizontal pin to both edges makes two rules, leading and trailing.
  EXPECT_EQ(page->constraints().size(), 2u);
  web->removeFromSuperview();
  EXPECT_TRUE(page->constraints().empty());
  page->layoutIfNeeded();  // nothing left to resolve, nothing dangles
}

TEST_F(LayoutTest, ViewsDoNotCreateOwnershipCycles) {
  std::weak_ptr<ui::View> weakPage = page, weakWeb = web;
  page->addConstraints(LayoutConstraint::constraintsWithVisualFormat("H:|[webView]|", 0, views()));
  auto child = web;
  // Even with the child still held, the page is freed, so the child cannot own its parent, and its
  // superview reads as null after the page is gone.
  page.reset();
  web.reset();
  EXPECT_TRUE(weakPage.expired());
  EXPECT_EQ(child->superview(), nullptr);  // the back pointer was cleared, not left dangling
  child.reset();
  EXPECT_TRUE(weakWeb.expired());
}

TEST_F(LayoutTest, SubviewOrderOperations) {
  auto a = std::make_shared<ui::View>(), b = std::make_shared<ui::View>(), c = std::make_shared<ui::View>();
  auto root = std::make_shared<ui::View>();
  root->addSubview(a);
  root->addSubview(b);
  root->insertSubview(c, 0);
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<ui::View>>{c, a, b}));
  root->bringSubviewToFront(c);
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<ui::View>>{a, b, c}));
  // An index past the end is clamped, which puts b last, at the front.
  root->insertSubview(b, 99);  // clamped, moves b to the front
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<ui::View>>{a, c, b}));
  // Moving a view to another parent takes it out of the first.
  auto other = std::make_shared<ui::View>();
  other->addSubview(a);
  EXPECT_EQ(root->subviews().size(), 2u);
  EXPECT_EQ(a->superview(), other);
  // A view cannot become a subview of its own descendant.
  a->addSubview(other);
  EXPECT_EQ(a->subviews().size(), 0u);
}

}  // namespace
