// Taps on what lies off the screen in a list (scrolled to first, as a person scrolls), and what
// overlays cover (listed without a number, refused).
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"
#include "UiFixture.h"

namespace {

using ui::Rect;
using ui::ViewQuery;

// Serves 40 rows titled "行" plus the row number, building a fresh cell on each call rather than
// dequeuing one. It records every selected row.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  int numberOfRowsInSection(ui::TableView&, int) override { return 40; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& p) override {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, "Cell");
    cell->textLabel()->setText("行" + std::to_string(p.row));
    return cell;
  }
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override { selected.push_back(p.row); }
  std::vector<int> selected;
};

// Serves 300 items, each a dequeued "Cell" with a label reading "项" plus the item number. It
// records every selected item.
class Items : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  int numberOfItemsInSection(ui::CollectionView&, int) override { return 300; }
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                 const ui::IndexPath& p) override {
    // This needs the "Cell" factory that the test registers before loading data. The result is
    // used without a null check.
    auto cell = view.dequeueReusableCell("Cell", p);
    auto label = std::make_shared<ui::Label>(Rect(0, 0, 60, 20));
    label->setText("项" + std::to_string(p.row));
    cell->contentView()->addSubview(label);
    return cell;
  }
  void didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& p) override { selected.push_back(p.row); }
  std::vector<int> selected;
};

// The name is what queries and refusal messages identify the button by. The title is its visible
// text.
std::shared_ptr<ui::Button> button(const std::string& name, const std::string& title, const Rect& frame) {
  auto b = ui::Button::create(ui::Button::Type::System, frame);
  b->setName(name);
  b->setTitle(title);
  return b;
}

// A window whose root controller's view holds the test's views.
class ScrollAndCoverTest : public uitest::UiTest {
 protected:
  std::shared_ptr<ui::Window> window = ui::Window::create();
  std::shared_ptr<ui::ViewController> page = std::make_shared<ui::ViewController>();
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  // At 220 points tall the list shows five 44-point rows, so row 30 starts off the screen.
  std::shared_ptr<ui::TableView> table = std::make_shared<ui::TableView>(Rect(0, 0, 320, 220), ui::TableView::Style::Plain);

  // The window is made key before the table joins the page. reloadData comes after the data source
  // and delegate are set, so the first load has data.
  void SetUp() override {
    UiTest::SetUp();
    page->setTitle("页面");
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    table->setDataSource(rows);
    table->setDelegate(rows);
    page->view()->addSubview(table);
    table->reloadData();
  }

  // A view over the whole page that takes touches, as a sheet or a dimming overlay is.
  std::shared_ptr<ui::View> overlay(const std::string& name) {
    // Its frame is the page's whole bounds, so it covers every point of the table.
    auto view = std::make_shared<ui::View>(page->view()->bounds());
    view->setName(name);
    return view;
  }
};

TEST_F(ScrollAndCoverTest, ARowBelowTheScreenIsScrolledToThenTapped) {
  // Row 30 has no cell until the list scrolls, so a plain query cannot find it.
  ASSERT_EQ(ViewQuery(window).find("行30"), nullptr);  // not on the screen
  ASSERT_TRUE(ViewQuery::scrollToFind(window, "行30"));
  EXPECT_GT(table->contentOffset().y, 0);
  // find() returns a pointer, so a fresh query is kept in a local while that pointer is used.
  ViewQuery query(window);
  const auto* row = query.find("行30");
  ASSERT_TRUE(row) << query.describe();
  ASSERT_TRUE(ViewQuery::tap(*row));
  EXPECT_EQ(rows->selected, std::vector<int>{30});
  // The list's bounds follow its content offset, so the tapped row is now within the visible span.
  EXPECT_TRUE(table->bounds().intersects(table->rectForRowAtIndexPath({0, 30})));

  // A row nobody has: the list is back where it was.
  const auto before = table->contentOffset();
  // The list has only 40 rows, so the search fails and must restore the offset.
  EXPECT_FALSE(ViewQuery::scrollToFind(window, "行99"));
  EXPECT_EQ(table->contentOffset(), before);
}

TEST_F(ScrollAndCoverTest, SelectingARowOffTheScreenScrollsTheLeastNeeded) {
  // No cell exists for row 12 before it is selected.
  ASSERT_EQ(table->cellForRowAtIndexPath({0, 12}), nullptr);
  ASSERT_TRUE(ui::Driver::selectRow(*table, {0, 12})) << ui::Driver::lastRefusal();
  EXPECT_EQ(rows->selected, std::vector<int>{12});
  // Row 12 spans 528..572: its bottom meets the bottom of the 220-point list.
  EXPECT_EQ(table->contentOffset().y, 572 - 220);
  ASSERT_TRUE(ui::Driver::selectRow(*table, {0, 39}));
  // Row 39 spans 1716..1760, so aligning its bottom gives 1760 - 220 = 1540, exactly the end of
  // the content.
  EXPECT_EQ(table->contentOffset().y, 40 * 44 - 220);  // no further than the content's end
  ASSERT_TRUE(ui::Driver::selectRow(*table, {0, 2}));
  // Row 2 spans 88..132 and sits above the current offset of 1540, so the list scrolls only until
  // the row's top meets its own top.
  EXPECT_EQ(table->contentOffset().y, 88);
}

