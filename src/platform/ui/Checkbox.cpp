#include "platform/ui/Checkbox.h"

namespace ui {

Checkbox::Checkbox() { wireToggle(); }

Checkbox::Checkbox(const Rect& frame) : Control(frame) { wireToggle(); }

std::shared_ptr<Checkbox> Checkbox::create(const Rect& frame) {
  return std::make_shared<Checkbox>(frame);
}

void Checkbox::wireToggle() {
  // Registered first, so the screen's own handlers already see the new state.
  addTarget(ControlEventTouchUpInside, [](Control& sender) {
    auto& box = static_cast<Checkbox&>(sender);
    box.checked_ = !box.checked_;
    box.sendActionsForControlEvents(ControlEventValueChanged);
  });
}

std::string Checkbox::describe() const {
  std::string out = checked_ ? "[x]" : "[ ]";
  if (!title_.empty()) out += " \"" + title_ + "\"";
  return out;
}

}  // namespace ui
