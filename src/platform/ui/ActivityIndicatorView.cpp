/*
 * Keeps the view's hidden flag in step with animating_ and hidesWhenStopped_.
 */
#include "platform/ui/ActivityIndicatorView.h"

namespace ui {

std::string ActivityIndicatorView::describe() const { return animating_ ? "animating" : "stopped"; }

void ActivityIndicatorView::setHidesWhenStopped(bool h) {
  hidesWhenStopped_ = h;
  // While animating, the new setting waits until stopAnimating applies it.
  if (!animating_) setHidden(h);
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
}

}  // namespace ui
