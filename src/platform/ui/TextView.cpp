/*
 * Appends typed text to an editable view, taking first responder, then calls the change callback
 * through a copy.
 */
#include "platform/ui/TextView.h"

namespace ui {

std::string TextView::describe() const { return "\"" + text_ + "\"" + (editable_ ? "" : " read-only"); }

bool TextView::typeText(const std::string& typed) {
  if (!editable_) return false;
  becomeFirstResponder();
  text_ += typed;
  if (onChange_) {
    auto f = onChange_;
    f(*this);
  }
  return true;
}

}  // namespace ui
