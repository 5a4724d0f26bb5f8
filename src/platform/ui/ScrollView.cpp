#include "platform/ui/ScrollView.h"

#include <algorithm>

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

namespace {

// The offset along one axis that shows [low, low + length) in a view `visible` long, kept
// within the content (`content` long, with insets before and after).
double axisOffset(double offset, double low, double length, double visible, double content, double before,
                  double after) {
  if (low >= offset && low + length <= offset + visible) return offset;  // already in sight
  // Above, or too large to show whole: its top at the top; below: its bottom at the bottom.
  offset = low < offset || length > visible ? low : low + length - visible;
  const double least = -before;
  const double most = std::max(least, content + after - visible);
  return std::clamp(offset, least, most);
}

}  // namespace

bool ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  const Size size = frame().size;
  const Point next{axisOffset(contentOffset_.x, rect.minX(), rect.width(), size.width, contentSize_.width,
                              contentInset_.left, contentInset_.right),
                   axisOffset(contentOffset_.y, rect.minY(), rect.height(), size.height, contentSize_.height,
                              contentInset_.top, contentInset_.bottom)};
  if (next == contentOffset_) return false;
  setContentOffset(next, animated);
  return true;
}

void ScrollView::scrollToPage(int page) {
  if (!scrollEnabled_) return;
  setContentOffset(Point{frame().width() * page, contentOffset_.y}, true);
}

}  // namespace ui
