/*
 * Gives template 2's overflow overlay its geometry and cells: a 240-point band of small square
 * buttons placed above the bottom of the page, each filled with the module's icon tinted one fixed
 * colour and its title. It also tints the bar from the template or from the description.
 */
#include "shell/templates/SecondTemplateTabBar.h"

#include "foundation/AppDelegate.h"
#include "foundation/models/AppInfoModel.h"
#include "foundation/models/ColorHelpers.h"
#include "platform/ui/TabBarItem.h"
#include "shell/conveniences/ImageCategory.h"
#include "shell/templates/CustomCollectionViewCell.h"
#include "shell/templates/TemplateModel.h"

namespace shell {

namespace {

ui::Color hex(const std::string& text) { return foundation::color_helpers::colorWithHexString(text); }

}  // namespace

void SecondTemplateTabBar::styleTabBar() {
  // With no info or no menu_select_color text, the empty string is what gets parsed.
  auto info = foundation::currentAppInfoModel();
  // `ismenubg` 0 keeps the template's orange; anything else (also none) the description's.
  const ui::Color tint = TemplateModel::usesTemplateColours(info.get())
                             ? hex("#f6860f")
                             : hex(info ? info->menu_select_color().text().value_or(std::string()) : std::string());
  tabBar()->setSelectedImageTintColor(tint);
  tabBar()->setTintColor(tint);
}

ui::Rect SecondTemplateTabBar::collectionFrame(double width, double height) const {
  // The band's top sits 329 points above the bottom: in a 667-point view it spans y 338 to 578,
  // leaving 89 points below it.
  return ui::Rect(0, height - 329, width, 240);
}

ui::CollectionViewFlowLayout SecondTemplateTabBar::flowLayout(double width) const {
  ui::CollectionViewFlowLayout layout;
  layout.itemSize = {50, 50};
  layout.sectionInset = {5, 10, 0, 20};
  layout.minimumInteritemSpacing = 16;
  layout.minimumLineSpacing = 20;
  layout.scrollDirection = ui::CollectionViewFlowLayout::ScrollDirection::Vertical;
  return layout;
}

std::shared_ptr<ui::CollectionViewCell> SecondTemplateTabBar::makeCell(const ui::Rect& frame) const {
  return std::make_shared<CustomCollectionViewCell>(frame);
}

void SecondTemplateTabBar::configureCell(ui::CollectionViewCell& cell, ui::ViewController& entry) const {
  // Cells of any other type are left untouched.
  auto* custom = dynamic_cast<CustomCollectionViewCell*>(&cell);
  if (!custom) return;
  custom->iconImageView()->setImage(image_category::imageWithTintColor(entry.tabBarItem()->image(), hex("#8d9294")));
  custom->nameLab()->setText(entry.title());
}

}  // namespace shell
