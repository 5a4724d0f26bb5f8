/*
 * Runs the overflow tab for its template subclasses. At view load it builds a half-transparent
 * overlay the size of the view, holding a collection whose frame, layout and cells each subclass
 * supplies, and makes itself the bar's delegate so it can veto tab selection. The shell appends
 * overflow controllers through reloadCollectionViewWithArray; taps on the last tab then attach or
 * detach the overlay on the current page, and a picked cell goes to MoreManager with the current
 * tab's navigation controller.
 */
#include "shell/templates/OverflowOverlayTabBar.h"

#include "platform/base/Log.h"
#include "platform/ui/NavigationController.h"
#include "shell/more/MoreManager.h"

namespace shell {

namespace {

const ui::Color kDimming = ui::Color::rgba(0, 0, 0, 0.5);

}  // namespace

// Gives the base description followed by the overlay state and the quoted titles, e.g. `
// overlay=hidden entries=["A", "B"]`; a null entry shows as "".
std::string OverflowOverlayTabBar::describe() const {
  std::string s = BaseTabBarController::describe();
  s += isOverlayShowing() ? " overlay=shown" : " overlay=hidden";
  s += " entries=[";
  for (std::size_t i = 0; i < viewControllerAry_.size(); ++i)
    s += (i ? ", \"" : "\"") + (viewControllerAry_[i] ? viewControllerAry_[i]->title() : std::string()) + "\"";
  return s + "]";
}

void OverflowOverlayTabBar::viewDidLoad() {
  BaseTabBarController::viewDidLoad();
  styleTabBar();
  setDelegate(std::weak_ptr<ui::TabBarControllerDelegate>(sharedAs<OverflowOverlayTabBar>()));
  initBackgroundView();
}

void OverflowOverlayTabBar::initBackgroundView() {
  const ui::Rect bounds = view()->bounds();
  const double width = bounds.width();
  const double height = bounds.height();
  bgView_ = std::make_shared<ui::View>(ui::Rect(0, 0, width, height));
  bgView_->setBackgroundColor(kDimming);
  bgView_->setName("moreOverlay");

  collectionView_ = std::make_shared<ui::CollectionView>(collectionFrame(width, height), flowLayout(width));
  collectionView_->setBackgroundColor(ui::Color::clear());
  collectionView_->setName("moreList");
  styleCollectionView(*collectionView_);
  auto self = sharedAs<OverflowOverlayTabBar>();
  std::weak_ptr<OverflowOverlayTabBar> weakSelf = self;
  // The weak capture keeps the cell factory from owning this controller; once the controller is
  // gone the factory makes no cell.
  collectionView_->registerCell(kCellIdentifier, [weakSelf](const ui::Rect& frame) -> std::shared_ptr<ui::CollectionViewCell> {
    auto self = weakSelf.lock();
    return self ? self->makeCell(frame) : nullptr;
  });
  collectionView_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
  collectionView_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
  bgView_->addSubview(collectionView_);
}

void OverflowOverlayTabBar::reloadCollectionViewWithArray(const Controllers& controllers) {
  view();  // the overlay and its collection are made with the view
  // The controllers are appended, so a second call adds to the list rather than replacing it.
  viewControllerAry_.insert(viewControllerAry_.end(), controllers.begin(), controllers.end());
  if (collectionView_) collectionView_->reloadData();
}

void OverflowOverlayTabBar::reloadCollectionItemWithController(const std::shared_ptr<ui::ViewController>& controller) {
  if (!controller || !collectionView_) return;
  // Every position holding the controller is refilled; a cell the collection does not return is
  // filled later by cellForItemAtIndexPath.
  for (std::size_t i = 0; i < viewControllerAry_.size(); ++i) {
    if (viewControllerAry_[i] != controller) continue;
    if (auto cell = collectionView_->cellForItemAtIndexPath(ui::IndexPath::forItem(static_cast<int>(i), 0)))
      configureCell(*cell, *controller);
  }
}

bool OverflowOverlayTabBar::isOverflowTab(const std::shared_ptr<ui::ViewController>& vc) const {
  const auto& tabs = viewControllers();
  return !tabs.empty() && vc == tabs.back() && !viewControllerAry_.empty();
}

bool OverflowOverlayTabBar::shouldSelectViewController(ui::TabBarController& tabs,
                                                        const std::shared_ptr<ui::ViewController>& vc) {
  // Any other tab closes the overlay and is selected.
  if (!isOverflowTab(vc)) {
    if (bgView_) bgView_->removeFromSuperview();
    return true;
  }
  if (!bgView_) return false;
  if (isOverlayShowing()) {
    bgView_->removeFromSuperview();
    return false;
  }
  // The overlay opens only over the top page of a navigation controller; otherwise the tap does
  // nothing. Its origin is reset to 0,0 so it covers the page from its top-left, and the layout
  // pass fills the collection at once.
  if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(selectedViewController())) {
    if (auto top = nav->topViewController()) {
      auto page = top->view();
      ui::Rect frame = bgView_->frame();
      frame.origin = ui::Point{0, 0};
      bgView_->setFrame(frame);
      page->addSubview(bgView_);
      collectionView_->layoutIfNeeded();
    }
  }
  return false;
}

int OverflowOverlayTabBar::numberOfItemsInSection(ui::CollectionView& view, int section) {
  return static_cast<int>(viewControllerAry_.size());
}

std::shared_ptr<ui::CollectionViewCell> OverflowOverlayTabBar::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                                       const ui::IndexPath& indexPath) {
  auto cell = view.dequeueReusableCell(kCellIdentifier, indexPath);
  if (!cell) return nullptr;
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(viewControllerAry_.size()) &&
      viewControllerAry_[static_cast<std::size_t>(indexPath.row)])
    configureCell(*cell, *viewControllerAry_[static_cast<std::size_t>(indexPath.row)]);
  return cell;
}

void OverflowOverlayTabBar::didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) {
  // If the selected tab is not a navigation controller, a null navigation controller is passed.
  MoreManager::pushWithControllers(viewControllerAry_,
                                   std::dynamic_pointer_cast<ui::NavigationController>(selectedViewController()),
                                   indexPath);
}

}  // namespace shell
