#pragma once
// A checkbox control: check state 0 (unchecked) or 1 (checked) that a screen sets and reads;
// a tap toggles it and sends a value-changed event.
#include <string>

#include "platform/ui/Control.h"

namespace ui {

class Checkbox : public Control {
 public:
  Checkbox();
  explicit Checkbox(const Rect& frame);
  static std::shared_ptr<Checkbox> create(const Rect& frame = {});

  std::string describe() const override;

  // 0 or 1; any other value set counts as checked.
  int checkState() const { return checked_ ? 1 : 0; }
  void setCheckState(int state) { checked_ = state != 0; }
  bool isChecked() const { return checked_; }
  void setChecked(bool checked) { checked_ = checked; }

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }

 private:
  void wireToggle();

  bool checked_ = false;
  std::string title_;
};

}  // namespace ui
