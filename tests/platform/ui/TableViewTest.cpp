/*
 * Tests TableView and CollectionView against small data sources that count how many cells they had
 * to make. The table tests cover reload, reuse by identifier, recycling while scrolling, delegate
 * row heights, tap selection and refusal, a data source that has gone, and a TableViewController
 * serving its own table. The collection tests cover flow-layout placement, cell reuse through
 * registered factories, a refused selection, and an identifier that was never registered. Each
 * fixture sets the data source and delegate before any reload.
 */
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewController.h"
#include "UiFixture.h"

namespace {

using ui::IndexPath;
using ui::Rect;

// Rows per section; counts how many cells it had to make.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  std::vector<std::vector<std::string>> sections;
  int made = 0;
  std::vector<IndexPath> selected;
  // Keyed by row alone, so a height applies to that row in every section.
  std::map<int, double> heights;

  int numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int>(sections.size()); }
  int numberOfRowsInSection(ui::TableView&, int s) override { return static_cast<int>(sections[s].size()); }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const IndexPath& p) override {
    // Null when the pool has no "Cell", which is when a new cell is made and counted.
    auto cell = table.dequeueReusableCell("Cell");
    if (!cell) {
      ++made;
      cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Value1, "Cell");
    }
    cell->textLabel()->setText(sections[p.section][p.row]);
    return cell;
  }
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const IndexPath& p) override {
    auto it = heights.find(p.row);
    // Returning no height leaves the table's 44-point default, as row 2 below shows.
    if (it == heights.end()) return std::nullopt;
    return it->second;
  }
  void didSelectRowAtIndexPath(ui::TableView&, const IndexPath& p) override { selected.push_back(p); }
};

class TableViewTest : public uitest::UiTest {
 protected:
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  std::shared_ptr<ui::TableView> table = std::make_shared<ui::TableView>(Rect(0, 0, 320, 220), ui::TableView::Style::Plain);
  void SetUp() override {
    UiTest::SetUp();
    table->setDataSource(rows);
    table->setDelegate(rows);
  }
};

TEST_F(TableViewTest, ReloadAsksTheDataSourceAndKeepsTheCellsOnScreen) {
  // Five rows of 44 points exactly fill the 220-point table, so all of them are visible.
  rows->sections = {{"登录", "注册"}, {"关于", "反馈", "退出"}};
  table->reloadData();
  EXPECT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(table->numberOfRowsInSection(1), 3);
  // A section past the end reports 0 rows.
  EXPECT_EQ(table->numberOfRowsInSection(5), 0);
  ASSERT_EQ(table->visibleCells().size(), 5u);
  auto cell = table->cellForRowAtIndexPath({1, 2});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->textLabel()->text(), "退出");
  // Row {1, 2} is the fifth row overall, so it starts at 4 * 44 = 176. No space is added between
  // sections here.
  EXPECT_EQ(cell->frame(), Rect(0, 176, 320, 44));
  EXPECT_EQ(table->indexPathForCell(*cell), (IndexPath{1, 2}));
  EXPECT_EQ(cell->superview(), table);
  EXPECT_EQ(table->contentSize().height, 220);
}

TEST_F(TableViewTest, ReloadReusesCellsByIdentifier) {
  rows->sections = {{"a", "b", "c"}};
  table->reloadData();
  EXPECT_EQ(rows->made, 3);
  auto before = table->visibleCells();
  rows->sections = {{"x", "y"}};
  table->reloadData();
  EXPECT_EQ(rows->made, 3);  // every cell came from the pool
  ASSERT_EQ(table->visibleCells().size(), 2u);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->textLabel()->text(), "x");
  for (auto& c : table->visibleCells())
    EXPECT_NE(std::find(before.begin(), before.end(), c), before.end());
}

