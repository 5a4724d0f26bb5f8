/*
 * Fills the overlay hooks of OverflowOverlayTabBar for template 3. It supplies a collection frame,
 * a centred single-column layout, ThirdTemplateCell cells filled from each overflow controller,
 * and a selection indicator fetched from the skin.
 */
#include "shell/templates/ThirdTemplateTabBar.h"

#include "foundation/AppDelegate.h"
#include "foundation/models/AppInfoModel.h"
#include "foundation/models/ColorHelpers.h"
#include "platform/ui/TabBarItem.h"
#include "shell/conveniences/ImageCategory.h"
#include "shell/conveniences/UrlImageCache.h"
#include "shell/templates/ThirdTemplateCell.h"

namespace shell {

namespace {

constexpr double kItemWidth = 130;

}  // namespace

void ThirdTemplateTabBar::styleTabBar() {
  auto info = foundation::currentAppInfoModel();
  // Without portal info or its resource model, the bar keeps its default indicator.
  if (!info || !info->resModel()) return;
  std::weak_ptr<ThirdTemplateTabBar> weakSelf = sharedAs<ThirdTemplateTabBar>();
  // The image arrives later. The weak pointer skips a bar that is gone by then, and a null image
  // changes nothing.
  url_image_cache::imageWithURLString(info->resModel()->bottom_bg(), [weakSelf](const ui::ImagePtr& image) {
    auto self = weakSelf.lock();
    if (self && image) self->tabBar()->setSelectionIndicatorImage(image);
  });
}

ui::Rect ThirdTemplateTabBar::collectionFrame(double width, double height) const {
  // The frame starts 30 points down and is 202 shorter than the overlay; for a 667-high overlay
  // the column is 465 high.
  return ui::Rect(0, 30, width, height - 202);
}

ui::CollectionViewFlowLayout ThirdTemplateTabBar::flowLayout(double width) const {
  ui::CollectionViewFlowLayout layout;
  layout.itemSize = {kItemWidth, 36};
  // Equal side insets centre the 130-wide item, so each row holds one; for a 375-wide overlay each
  // side is 122.5.
  const double side = (width - kItemWidth) / 2;
  layout.sectionInset = {0, side, 15, side};
  layout.scrollDirection = ui::CollectionViewFlowLayout::ScrollDirection::Vertical;
  return layout;
}

void ThirdTemplateTabBar::styleCollectionView(ui::CollectionView& view) const {
  view.setShowsVerticalScrollIndicator(false);
}

std::shared_ptr<ui::CollectionViewCell> ThirdTemplateTabBar::makeCell(const ui::Rect& frame) const {
  return std::make_shared<ThirdTemplateCell>(frame);
}

void ThirdTemplateTabBar::configureCell(ui::CollectionViewCell& cell, ui::ViewController& entry) const {
  auto* third = dynamic_cast<ThirdTemplateCell*>(&cell);
  // Cells of any other type are left as they are.
  if (!third) return;
  third->iconImageView()->setImage(image_category::imageWithGradientTintColor(
      entry.tabBarItem()->image(), foundation::color_helpers::colorWithHexString("#acacac")));
  third->contentLab()->setText(entry.title());
}

}  // namespace shell
