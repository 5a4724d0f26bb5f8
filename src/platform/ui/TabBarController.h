#pragma once
// Tabs of controllers under a tab bar; selection by code or by a user's tap through the delegate.
#include <memory>
#include <vector>

#include "platform/ui/TabBar.h"
#include "platform/ui/ViewController.h"

namespace ui {

class TabBarController;

class TabBarControllerDelegate {
 public:
  virtual ~TabBarControllerDelegate() = default;
  // Asked before a user's tap selects a tab; false keeps the current selection.
  virtual bool shouldSelectViewController(TabBarController& tabs, const std::shared_ptr<ViewController>& vc) {
    return true;
  }
  virtual void didSelectViewController(TabBarController& tabs, const std::shared_ptr<ViewController>& vc) {}
};

class TabBarController : public ViewController {
 public:
  using Controllers = std::vector<std::shared_ptr<ViewController>>;

  TabBarController();
  ~TabBarController() override;

  std::string describe() const override;

  // Installs the tabs (nulls, duplicates and controllers of other containers are dropped with a
  // log line). The selection stays when still valid, otherwise the first tab is selected.
  void setViewControllers(Controllers controllers, bool animated = false);
  const Controllers& viewControllers() const { return controllers_; }

  // Selection by code: no delegate is asked. Out-of-range indexes are ignored with a log line.
  int selectedIndex() const { return selected_; }
  void setSelectedIndex(int index);
  std::shared_ptr<ViewController> selectedViewController() const;
  void setSelectedViewController(const std::shared_ptr<ViewController>& vc);

  // A user's tap on a tab, as the bar reports it: the delegate may refuse; a tap on the selected
  // tab of a navigation controller pops it to its root. Returns whether the tab is now selected.
  bool tapTab(int index);

  // The bar, its items brought up to date with the tabs' current items.
  const std::shared_ptr<TabBar>& tabBar() const;

  void setDelegate(std::weak_ptr<TabBarControllerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }

  void loadView() override;
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

  // The frame a tab's view gets (above the tab bar unless the bar is hidden).
  Rect contentFrame() const;
  // Re-lays the bar and the selected tab's view (after a push that hides the bar, or a bar change).
  void layoutContent();
  // Whether the bar shows now: not hidden, and the selected stack does not hide it.
  bool isTabBarShown() const;
  // Whether `view` is this controller's bar while the bar is not shown: it stays in the tree
  // (a pushed page hides it) but covers nothing and takes no touch.
  bool keepsBarOffScreen(const View& view) const { return &view == tabBar_.get() && !isTabBarShown(); }

 private:
  void select(int index, bool animated);
  void refreshItems() const;

  Controllers controllers_;
  int selected_ = -1;
  std::shared_ptr<TabBar> tabBar_;
  std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace ui
