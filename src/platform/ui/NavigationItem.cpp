/*
 * Holds one controller's bar items. Setting a single left item goes through an optional
 * application-wide setter, kept in a function-local static.
 */
#include "platform/ui/NavigationItem.h"

namespace ui {

namespace {
// As a function-local static, the setter is built on first call, so it exists whenever this is
// first reached.
NavigationItem::LeftItemSetter& leftSetter() {
  static NavigationItem::LeftItemSetter setter;
  return setter;
}
}  // namespace

void NavigationItem::setLeftBarButtonItem(const std::shared_ptr<BarButtonItem>& item) {
  if (auto& setter = leftSetter()) {
    // Copy: the setter may be replaced while it runs.
    auto run = setter;
    run(*this, item);
    return;
  }
  left_.clear();
  if (item) left_.push_back(item);
}

void NavigationItem::setRightBarButtonItem(const std::shared_ptr<BarButtonItem>& item) {
  right_.clear();
  if (item) right_.push_back(item);
}

void NavigationItem::setLeftBarButtonItemSetter(LeftItemSetter setter) { leftSetter() = std::move(setter); }

}  // namespace ui