TEST_F(ScrollAndCoverTest, AListUnderAnOverlayOrHiddenIsNotScrolled) {
  // The overlay covers the whole table, so both the query search and the driver must refuse. Each
  // leaves the offset and the selection untouched.
  page->view()->addSubview(overlay("sheet"));
  EXPECT_FALSE(ViewQuery::scrollToFind(window, "行30"));
  EXPECT_FALSE(ui::Driver::selectRow(*table, {0, 30}));
  // The refusal names the covering view's class and its name.
  EXPECT_NE(ui::Driver::lastRefusal().find("is covered by a View #sheet"), std::string::npos)
      << ui::Driver::lastRefusal();
  EXPECT_EQ(table->contentOffset().y, 0);
  EXPECT_TRUE(rows->selected.empty());

  // Removes the overlay, which was the page view's last subview. A hidden table is then refused as
  // well.
  page->view()->subviews().back()->removeFromSuperview();
  table->setHidden(true);
  EXPECT_FALSE(ui::Driver::selectRow(*table, {0, 30}));
  EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(ScrollAndCoverTest, AnItemFarBelowACollectionsBoundsIsScrolledIntoView) {
  table->removeFromSuperview();
  auto items = std::make_shared<Items>();
  ui::CollectionViewFlowLayout layout;
  layout.itemSize = {60, 60};
  auto collection = std::make_shared<ui::CollectionView>(Rect(0, 100, 320, 240), layout);
  collection->registerCell("Cell", [](const Rect& frame) { return std::make_shared<ui::CollectionViewCell>(frame); });
  collection->setDataSource(items);
  collection->setDelegate(items);
  page->view()->addSubview(collection);
  collection->reloadData();

  ViewQuery query(window);
  // Unlike the table row earlier, this item is found without scrolling first.
  const auto* item = query.find("项290");
  ASSERT_TRUE(item) << query.describe();
  const Rect frame = *collection->frameForItemAtIndexPath(item->path);
  // Item 290 starts below the 240-point height of the collection's frame.
  ASSERT_GT(frame.minY(), 240);
  ASSERT_TRUE(ViewQuery::tap(*item)) << ViewQuery::refusal(*item);
  EXPECT_EQ(items->selected, std::vector<int>{290});
  // The item's bottom is aligned with the bottom of the 240-point view.
  EXPECT_EQ(collection->contentOffset().y, frame.maxY() - 240);
  EXPECT_TRUE(collection->bounds().intersects(frame));
}

TEST_F(ScrollAndCoverTest, ElementsUnderAnOverlayHaveNoNumberAndAreRefused) {
  table->removeFromSuperview();
  auto back = button("backButton", "返回", Rect(10, 10, 80, 40));
  page->view()->addSubview(back);
  auto sheet = overlay("moreOverlay");
  sheet->addSubview(button("entry", "会员中心", Rect(10, 300, 100, 40)));
  page->view()->addSubview(sheet);

  ViewQuery query(window);
  const std::string text = query.describe();
  // In the description, an element under an overlay gets "-" instead of a number. A covering
  // overlay gets a header line, and what it holds is numbered beneath it.
  for (const char* line : {"  - button backButton \"返回\"\n", "overlay View moreOverlay\n", "  #1 button entry \"会员中心\"\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  const auto* covered = query.find("backButton");
  ASSERT_TRUE(covered);
  // A number of 0 marks an element that cannot be tapped.
  EXPECT_EQ(covered->number, 0);
  EXPECT_EQ(query.byNumber(1), query.find("entry"));
  // Only the overlay's button is numbered.
  EXPECT_EQ(query.byNumber(2), nullptr);
  EXPECT_EQ(query.find("会员中心")->layer, ViewQuery::Layer::Overlay);
  EXPECT_FALSE(ViewQuery::tap(*covered));
  EXPECT_EQ(ViewQuery::refusal(*covered), "refused: \"返回\" is covered by a View #moreOverlay");

  // An overlay over part of the page leaves what shows beside it numbered.
  sheet->setFrame(Rect(0, 200, 320, 300));
  // The sheet now spans y 200..500, leaving the button at y 10..50 uncovered. It is numbered
  // again, and no overlay line is printed.
  const std::string partly = ViewQuery(window).describe();
  EXPECT_NE(partly.find("  #1 button backButton \"返回\"\n"), std::string::npos) << partly;
  EXPECT_EQ(partly.find("overlay View moreOverlay"), std::string::npos) << partly;
}

TEST_F(ScrollAndCoverTest, AViewsLinksAreNumberedAndFollowedByATap) {
  table->removeFromSuperview();
  auto web = std::make_shared<ui::View>(page->view()->bounds());
  web->setName("web");
  page->view()->addSubview(web);
  std::vector<std::string> followed;
  // The query asks the reader for each view's links. Only the web view yields two links, each
  // recording its target when followed.
  ViewQuery::LinkReader reader = [&](ui::View& view) {
    std::vector<ViewQuery::PageLink> links;
    if (&view != web.get()) return links;
    for (const char* target : {"setting://", "message://"})
      links.push_back({std::string("到") + target, target, [&followed, target] { followed.push_back(target); }});
    return links;
  };
  ViewQuery query(window, reader);
  const std::string text = query.describe();
  EXPECT_NE(text.find("  #1 link \"到setting://\" -> setting://\n  #2 link \"到message://\" -> message://\n"),
            std::string::npos)
      << text;
  // A link can be found by its "#n" number or by its text.
  ASSERT_TRUE(ViewQuery::tap(*query.find("#2")));
  ASSERT_TRUE(ViewQuery::tap(*query.find("到setting://")));
  EXPECT_EQ(followed, (std::vector<std::string>{"message://", "setting://"}));

  // Under a sheet on the window a link takes no tap.
  auto sheet = std::make_shared<ui::View>(window->bounds());
  window->addSubview(sheet);
  ViewQuery covered(window, reader);
  // Covered links are still listed, but marked "-" rather than numbered.
  EXPECT_NE(covered.describe().find("  - link \"到setting://\""), std::string::npos) << covered.describe();
  EXPECT_FALSE(ViewQuery::tap(*covered.find("到setting://")));
  EXPECT_EQ(followed.size(), 2u);
}

}  // namespace
