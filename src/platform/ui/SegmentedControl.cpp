/*
 * Keeps segment titles and the selected index. Changes made by code select silently, while
 * tapSegment sends value-changed only when the selection actually moves.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>

namespace ui {

std::string SegmentedControl::describe() const {
  std::string s = "[";
  for (int i = 0; i < numberOfSegments(); ++i) {
    if (i) s += " ";
    s += (i == selected_ ? "*\"" : "\"") + items_[static_cast<std::size_t>(i)] + "\"";
  }
  return s + "]";
}

std::string SegmentedControl::titleForSegmentAtIndex(int index) const {
  if (index < 0 || index >= numberOfSegments()) return {};
  return items_[static_cast<std::size_t>(index)];
}

void SegmentedControl::setTitle(std::string title, int index) {
  if (index >= 0 && index < numberOfSegments()) items_[static_cast<std::size_t>(index)] = std::move(title);
}

void SegmentedControl::insertSegmentWithTitle(std::string title, int index) {
  index = std::clamp(index, 0, numberOfSegments());
  items_.insert(items_.begin() + index, std::move(title));
  // Inserting at or before the selected segment shifts the selection so the same title stays
  // selected: selected 1, insert at 0 gives 2. kNoSegment never shifts, because the clamped index
  // is at least 0.
  if (selected_ >= index) ++selected_;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
  // An out-of-range index clears the selection rather than being ignored.
  selected_ = (index >= 0 && index < numberOfSegments()) ? index : kNoSegment;
}

bool SegmentedControl::tapSegment(int index) {
  if (!isTappable() || index < 0 || index >= numberOfSegments()) return false;
  // A tap on the selected segment counts as handled but sends no event.
  if (index == selected_) return true;
  selected_ = index;
  sendActionsForControlEvents(ControlEventValueChanged);
  return true;
}

}  // namespace ui
