#pragma once
// A row (or item) within a section of a table or collection view.
#include <compare>

namespace ui {

struct IndexPath {
  int section = 0;
  int row = 0;

  static IndexPath forRow(int row, int section) { return IndexPath{section, row}; }
  static IndexPath forItem(int item, int section) { return IndexPath{section, item}; }
  int item() const { return row; }
  auto operator<=>(const IndexPath&) const = default;
};

}  // namespace ui
