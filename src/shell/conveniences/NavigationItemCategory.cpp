/*
 * Builds navigation item lists that always begin with a fresh fixed-space item, and can install
 * setLeftBarButtonItem as the platform's left-item setter. Each call makes a new spacer rather
 * than sharing one, and replaces the whole left or right list.
 */
#include "shell/conveniences/NavigationItemCategory.h"

namespace shell::navigation_item_category {

std::shared_ptr<ui::BarButtonItem> spaceButtonItem() {
  return ui::BarButtonItem::fixedSpace(kSpacerWidth);
}

void setLeftBarButtonItem(ui::NavigationItem& navigationItem,
                          const std::shared_ptr<ui::BarButtonItem>& item) {
  // Clearing here avoids a list that holds only the spacer.
  if (!item) {
    navigationItem.setLeftBarButtonItems({});
    return;
  }
  addLeftBarButtonItems(navigationItem, {item});
}

void addLeftBarButtonItems(ui::NavigationItem& navigationItem, const ui::NavigationItem::Items& items) {
  ui::NavigationItem::Items all{spaceButtonItem()};
  all.insert(all.end(), items.begin(), items.end());
  navigationItem.setLeftBarButtonItems(std::move(all));
}

void addRightBarButtonItems(ui::NavigationItem& navigationItem, const ui::NavigationItem::Items& items) {
  ui::NavigationItem::Items all{spaceButtonItem()};
  all.insert(all.end(), items.begin(), items.end());
  navigationItem.setRightBarButtonItems(std::move(all));
}

void installLeftBarButtonItemSetter() {
  ui::NavigationItem::setLeftBarButtonItemSetter(
      [](ui::NavigationItem& navigationItem, const std::shared_ptr<ui::BarButtonItem>& item) {
        setLeftBarButtonItem(navigationItem, item);
      });
}

}  // namespace shell::navigation_item_category