TEST_F(TableViewTest, ScrollingRecyclesRowsThatLeaveTheScreen) {
  rows->sections.push_back({});
  for (int i = 0; i < 50; ++i) rows->sections[0].push_back("row " + std::to_string(i));
  table->reloadData();
  EXPECT_EQ(table->visibleCells().size(), 5u);  // 220 points of 44-point rows
  // An offset of 880 = 20 * 44 puts row 20 at the top.
  table->setContentOffset({0, 44 * 20});
  EXPECT_EQ(table->visibleCells().size(), 5u);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 20})->textLabel()->text(), "row 20");
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
  // Leaving rows are reused, so scrolling makes at most ten cells for the two screens.
  EXPECT_LE(rows->made, 10);
}

TEST_F(TableViewTest, DelegateHeightsPlaceTheRows) {
  rows->sections = {{"a", "b", "c"}};
  rows->heights = {{0, 60}, {1, 10}};
  table->reloadData();
  // Row 0 takes 60 points, so row 1 starts at 60 with its 10 points and row 2 starts at 70.
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), Rect(0, 60, 320, 10));
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}), Rect(0, 70, 320, 44));
}

TEST_F(TableViewTest, TapSelectsTheRowAndTellsTheDelegate) {
  rows->sections = {{"a", "b"}, {"c"}};
  table->reloadData();
  EXPECT_TRUE(table->tapRow({1, 0}));
  EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{1, 0}}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({1, 0})->isSelected());
  EXPECT_TRUE(table->tapRow({0, 1}));
  // Selection is single: tapping another row deselects the first.
  EXPECT_FALSE(table->cellForRowAtIndexPath({1, 0})->isSelected());
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));

  base::log::Capture capture;
  // A row past a section's end, a section past the end and a negative section are each refused and
  // logged, and none reaches the delegate.
  for (IndexPath bad : {IndexPath{0, 2}, IndexPath{2, 0}, IndexPath{-1, 0}}) EXPECT_FALSE(table->tapRow(bad));
  EXPECT_TRUE(capture.contains("table tap ignored"));
  EXPECT_EQ(rows->selected.size(), 2u);

  table->setHidden(true);
  // A hidden table refuses taps.
  EXPECT_FALSE(table->tapRow({0, 0}));
}

TEST_F(TableViewTest, GoneDataSourceLeavesAnEmptyTable) {
  rows->sections = {{"a"}};
  table->reloadData();
  rows.reset();  // the table holds its data source weakly
  table->reloadData();
  EXPECT_EQ(table->numberOfSections(), 0);
  EXPECT_TRUE(table->visibleCells().empty());
}

TEST_F(TableViewTest, TableControllerServesItsOwnTable) {
  // Its overrides serve the controller's own table as both data source and delegate.
  struct Settings : ui::TableViewController {
    Settings() : TableViewController(ui::TableView::Style::Grouped) {}
    int numberOfRowsInSection(ui::TableView&, int) override { return 2; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const IndexPath& p) override {
      auto cell = std::make_shared<ui::TableViewCell>("c");
      cell->textLabel()->setText(p.row ? "退出登录" : "清除缓存");
      return cell;
    }
    std::vector<int> tapped;
    void didSelectRowAtIndexPath(ui::TableView&, const IndexPath& p) override { tapped.push_back(p.row); }
  };
  auto settings = std::make_shared<Settings>();
  auto table = settings->tableView();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->style(), ui::TableView::Style::Grouped);
  // The cells are checked only after a full appearance transition has run.
  settings->beginAppearanceTransition(true, false);
  settings->endAppearanceTransition();
  ASSERT_EQ(table->visibleCells().size(), 2u);
  EXPECT_TRUE(table->tapRow({0, 1}));
  EXPECT_EQ(settings->tapped, std::vector<int>{1});
}

// ---- collection view -------------------------------------------------------------------------

class Grid : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  int count = 0;
  int made = 0;
  std::vector<IndexPath> selected;
  // When set, this one index path refuses selection.
  std::optional<IndexPath> refuse;
  int numberOfItemsInSection(ui::CollectionView&, int) override { return count; }
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view, const IndexPath& p) override {
    return view.dequeueReusableCell("Cell", p);
  }
  // Every item may be selected unless it matches refuse.
  bool shouldSelectItemAtIndexPath(ui::CollectionView&, const IndexPath& p) override { return !refuse || *refuse != p; }
  void didSelectItemAtIndexPath(ui::CollectionView&, const IndexPath& p) override { selected.push_back(p); }
};

