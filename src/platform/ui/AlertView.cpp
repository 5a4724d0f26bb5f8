/*
 * Builds alerts whose buttons are the optional cancel title at index 0, followed by the others.
 * Visibility is tied to AlertRegistry: show puts a shared reference there, press runs the handler
 * and the delegate and then dismisses, and dismiss takes the reference out. show finds its owner
 * through weak_from_this, so only alerts made by create can be shown.
 */
#include "platform/ui/AlertView.h"

#include "platform/base/Log.h"
#include "platform/ui/AlertRegistry.h"

namespace ui {

AlertView::AlertView(std::string title, std::string message, std::optional<std::string> cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)) {
  if (cancelButtonTitle) {
    hasCancel_ = true;
    // Cancel goes first so cancelButtonIndex can be 0; without a cancel button, the other buttons
    // start at 0.
    buttons_.push_back(*cancelButtonTitle);
  }
  for (auto& b : otherButtonTitles) buttons_.push_back(std::move(b));
}

std::shared_ptr<AlertView> AlertView::create(std::string title, std::string message,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles) {
  return std::make_shared<AlertView>(std::move(title), std::move(message), std::move(cancelButtonTitle),
                                     std::move(otherButtonTitles));
}

std::string AlertView::buttonTitleAtIndex(int index) const {
  if (index < 0 || index >= numberOfButtons()) return {};
  return buttons_[static_cast<std::size_t>(index)];
}

int AlertView::addButtonWithTitle(std::string title) {
  buttons_.push_back(std::move(title));
  // Returns the new button's index, for example 2 after a cancel button and one other.
  return numberOfButtons() - 1;
}

void AlertView::show() {
  // Showing twice does nothing, so the registry holds one entry per alert.
  if (visible_) return;
  // Empty for an alert not owned by a shared_ptr, such as one on the stack or built with the plain
  // constructor.
  auto self = weak_from_this().lock();
  if (!self) {
    base::log::warn("alert \"{}\" not shown: alerts are made with AlertView::create", title_);
    return;
  }
  visible_ = true;
  AlertRegistry::shared().add(self);
}

bool AlertView::press(int index) {
  if (!visible_) {
    base::log::warn("alert press ignored: \"{}\" is not shown", title_);
    return false;
  }
  if (index < 0 || index >= numberOfButtons()) {
    base::log::warn("alert press ignored: button {} of {} on \"{}\"", index, numberOfButtons(), title_);
    return false;
  }
  // The registry holds the last reference; keep the alert until its handlers are done.
  auto keep = weak_from_this().lock();
  if (handler_) {
    // Called through a local copy, so a handler that replaces or clears handler_ does not destroy
    // the function while it runs.
    auto h = handler_;
    h(*this, index);
  }
  // The delegate is weak and looked up at each use. When it is gone, the call is skipped.
  if (auto d = delegate()) d->clickedButtonAtIndex(*this, index);
  // Dismissal comes between the two delegate calls, so didDismissWithButtonIndex sees isVisible
  // false and the alert already out of the registry.
  dismiss();
  if (auto d = delegate()) d->didDismissWithButtonIndex(*this, index);
  return true;
}

void AlertView::dismiss() {
  if (!visible_) return;
  visible_ = false;
  AlertRegistry::shared().remove(this);
}

std::string AlertView::describe() const {
  // With title "T", message "M" and buttons "A" and "B", the result is Alert "T" "M" [0:"A"
  // 1:"B"].
  std::string s = "Alert \"" + title_ + "\" \"" + message_ + "\" [";
  for (int i = 0; i < numberOfButtons(); ++i) {
    if (i) s += " ";
    s += std::to_string(i) + ":\"" + buttons_[static_cast<std::size_t>(i)] + "\"";
  }
  return s + "]";
}

}  // namespace ui
