#include "platform/ui/ScrollView.h"

namespace ui {

Rect ScrollView::bounds() const { return Rect(contentOffset_, frame().size); }

void ScrollView::setContentOffset(Point p, bool animated) {
  if (p == contentOffset_) return;
  contentOffset_ = p;
  didChangeContentOffset();
  if (auto d = scrollDelegate()) d->scrollViewDidScroll(*this);
  if (animated) {
    if (auto d = scrollDelegate()) d->scrollViewDidEndDecelerating(*this);
  }
}

void ScrollView::scrollToPage(int page) {
  if (!scrollEnabled_) return;
  setContentOffset(Point{frame().width() * page, contentOffset_.y}, true);
}

}  // namespace ui