class CollectionViewTest : public uitest::UiTest {
 protected:
  std::shared_ptr<Grid> grid = std::make_shared<Grid>();
  std::shared_ptr<ui::CollectionView> view;
  // The registered factory counts each cell it creates, which shows whether reloads reuse cells.
  void make(ui::CollectionViewFlowLayout layout, Rect frame = Rect(0, 0, 320, 400)) {
    view = std::make_shared<ui::CollectionView>(frame, layout);
    view->registerCell("Cell", [this](const Rect& f) {
      ++grid->made;
      return std::make_shared<ui::CollectionViewCell>(f);
    });
    view->setDataSource(grid);
    view->setDelegate(grid);
  }
};

TEST_F(CollectionViewTest, FlowLayoutPlacesItemsInLines) {
  ui::CollectionViewFlowLayout layout;
  layout.itemSize = {104, 104};
  layout.sectionInset = {2, 2, 2, 2};
  layout.minimumInteritemSpacing = 2;
  layout.minimumLineSpacing = 2;
  make(layout);
  grid->count = 4;
  view->reloadData();
  // Three 104-point items fit across 316 points; the fourth starts the next line.
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 0}), Rect(2, 2, 104, 104));
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 1}), Rect(108, 2, 104, 104));
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 2}), Rect(214, 2, 104, 104));
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 3}), Rect(2, 108, 104, 104));
  EXPECT_EQ(view->contentSize().height, 214);
  EXPECT_EQ(view->cellForItemAtIndexPath({0, 3})->frame(), Rect(2, 108, 104, 104));
}

TEST_F(CollectionViewTest, SingleColumnWithCentringInsets) {
  ui::CollectionViewFlowLayout layout;
  layout.itemSize = {130, 36};
  // Side insets of (320 - 130) / 2 = 95 leave room for one column. Item 2's y of 92 is two
  // 36-point items plus two 10-point gaps.
  layout.sectionInset = {0, (320 - 130) / 2.0, 15, (320 - 130) / 2.0};
  make(layout);
  grid->count = 3;
  view->reloadData();
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 0}), Rect(95, 0, 130, 36));
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 2}), Rect(95, 92, 130, 36));
}

TEST_F(CollectionViewTest, ReloadReusesCellsAndTapSelects) {
  make({});
  grid->count = 3;
  view->reloadData();
  EXPECT_EQ(grid->made, 3);
  view->reloadData();
  // The second reload makes no new cells.
  EXPECT_EQ(grid->made, 3);
  EXPECT_TRUE(view->tapItem({0, 1}));
  EXPECT_TRUE(view->cellForItemAtIndexPath({0, 1})->isSelected());
  EXPECT_EQ(grid->selected, (std::vector<IndexPath>{{0, 1}}));

  grid->refuse = IndexPath{0, 2};
  // A refused selection returns false, and the delegate is not told.
  EXPECT_FALSE(view->tapItem({0, 2}));
  base::log::Capture capture;
  // Item 3 lies past the three items, so the tap is ignored and logged.
  EXPECT_FALSE(view->tapItem({0, 3}));
  EXPECT_TRUE(capture.contains("collection tap ignored"));
  EXPECT_EQ(grid->selected.size(), 1u);
}

TEST_F(CollectionViewTest, UnregisteredIdentifierGivesNoCellAndNoCrash) {
  // No "Cell" factory is registered, so dequeuing yields no cell and the reload shows nothing.
  view = std::make_shared<ui::CollectionView>(Rect(0, 0, 320, 400), ui::CollectionViewFlowLayout{});
  view->setDataSource(grid);
  grid->count = 2;
  base::log::Capture capture;
  view->reloadData();
  EXPECT_TRUE(view->visibleCells().empty());
  EXPECT_TRUE(capture.contains("no collection cell registered"));
}

}  // namespace
