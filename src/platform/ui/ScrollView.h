#pragma once
// A view whose content is larger than itself, scrolled by the content offset.
#include <memory>

#include "platform/ui/View.h"

namespace ui {

class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView& scrollView) {}
  virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
};

class ScrollView : public View {
 public:
  using View::View;

  Rect bounds() const override;

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size s) { contentSize_ = s; }
  Point contentOffset() const { return contentOffset_; }
  // Moves the content; tells the delegate it scrolled (and, as a user's scroll ends, that it
  // stopped when `animated`).
  void setContentOffset(Point p, bool animated = false);
  const EdgeInsets& contentInset() const { return contentInset_; }
  void setContentInset(EdgeInsets i) { contentInset_ = i; }
  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool p) { paging_ = p; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool s) { scrollEnabled_ = s; }
  bool bounces() const { return bounces_; }
  void setBounces(bool b) { bounces_ = b; }
  bool showsVerticalScrollIndicator() const { return showsV_; }
  void setShowsVerticalScrollIndicator(bool s) { showsV_ = s; }
  bool showsHorizontalScrollIndicator() const { return showsH_; }
  void setShowsHorizontalScrollIndicator(bool s) { showsH_ = s; }

  // The scroll delegate; table and collection views share it with their own delegates.
  void setScrollDelegate(std::weak_ptr<ScrollViewDelegate> d) { scrollDelegate_ = std::move(d); }
  std::shared_ptr<ScrollViewDelegate> scrollDelegate() const { return scrollDelegate_.lock(); }

  // A user's swipe to a page (paging) or offset: scrolls and reports the end of deceleration.
  void scrollToPage(int page);
  // Scrolls the least needed to show `rect` (content coordinates), within the content; a rect
  // larger than the view shows its top left. Returns whether the offset changed.
  bool scrollRectToVisible(const Rect& rect, bool animated = false);

 protected:
  virtual void didChangeContentOffset() {}

 private:
  Size contentSize_;
  Point contentOffset_;
  EdgeInsets contentInset_;
  bool paging_ = false;
  bool scrollEnabled_ = true;
  bool bounces_ = true;
  bool showsV_ = true;
  bool showsH_ = true;
  std::weak_ptr<ScrollViewDelegate> scrollDelegate_;
};

}  // namespace ui
