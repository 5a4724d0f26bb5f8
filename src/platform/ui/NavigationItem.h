#pragma once
// What a navigation bar shows for one controller: title or title view, left and right items,
// and the back item the next controller shows.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"

namespace ui {

class View;

class NavigationItem {
 public:
  using Items = std::vector<std::shared_ptr<BarButtonItem>>;
  using LeftItemSetter = std::function<void(NavigationItem&, const std::shared_ptr<BarButtonItem>&)>;

  NavigationItem() = default;
  explicit NavigationItem(std::string title) : title_(std::move(title)) {}

  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  const std::shared_ptr<View>& titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<View> v) { titleView_ = std::move(v); }

  const Items& leftBarButtonItems() const { return left_; }
  void setLeftBarButtonItems(Items items) { left_ = std::move(items); }
  const Items& rightBarButtonItems() const { return right_; }
  void setRightBarButtonItems(Items items) { right_ = std::move(items); }
  // The first item, or empty.
  std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
  std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
  // Makes the item the only left item (a null item clears them), unless an application-wide
  // setter is installed, which then decides.
  void setLeftBarButtonItem(const std::shared_ptr<BarButtonItem>& item);
  void setRightBarButtonItem(const std::shared_ptr<BarButtonItem>& item);
  // Installs (or, with an empty function, removes) the application-wide left-item setter.
  static void setLeftBarButtonItemSetter(LeftItemSetter setter);

  const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return back_; }
  void setBackBarButtonItem(std::shared_ptr<BarButtonItem> b) { back_ = std::move(b); }
  bool hidesBackButton() const { return hidesBackButton_; }
  void setHidesBackButton(bool h) { hidesBackButton_ = h; }
  bool leftItemsSupplementBackButton() const { return supplement_; }
  void setLeftItemsSupplementBackButton(bool s) { supplement_ = s; }

 private:
  std::string title_;
  std::shared_ptr<View> titleView_;
  Items left_;
  Items right_;
  std::shared_ptr<BarButtonItem> back_;
  bool hidesBackButton_ = false;
  bool supplement_ = false;
};

}  // namespace ui
