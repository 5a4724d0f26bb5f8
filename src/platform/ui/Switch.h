#pragma once
// An on/off switch.
#include <optional>

#include "platform/ui/Control.h"

namespace ui {

class Switch : public Control {
 public:
  using Control::Control;

  std::string describe() const override;

  bool isOn() const { return on_; }
  // By code: no event.
  void setOn(bool on, bool animated = false) { on_ = on; }
  const std::optional<Color>& onTintColor() const { return onTint_; }
  void setOnTintColor(std::optional<Color> c) { onTint_ = c; }
  // A user's flip: toggles and sends value-changed. False when not tappable.
  bool toggle();

 private:
  bool on_ = false;
  std::optional<Color> onTint_;
};

}  // namespace ui
