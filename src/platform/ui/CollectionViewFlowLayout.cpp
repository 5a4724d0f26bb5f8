/*
 * Walks sections in order, advancing a cursor in the scroll direction through header, leading
 * inset, lines, line spacing, trailing inset and footer. Items fill a line until the next would
 * overflow the inset-reduced cross extent; a local placer then picks each line's start and gap and
 * writes frames centred along its tallest item.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

namespace {

// Tolerance so rounding does not push an exactly fitting item onto the next line or lose a column.
constexpr double kSlack = 1e-9;

}  // namespace

CollectionViewFlowLayout::Result CollectionViewFlowLayout::layout(Size viewSize, const std::vector<int>& itemCounts,
                                                                  const SectionMetricsFor& metricsFor,
                                                                  const ItemSizeFor& sizeFor) const {
  Result result;
  const bool vertical = scrollDirection == ScrollDirection::Vertical;
  // "along" runs in the scroll direction, "across" is the line's direction.
  auto along = [vertical](Size s) { return vertical ? s.height : s.width; };
  auto across = [vertical](Size s) { return vertical ? s.width : s.height; };
  const double extentAcross = across(viewSize);
  double cursor = 0;

  for (int s = 0; s < static_cast<int>(itemCounts.size()); ++s) {
    const SectionMetrics m = metricsFor ? metricsFor(s) : defaultMetrics();
    const double spacing = std::max(0.0, m.minimumInteritemSpacing);
    cursor += along(headerReferenceSize);
    cursor += vertical ? m.inset.top : m.inset.left;
    const double start = vertical ? m.inset.left : m.inset.top;
    // Clamped at zero; every item then gets its own line, since a line's first item is always
    // accepted.
    const double available = std::max(0.0, extentAcross - start - (vertical ? m.inset.right : m.inset.bottom));

    std::vector<std::pair<IndexPath, Size>> line;
    auto place = [&](bool lastLine) {
      if (line.empty()) return;
      double used = 0, lineExtent = 0;
      bool uniform = true;
      for (const auto& [p, size] : line) {
        used += across(size);
        lineExtent = std::max(lineExtent, along(size));
        uniform = uniform && size == line.front().second;
      }
      double first = start;
      double gap = 0;
      const double width = across(line.front().second);
      // How many items of the line's size a full line holds.
      const int capacity =
          width + spacing > 0 ? std::max(1, static_cast<int>(std::floor((available + spacing + kSlack) / (width + spacing))))
                              : 1;
      // Example: available 300, width 50, spacing 10 gives capacity floor(310/60) = 5; a lone item
      // not forming a partial grid row is centred at start + 125.
      if (line.size() == 1 && (!lastLine || capacity == 1)) {
        first = start + (available - width) / 2;
      } else if (lastLine && uniform && static_cast<int>(line.size()) < capacity) {
        // A partial last row of equal items keeps a full row's gap, here max(10, 50/4) = 12.5, so
        // three items sit at start, +62.5 and +125.
        gap = capacity > 1 ? std::max(spacing, (available - capacity * width) / (capacity - 1)) : spacing;
      } else if (lastLine && !uniform) {
        // Mixed sizes have no column grid to match, so they pack at the minimum spacing.
        gap = spacing;
      } else {
        // Full lines share their spare room among the gaps so the end items touch both insets.
        gap = std::max(spacing, (available - used) / static_cast<double>(line.size() - 1));
      }
      double position = first;
      for (const auto& [p, size] : line) {
        const double offset = cursor + (lineExtent - along(size)) / 2;
        result.frames[p] = vertical ? Rect(position, offset, size.width, size.height)
                                    : Rect(offset, position, size.width, size.height);
        position += across(size) + gap;
      }
      cursor += lineExtent;
      line.clear();
    };

    double lineUsed = 0;
    const int count = std::max(0, itemCounts[static_cast<std::size_t>(s)]);
    for (int i = 0; i < count; ++i) {
      const IndexPath p{s, i};
      const Size size = sizeFor ? sizeFor(p) : itemSize;
      const double need = across(size);
      if (!line.empty() && lineUsed + spacing + need > available + kSlack) {
        place(false);
        cursor += m.minimumLineSpacing;
        lineUsed = 0;
      }
      lineUsed += (line.empty() ? 0 : spacing) + need;
      line.push_back({p, size});
    }
    place(true);
    cursor += vertical ? m.inset.bottom : m.inset.right;
    cursor += along(footerReferenceSize);
  }
  result.contentSize = vertical ? Size{viewSize.width, cursor} : Size{cursor, viewSize.height};
  return result;
}

}  // namespace ui
