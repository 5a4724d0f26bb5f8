#pragma once
// A row of segments of which one is selected (minimal).
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace ui {

class SegmentedControl : public Control {
 public:
  static constexpr int kNoSegment = -1;

  explicit SegmentedControl(std::vector<std::string> items = {}) : items_(std::move(items)) {}

  std::string describe() const override;

  int numberOfSegments() const { return static_cast<int>(items_.size()); }
  std::string titleForSegmentAtIndex(int index) const;
  void setTitle(std::string title, int index);
  void insertSegmentWithTitle(std::string title, int index);
  int selectedSegmentIndex() const { return selected_; }
  // By code: no event.
  void setSelectedSegmentIndex(int index);
  // A user's tap on a segment: selects it and sends value-changed.
  bool tapSegment(int index);

 private:
  std::vector<std::string> items_;
  int selected_ = kNoSegment;
};

}  // namespace ui
