/*
 * Keeps visible alerts alive by shared_ptr, in show order. AlertView::show adds an alert and
 * dismiss removes it, and press and pressTitle act on the last one added.
 */
#include "platform/ui/AlertRegistry.h"

#include <algorithm>

namespace ui {

AlertRegistry& AlertRegistry::shared() {
  static AlertRegistry registry;
  return registry;
}

bool AlertRegistry::press(int buttonIndex) {
  auto alert = frontAlert();
  return alert && alert->press(buttonIndex);
}

bool AlertRegistry::pressTitle(const std::string& title) {
  auto alert = frontAlert();
  if (!alert) return false;
  for (int i = 0; i < alert->numberOfButtons(); ++i)
    if (alert->buttonTitleAtIndex(i) == title) return alert->press(i);
  return false;
}

void AlertRegistry::add(const std::shared_ptr<AlertView>& alert) {
  // Null and already-listed alerts are ignored, so each alert appears at most once.
  if (alert && std::find(alerts_.begin(), alerts_.end(), alert) == alerts_.end()) alerts_.push_back(alert);
}

void AlertRegistry::remove(const AlertView* alert) {
  // Matched by raw pointer, since AlertView::dismiss passes this.
  std::erase_if(alerts_, [&](const std::shared_ptr<AlertView>& a) { return a.get() == alert; });
}

}  // namespace ui
