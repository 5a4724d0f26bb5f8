/*
 * Checks flow-layout frames and content size against grids worked out by hand. A parameterized
 * suite lays out one section of fixed-size items in a 320x400 container and compares each frame by
 * IndexPath{0,row}. The other tests cover item sizes from a callback, metrics per section, and
 * horizontal scrolling, where lines stack down a column.
 */
#include <gtest/gtest.h>

#include "platform/ui/CollectionViewFlowLayout.h"

namespace {

using ui::CollectionViewFlowLayout;
using ui::IndexPath;
using ui::Rect;
using ui::Size;

CollectionViewFlowLayout grid(Size item, ui::EdgeInsets inset, double interitem, double line) {
  CollectionViewFlowLayout layout;
  layout.itemSize = item;
  layout.sectionInset = inset;
  layout.minimumInteritemSpacing = interitem;
  layout.minimumLineSpacing = line;
  return layout;
}

struct FlowCase {
  const char* name;
  CollectionViewFlowLayout layout;
  int items;
  std::vector<Rect> frames;
  double contentHeight;
};

class FlowLayoutTest : public ::testing::TestWithParam<FlowCase> {};

TEST_P(FlowLayoutTest, Frames) {
  const auto& c = GetParam();
  auto result = c.layout.layout(Size{320, 400}, {c.items});
  ASSERT_EQ(result.frames.size(), c.frames.size());
  for (std::size_t i = 0; i < c.frames.size(); ++i)
    EXPECT_EQ(result.frames.at(IndexPath{0, static_cast<int>(i)}), c.frames[i]) << i;
  EXPECT_EQ(result.contentSize, (Size{320, c.contentHeight}));
}

// Insets read top, left, bottom, right, so the usable width is 320-10-20=290. Four items need
// 200+3*16=248 and five would need 314, so four fit per line. The spare 90 split into three gaps
// of 30 gives x=10,90,170,250. The second line starts at y=5+50+20=75 and the height is 125. With
// no items only the top inset of 5 is left.
const auto kSmallGrid = grid({50, 50}, {5, 10, 0, 20}, 16, 20);
// The usable width of 316 holds exactly three items (312 plus two 2-point gaps), so x=2,108,214.
// The second line is at y=108, and the height is 108+104 plus the bottom inset of 2, which is 214.
const auto kLargeGrid = grid({104, 104}, {2, 2, 2, 2}, 2, 2);

// In OneWideColumn, 290 of usable width leaves 90 around a 200-wide item, so x=10+45=55. Lines are
// 30+10 apart, so the height is 70.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlowLayoutTest,
    ::testing::Values(
        // Spare room goes between the items of a full line; the partial last line keeps the columns.
        FlowCase{"SmallGridPartialRow", kSmallGrid, 6,
                 {Rect(10, 5, 50, 50), Rect(90, 5, 50, 50), Rect(170, 5, 50, 50), Rect(250, 5, 50, 50),
                  Rect(10, 75, 50, 50), Rect(90, 75, 50, 50)},
                 125},
        FlowCase{"SmallGridOneItem", kSmallGrid, 1, {Rect(10, 5, 50, 50)}, 55},
        FlowCase{"LargeGridThreePerRow", kLargeGrid, 4,
                 {Rect(2, 2, 104, 104), Rect(108, 2, 104, 104), Rect(214, 2, 104, 104), Rect(2, 108, 104, 104)},
                 214},
        // Only one fits across: each item is centred between the insets.
        FlowCase{"OneWideColumn", grid({200, 30}, {0, 10, 0, 20}, 10, 10), 2,
                 {Rect(55, 0, 200, 30), Rect(55, 40, 200, 30)}, 70},
        FlowCase{"Empty", kSmallGrid, 0, {}, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlowLayout, ItemsOfDifferentSizes) {
  auto layout = grid({50, 50}, {0, 0, 0, 0}, 10, 10);
  const std::vector<Size> sizes{{100, 20}, {100, 40}, {100, 20}, {30, 20}, {40, 20}};
  // The first three widths plus two 10-point gaps fill exactly 320, so the 30-wide item starts a
  // new line. That first line is 40 tall, so the 20-tall items sit at y=10, and the next line
  // starts at 40+10=50.
  auto result = layout.layout(Size{320, 400}, {5}, {}, [&](const IndexPath& p) { return sizes[p.row]; });
  // A full line is spread to both edges and its items centred on the line's height.
  EXPECT_EQ(result.frames.at({0, 0}), Rect(0, 10, 100, 20));
  EXPECT_EQ(result.frames.at({0, 1}), Rect(110, 0, 100, 40));
  EXPECT_EQ(result.frames.at({0, 2}), Rect(220, 10, 100, 20));
  // The last line of mixed sizes keeps the minimum spacing.
  EXPECT_EQ(result.frames.at({0, 3}), Rect(0, 50, 30, 20));
  EXPECT_EQ(result.frames.at({0, 4}), Rect(40, 50, 40, 20));
}

TEST(FlowLayout, SectionsFollowEachOtherWithTheirOwnMetrics) {
  auto layout = grid({100, 100}, {0, 0, 0, 0}, 10, 10);
  // Section 0 has insets of 10 above and below, so its item is at y=10 and the section ends at
  // 120. Section 1 starts there with a left inset of 5, giving x=5 and 5+100+5=110. The total
  // height is 220.
  auto result = layout.layout(Size{320, 400}, {1, 2}, [](int section) {
    CollectionViewFlowLayout::SectionMetrics m;
    m.inset = section == 0 ? ui::EdgeInsets{10, 0, 10, 0} : ui::EdgeInsets{0, 5, 0, 5};
    m.minimumInteritemSpacing = 5;
    m.minimumLineSpacing = 5;
    return m;
  });
  EXPECT_EQ(result.frames.at({0, 0}), Rect(0, 10, 100, 100));
  EXPECT_EQ(result.frames.at({1, 0}), Rect(5, 120, 100, 100));
  EXPECT_EQ(result.frames.at({1, 1}), Rect(110, 120, 100, 100));
  EXPECT_EQ(result.contentSize.height, 220);
}

TEST(FlowLayout, HorizontalLinesRunDown) {
  auto layout = grid({50, 50}, {0, 0, 0, 0}, 10, 10);
  layout.scrollDirection = CollectionViewFlowLayout::ScrollDirection::Horizontal;
  // A height of 110 holds two 50-point items and a 10-point gap per column. The third item opens a
  // second column at x=60, so the content is 110 wide.
  auto result = layout.layout(Size{320, 110}, {3});
  EXPECT_EQ(result.frames.at({0, 0}), Rect(0, 0, 50, 50));
  EXPECT_EQ(result.frames.at({0, 1}), Rect(0, 60, 50, 50));
  EXPECT_EQ(result.frames.at({0, 2}), Rect(60, 0, 50, 50));
  EXPECT_EQ(result.contentSize, (Size{110, 110}));
}

}  // namespace
