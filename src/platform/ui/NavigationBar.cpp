/*
 * The top bar of a navigation controller, holding its images, colours and translucency. It takes
 * its title colour and tint from the shared appearance, and reports changes to translucency or
 * hiding through a callback.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/Appearance.h"
#include "platform/ui/TreeDump.h"

namespace ui {

NavigationBar::NavigationBar() {
  // Bars made after the launch set the shared appearance take it over.
  const auto& look = Appearance::shared().navigationBar;
  titleColor_ = look.titleTextColor;
  setTintColor(look.tintColor);
}

void NavigationBar::setTranslucent(bool t) {
  // Returning early on an unchanged value means the owner relays out only on a real change.
  if (t == translucent_) return;
  translucent_ = t;
  if (placementChanged_) placementChanged_();
}

void NavigationBar::setHidden(bool h) {
  if (h == isHidden()) return;
  View::setHidden(h);
  if (placementChanged_) placementChanged_();
}

std::string NavigationBar::describe() const {
  std::string s = translucent_ ? "translucent" : "opaque";
  if (barImage_) s += " background=" + describeImage(barImage_);
  if (barTintColor_) s += " barTint=" + barTintColor_->hexString();
  if (tintColor()) s += " tint=" + tintColor()->hexString();
  if (titleColor_) s += " titleColor=" + titleColor_->hexString();
  return s;
}

}  // namespace ui
