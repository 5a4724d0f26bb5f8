/*
 * Describes the switch as on or off and flips it for a user's tap, sending value-changed only from
 * toggle.
 */
#include "platform/ui/Switch.h"

namespace ui {

std::string Switch::describe() const { return on_ ? "on" : "off"; }

bool Switch::toggle() {
  if (!isTappable()) return false;
  on_ = !on_;
  sendActionsForControlEvents(ControlEventValueChanged);
  return true;
}

}  // namespace ui
