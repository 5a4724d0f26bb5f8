#pragma once
// Navigation-bar items with the application's spacing: every left or right item list starts
// with a fixed space of -12 points, so the items sit closer to the bar's edges.
#include <memory>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

namespace shell::navigation_item_category {

inline constexpr double kSpacerWidth = -12;

// A new fixed-space item of width -12, without target or action.
std::shared_ptr<ui::BarButtonItem> spaceButtonItem();
// The left items become the spacer followed by the item. A null item clears the left items
// (as the platform's setter does), rather than leaving a lone spacer.
void setLeftBarButtonItem(ui::NavigationItem& navigationItem,
                          const std::shared_ptr<ui::BarButtonItem>& item);
// The left (right) items become the spacer followed by the given items in order; earlier
// items are dropped.
void addLeftBarButtonItems(ui::NavigationItem& navigationItem, const ui::NavigationItem::Items& items);
void addRightBarButtonItems(ui::NavigationItem& navigationItem, const ui::NavigationItem::Items& items);

// Makes setLeftBarButtonItem above the left-item setter of every navigation item of the
// application (idempotent). The shell installs it when its first navigation controller is made.
void installLeftBarButtonItemSetter();

}  // namespace shell::navigation_item_category
