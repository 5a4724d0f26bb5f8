#pragma once
// Line-by-line placement of collection items: item size, section insets and spacings.
#include <functional>
#include <map>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"

namespace ui {

class CollectionViewFlowLayout {
 public:
  enum class ScrollDirection { Vertical, Horizontal };

  // What a section asks for (the layout's own values unless a delegate answers otherwise).
  struct SectionMetrics {
    EdgeInsets inset;
    double minimumInteritemSpacing = 10;
    double minimumLineSpacing = 10;
  };
  using SectionMetricsFor = std::function<SectionMetrics(int section)>;
  using ItemSizeFor = std::function<Size(const IndexPath& indexPath)>;

  struct Result {
    std::map<IndexPath, Rect> frames;  // in content coordinates
    Size contentSize;
  };

  Size itemSize{50, 50};
  EdgeInsets sectionInset;
  double minimumInteritemSpacing = 10;
  double minimumLineSpacing = 10;
  ScrollDirection scrollDirection = ScrollDirection::Vertical;
  Size headerReferenceSize;
  Size footerReferenceSize;

  // The section's metrics from this layout's own values.
  SectionMetrics defaultMetrics() const { return {sectionInset, minimumInteritemSpacing, minimumLineSpacing}; }

  // Places the items of each section (itemCounts[s] items in section s) in a view of the given
  // size. A line takes as many items as fit across with at least the minimum spacing between
  // them; the spare room of a full line goes evenly between its items, so its first and last
  // items touch the insets. A line of one item is centred between the insets. The last line
  // of a section keeps the columns a full line of such items would have, so a grid's partial
  // last row lines up with the rows above it. Empty functions take the layout's own values.
  Result layout(Size viewSize, const std::vector<int>& itemCounts, const SectionMetricsFor& metrics = {},
                const ItemSizeFor& sizes = {}) const;
};

}  // namespace ui
