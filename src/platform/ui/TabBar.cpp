/*
 * Builds a tab bar whose tint and selected-image tint start from the shared appearance, and
 * describes it by its translucency followed by whichever colours and images are set.
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/Appearance.h"
#include "platform/ui/TreeDump.h"

namespace ui {

TabBar::TabBar() {
  const auto& look = Appearance::shared().tabBar;
  selectedImageTint_ = look.selectedImageTintColor;
  setTintColor(look.tintColor);
}

std::string TabBar::describe() const {
  std::string s = translucent_ ? "translucent" : "opaque";
  if (tintColor()) s += " tint=" + tintColor()->hexString();
  if (selectedImageTint_) s += " selectedTint=" + selectedImageTint_->hexString();
  if (barTint_) s += " barTint=" + barTint_->hexString();
  if (barImage_) s += " background=" + describeImage(barImage_);
  if (indicator_) s += " indicator=" + describeImage(indicator_);
  return s;
}

}  // namespace ui
