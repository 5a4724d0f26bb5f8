/*
 * Edits a one-line field. becomeFirstResponder, replaceCharacters and pressReturn ask the delegate
 * first and stop on a refusal, then change state and send control events. typeText feeds
 * replaceCharacters one character at a time. While the field is secure, textChanged mirrors the
 * text into a log secret, and describe shows one asterisk per UTF-16 unit.
 */
#include "platform/ui/TextField.h"

namespace ui {

std::string TextField::describe() const {
  std::string s;
  if (text_.empty()) {
    s = "placeholder=\"" + placeholder_ + "\"";
  } else if (secure_) {
    // Secure entry never shows its text, in dumps either.
    s = "\"" + std::string(text::utf16Length(text_), '*') + "\"";
  } else {
    s = "\"" + text_ + "\"";
  }
  if (editing_) s += " editing";
  if (!isEnabled()) s += " disabled";
  return s;
}

void TextField::textChanged() {
  if (secure_)
    secret_.set(text_);
  else
    secret_.clear();
}

bool TextField::becomeFirstResponder() {
  if (editing_) return true;
  if (!canBecomeFirstResponder()) return false;
  // The strong reference stops a delegate or action handler that drops the field from destroying
  // it mid-call.
  auto keep = weak_from_this().lock();
  if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
  if (!View::becomeFirstResponder()) return false;
  editing_ = true;
  // Clearing through setText sends no editing-changed event.
  if (clearsOnBegin_) setText({});
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidBegin);
  return true;
}

bool TextField::resignFirstResponder() {
  if (!editing_) return View::resignFirstResponder();
  auto keep = weak_from_this().lock();
  if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
  editing_ = false;
  View::resignFirstResponder();
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidEnd);
  return true;
}

bool TextField::replaceCharacters(TextRange range, const std::string& replacement) {
  if (!isEnabled()) return false;
  if (!editing_ && !becomeFirstResponder()) return false;
  std::size_t total = text::utf16Length(text_);
  // Clamps the range to the text before the delegate sees it: location 10 and length 5 on 12 units
  // becomes location 10, length 2.
  if (range.location > total) range.location = total;
  if (range.location + range.length > total) range.length = total - range.location;
  if (auto d = delegate(); d && !d->textFieldShouldChangeCharacters(*this, range, replacement)) return false;
  // The range counts UTF-16 units, but text_ is indexed in bytes, so both ends are converted
  // first.
  std::size_t from = text::byteOffsetOfUtf16(text_, range.location);
  std::size_t to = text::byteOffsetOfUtf16(text_, range.location + range.length);
  text_.replace(from, to - from, replacement);
  textChanged();
  sendActionsForControlEvents(ControlEventEditingChanged);
  return true;
}

std::size_t TextField::typeText(const std::string& typed) {
  std::size_t accepted = 0;
  for (const auto& c : text::characters(typed)) {
    if (replaceCharacters(TextRange{text::utf16Length(text_), 0}, c)) ++accepted;
    // Stops once editing has ended, for example when the delegate refused to begin or a handler
    // resigned the field.
    if (!editing_) break;
  }
  return accepted;
}

bool TextField::pressReturn() {
  if (!editing_) return false;
  auto keep = weak_from_this().lock();
  if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) return false;
  sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
  return true;
}

}  // namespace ui
