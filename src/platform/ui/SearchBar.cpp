/*
 * Routes the bar's editing through its weak delegate. Becoming first responder asks the delegate
 * first, typing appends text and reports the change, and resigning reports the end of editing only
 * if editing was on.
 */
#include "platform/ui/SearchBar.h"

namespace ui {

std::string SearchBar::describe() const {
  std::string s = text_.empty() ? "placeholder=\"" + placeholder_ + "\"" : "\"" + text_ + "\"";
  if (isFirstResponder()) s += " editing";
  return s;
}

bool SearchBar::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  // Holds a strong reference, when one exists, so a delegate callback that drops the bar cannot
  // destroy it mid-call.
  auto keep = weak_from_this().lock();
  if (auto d = delegate(); d && !d->searchBarShouldBeginEditing(*this)) return false;
  if (!View::becomeFirstResponder()) return false;
  if (auto d = delegate()) d->searchBarTextDidBeginEditing(*this);
  return true;
}

bool SearchBar::resignFirstResponder() {
  bool was = isFirstResponder();
  View::resignFirstResponder();
  if (was) {
    if (auto d = delegate()) d->searchBarTextDidEndEditing(*this);
  }
  // Returns true even when the bar was not editing.
  return true;
}

bool SearchBar::typeText(const std::string& typed) {
  // Typing first starts editing, so a delegate that refuses to begin editing also blocks the text.
  if (!becomeFirstResponder()) return false;
  text_ += typed;
  if (auto d = delegate()) d->textDidChange(*this, text_);
  return true;
}

void SearchBar::pressSearch() {
  if (auto d = delegate()) d->searchBarSearchButtonClicked(*this);
}

void SearchBar::pressCancel() {
  if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
}

}  // namespace ui
