#pragma once
// Template 4's more page: an ordinary page titled "更多" holding a grid of large square cells,
// one per overflow module; a pick opens the module through MoreManager.
#include <memory>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"

namespace shell {

class FourthTemplateTabBar : public ui::ViewController,
                             public ui::CollectionViewDataSource,
                             public ui::CollectionViewDelegate {
 public:
  using Controllers = std::vector<std::shared_ptr<ui::ViewController>>;
  static constexpr const char* kCellIdentifier = "Cell";

  std::string kind() const override { return "FourthTemplateTabBar"; }

  const Controllers& viewControllers() const { return viewControllers_; }
  void setViewControllers(Controllers controllers) { viewControllers_ = std::move(controllers); }
  const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }

  void viewDidLoad() override;
  // Draws the cells again, so icons that arrived since show.
  void viewWillAppear(bool animated) override;
  void didReceiveMemoryWarning() override { ui::ViewController::didReceiveMemoryWarning(); }

  int numberOfItemsInSection(ui::CollectionView& view, int section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                 const ui::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;

 private:
  void initBackgroundView();

  Controllers viewControllers_;
  std::shared_ptr<ui::CollectionView> collectionView_;
};

}  // namespace shell
