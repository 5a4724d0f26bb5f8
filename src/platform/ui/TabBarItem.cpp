/*
 * Resolves a tab item's title colour per state from the item's own map first, then from one
 * process-wide map shared by all items. key reduces any state to two keys: selected when the
 * selected bit is set, normal otherwise, so other states read the normal colour. Passing an empty
 * colour removes the entry.
 */
#include "platform/ui/TabBarItem.h"

namespace ui {

namespace {
std::map<int, Color>& appearanceColors() {
  static std::map<int, Color> colors;
  return colors;
}
int key(ControlState s) { return (s & ControlStateSelected) ? ControlStateSelected : ControlStateNormal; }
}  // namespace

std::optional<Color> TabBarItem::titleColorForState(ControlState state) const {
  if (auto it = titleColors_.find(key(state)); it != titleColors_.end()) return it->second;
  return appearanceTitleColor(state);
}

void TabBarItem::setTitleColor(std::optional<Color> c, ControlState state) {
  if (c) titleColors_[key(state)] = *c;
  else titleColors_.erase(key(state));
}

void TabBarItem::setAppearanceTitleColor(std::optional<Color> c, ControlState state) {
  if (c) appearanceColors()[key(state)] = *c;
  else appearanceColors().erase(key(state));
}

std::optional<Color> TabBarItem::appearanceTitleColor(ControlState state) {
  auto& m = appearanceColors();
  if (auto it = m.find(key(state)); it != m.end()) return it->second;
  return std::nullopt;
}

void TabBarItem::resetAppearance() { appearanceColors().clear(); }

}  // namespace ui
