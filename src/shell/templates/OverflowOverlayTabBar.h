#pragma once
// What the tab bars of templates 2 and 3 share: the last tab is never selected but opens or
// closes a dimming overlay over the current page, holding a collection of the overflow
// modules; a pick opens the module on the current tab through MoreManager.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/TabBarController.h"
#include "shell/base/BaseTabBarController.h"
#include "shell/templates/MoreListTabBar.h"

namespace shell {

class OverflowOverlayTabBar : public BaseTabBarController,
                              public MoreListTabBar,
                              public ui::TabBarControllerDelegate,
                              public ui::CollectionViewDataSource,
                              public ui::CollectionViewDelegate {
 public:
  using Controllers = std::vector<std::shared_ptr<ui::ViewController>>;
  static constexpr const char* kCellIdentifier = "Cell";

  std::string describe() const override;

  // The overlay: as large as the controller's view was when it loaded; showing exactly while
  // it has a superview.
  const std::shared_ptr<ui::View>& bgView() const { return bgView_; }
  const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
  const Controllers& viewControllerAry() const { return viewControllerAry_; }
  bool isOverlayShowing() const { return bgView_ && bgView_->superviewPtr() != nullptr; }

  void viewDidLoad() override;
  // Appends the controllers to the overflow list and reloads the collection.
  void reloadCollectionViewWithArray(const Controllers& controllers) override;
  // Fills the controller's cells anew from its tab bar item: the cells are built when the list
  // is reloaded, before the overflow icons have arrived.
  void reloadCollectionItemWithController(const std::shared_ptr<ui::ViewController>& controller) override;

  // ---- tab-bar delegate: the overlay toggle
  bool shouldSelectViewController(ui::TabBarController& tabs, const std::shared_ptr<ui::ViewController>& vc) override;

  // ---- collection
  int numberOfItemsInSection(ui::CollectionView& view, int section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                 const ui::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;

 protected:
  // The template's collection: its frame in the overlay, its flow rules and its cells.
  virtual ui::Rect collectionFrame(double width, double height) const = 0;
  virtual ui::CollectionViewFlowLayout flowLayout(double width) const = 0;
  virtual void styleCollectionView(ui::CollectionView& view) const {}
  virtual std::shared_ptr<ui::CollectionViewCell> makeCell(const ui::Rect& frame) const = 0;
  // Fills a cell with the entry's icon and title.
  virtual void configureCell(ui::CollectionViewCell& cell, ui::ViewController& entry) const = 0;
  // The template's own look of the bar, at view load.
  virtual void styleTabBar() {}

  void initBackgroundView();

 private:
  // Whether a tap on this tab is a tap on the overflow tab: the last tab, while there is an
  // overflow list (with five or fewer modules the last tab is an ordinary module).
  bool isOverflowTab(const std::shared_ptr<ui::ViewController>& vc) const;

  std::shared_ptr<ui::View> bgView_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  Controllers viewControllerAry_;
};

}  // namespace shell
