#pragma once
// Line-by-line placement of collection items: item size, section insets and spacings.
#include "platform/ui/Geometry.h"

namespace ui {

class CollectionViewFlowLayout {
 public:
  enum class ScrollDirection { Vertical, Horizontal };

  Size itemSize{50, 50};
  EdgeInsets sectionInset;
  double minimumInteritemSpacing = 10;
  double minimumLineSpacing = 10;
  ScrollDirection scrollDirection = ScrollDirection::Vertical;
  Size headerReferenceSize;
  Size footerReferenceSize;
};

}  // namespace ui
