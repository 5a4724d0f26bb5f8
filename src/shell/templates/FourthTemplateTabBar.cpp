/*
 * Shows the overflow modules as a vertical grid of large square cells filling the page titled
 * "更多". Each cell takes its gradient-tinted icon and its title from the controller at its row, and
 * a pick hands the whole list, this page's navigation controller and the picked index to
 * MoreManager. The grid is built once in viewDidLoad and reloaded each time the page appears.
 */
#include "shell/templates/FourthTemplateTabBar.h"

#include "foundation/models/ColorHelpers.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarItem.h"
#include "shell/conveniences/ImageCategory.h"
#include "shell/more/MoreManager.h"
#include "shell/templates/FourthTemplateCell.h"

namespace shell {

void FourthTemplateTabBar::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle("更多");
  initBackgroundView();
}

void FourthTemplateTabBar::initBackgroundView() {
  const ui::Rect bounds = view()->bounds();
  ui::CollectionViewFlowLayout layout;
  // With 2-point insets and spacing, a 320-point-wide view fits three items per row: 2 + 104 + 2 +
  // 104 + 2 + 104 + 2 = 320.
  layout.itemSize = {104, 104};
  layout.sectionInset = {2, 2, 2, 2};
  layout.minimumInteritemSpacing = 2;
  layout.minimumLineSpacing = 2;
  layout.scrollDirection = ui::CollectionViewFlowLayout::ScrollDirection::Vertical;
  collectionView_ = std::make_shared<ui::CollectionView>(ui::Rect(0, 0, bounds.width(), bounds.height()), layout);
  collectionView_->setBackgroundColor(ui::Color::rgba(241 / 255.0, 241 / 255.0, 241 / 255.0, 1));
  collectionView_->setName("moreGrid");
  collectionView_->registerCell(kCellIdentifier, [](const ui::Rect& frame) -> std::shared_ptr<ui::CollectionViewCell> {
    return std::make_shared<FourthTemplateCell>(frame);
  });
  auto self = sharedAs<FourthTemplateTabBar>();
  // The grid holds the page only through weak references, so it does not keep the page alive.
  collectionView_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
  collectionView_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
  view()->addSubview(collectionView_);
  collectionView_->reloadData();
}

void FourthTemplateTabBar::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (collectionView_) collectionView_->reloadData();
}

int FourthTemplateTabBar::numberOfItemsInSection(ui::CollectionView& view, int section) {
  return static_cast<int>(viewControllers_.size());
}

std::shared_ptr<ui::CollectionViewCell> FourthTemplateTabBar::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                                      const ui::IndexPath& indexPath) {
  // A dequeued cell of any other type yields no cell at all.
  auto cell = std::dynamic_pointer_cast<FourthTemplateCell>(view.dequeueReusableCell(kCellIdentifier, indexPath));
  if (!cell) return nullptr;
  // A row beyond the list, or a null entry, leaves the cell as it was dequeued.
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(viewControllers_.size())) {
    if (const auto& entry = viewControllers_[static_cast<std::size_t>(indexPath.row)]) {
      cell->iconImageView()->setImage(image_category::imageWithGradientTintColor(
          entry->tabBarItem()->image(), foundation::color_helpers::colorWithHexString("#acacac")));
      cell->nameLab()->setText(entry->title());
    }
  }
  return cell;
}

void FourthTemplateTabBar::didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) {
  MoreManager::pushWithControllers(viewControllers_, navigationController(), indexPath);
}

}  // namespace shell
