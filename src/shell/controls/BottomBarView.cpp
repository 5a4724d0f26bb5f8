/*
 * Draws the bottom control bar as a one-section collection view whose cells each host one button
 * built from the bar model's items. The bar acts as its own collection view's data source and
 * delegate. initWithBarModel builds the collection view, installItemsWithController builds the
 * buttons, and layoutSubviews sizes every cell from the frame and the model's item count. Widths
 * come from the model's count, but cell counts come from the built buttons, and the section's
 * right inset makes up the difference.
 */
#include "shell/controls/BottomBarView.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "shell/controls/ControlsItems.h"

namespace shell {

std::shared_ptr<BottomBarView> BottomBarView::initWithBarModel(std::shared_ptr<foundation::ControlsBarModel> barModel) {
  auto bar = std::make_shared<BottomBarView>();
  bar->setTranslatesAutoresizingMaskIntoConstraints(false);
  bar->barModel_ = std::move(barModel);
  bar->initView();
  return bar;
}

std::shared_ptr<BottomBarView> BottomBarView::initWithFrame(const ui::Rect& frame) {
  auto bar = std::make_shared<BottomBarView>(frame);
  bar->setTranslatesAutoresizingMaskIntoConstraints(false);
  return bar;
}

ui::CollectionViewFlowLayout& BottomBarView::layout() {
  // Before initView there is no collection view, so sizes and insets go to a local layout that no
  // view draws.
  return collectionView_ ? collectionView_->layout() : fallbackLayout_;
}

void BottomBarView::initView() {
  const auto css = barModel_ ? barModel_->css() : nullptr;
  setBackgroundColor(css ? css->backgroundColor() : std::nullopt);

  ui::CollectionViewFlowLayout flow;
  flow.sectionInset = ui::EdgeInsets{kInsetVertical, kInsetHorizontal, kInsetVertical, kInsetHorizontal};
  flow.minimumInteritemSpacing = kSpacing;
  flow.minimumLineSpacing = kSpacing;

  // A second initView replaces the old collection view instead of stacking another one.
  if (collectionView_) collectionView_->removeFromSuperview();
  collectionView_ = std::make_shared<ui::CollectionView>(ui::Rect(), flow);
  collectionView_->setName("collectionView");
  if (auto self = sharedAs<BottomBarView>()) {
    collectionView_->setDataSource(std::shared_ptr<ui::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::shared_ptr<ui::CollectionViewDelegate>(self));
  }
  collectionView_->setTranslatesAutoresizingMaskIntoConstraints(false);
  collectionView_->setBackgroundColor(ui::Color::whiteColor());
  collectionView_->registerCell(kCellIdentifier,
                                [](const ui::Rect& frame) { return std::make_shared<ui::CollectionViewCell>(frame); });
  addSubview(collectionView_);
  std::map<std::string, std::shared_ptr<ui::View>> views = {{"collectionView", collectionView_}};
  addConstraints(ui::LayoutConstraint::constraintsWithVisualFormat("H:|[collectionView]|", ui::LayoutFormatNone, views));
  addConstraints(ui::LayoutConstraint::constraintsWithVisualFormat("V:|[collectionView]|", ui::LayoutFormatNone, views));
  collectionView_->reloadData();
}

void BottomBarView::installItemsWithController(const std::shared_ptr<UIWebViewController>& controller) {
  if (!items_) items_.emplace();
  if (!barModel_ || !barModel_->items()) return;
  for (const auto& item : *barModel_->items()) {
    auto built = controls_items::controlsItemWithBarPostion(item, foundation::ControlsBarModel::kPositionBottom,
                                                            controller);
    // An item whose builder gives no view is skipped, so items_ can be shorter than the model's
    // list.
    if (built.view) items_->push_back(built.view);
  }
}

std::size_t BottomBarView::barItemCount() const {
  return barModel_ && barModel_->items() ? barModel_->items()->size() : 0;
}

void BottomBarView::layoutSubviews() {
  const double width = frame().width();
  const double height = frame().height();
  const auto n = static_cast<long long>(barItemCount());
  long long itemWidth = 0;
  if (n > 0) {
    // The integer part of the room left, shared out by integer division; a bar too narrow
    // (or collapsed) for its items gets empty items rather than negative ones.
    const double room = width - 2 * kInsetHorizontal - kSpacing * static_cast<double>(n - 1);
    // Example, if kInsetHorizontal were 10 and kSpacing 5: a 375-wide bar with 4 items leaves room
    // 375 - 20 - 15 = 340, so each item is 340 / 4 = 85 wide.
    itemWidth = std::max<long long>(0, static_cast<long long>(std::trunc(room)) / n);
  }
  const long long itemHeight = std::max<long long>(0, static_cast<long long>(std::trunc(height - 2 * kInsetVertical)));
  layout().itemSize = ui::Size{static_cast<double>(itemWidth), static_cast<double>(itemHeight)};
  // Reloading makes every cell pick up the new itemSize, because cellForItemAtIndexPath sets each
  // button's frame from it.
  if (collectionView_) collectionView_->reloadData();
}

int BottomBarView::numberOfItemsInSection(ui::CollectionView& view, int section) {
  return items_ ? static_cast<int>(items_->size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> BottomBarView::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                              const ui::IndexPath& indexPath) {
  auto cell = view.dequeueReusableCell(kCellIdentifier, indexPath);
  // A missing cell or a row outside the built buttons is returned as dequeued, without a button.
  if (!cell || !items_ || indexPath.row < 0 || indexPath.row >= static_cast<int>(items_->size())) return cell;
  const auto& button = (*items_)[static_cast<std::size_t>(indexPath.row)];
  // A reused cell may still hold the button of the row it showed before.
  auto content = cell->contentView();
  auto old = content->subviews();
  for (const auto& sub : old)
    if (sub != button) sub->removeFromSuperview();
  button->setFrame(ui::Rect(0, 0, layout().itemSize.width, layout().itemSize.height));
  // The button is added only when it is not already in this cell, so a cell reused for the same
  // row keeps it in place.
  if (button->superviewPtr() != content.get()) content->addSubview(button);
  return cell;
}

std::optional<ui::EdgeInsets> BottomBarView::insetForSectionAtIndex(ui::CollectionView& view, int section) {
  ui::EdgeInsets inset = layout().sectionInset;
  const std::size_t buttons = items_ ? items_->size() : 0;
  const std::size_t all = barItemCount();
  // Each model item without a button still takes an item width plus spacing on the right, so the
  // buttons keep the widths and positions sized for the full count; with 4 items, 3 buttons, width
  // 85 and spacing 5, the right inset grows by 90.
  if (all > buttons) inset.right += static_cast<double>(all - buttons) * (layout().itemSize.width + kSpacing);
  return inset;
}

}  // namespace shell
