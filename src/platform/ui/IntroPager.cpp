/*
 * Runs an intro pager. Its non-null pages sit side by side and only the current one is visible.
 * showInView attaches it and starts a fade-in timer, and nextPage past the last page starts a
 * fade-out timer that ends in finish. finish cancels both timers, detaches the pager and calls the
 * finished block once per showing. Timers capture a weak pointer, so a timer that fires after the
 * pager is destroyed does nothing.
 */
#include "platform/ui/IntroPager.h"

#include <algorithm>

namespace ui {

IntroPager::IntroPager(const Rect& frame, std::vector<std::shared_ptr<View>> pages)
    : View(frame), pages_(std::move(pages)) {
  // Pages without a view are dropped: there would be nothing to show on them.
  pages_.erase(std::remove(pages_.begin(), pages_.end(), nullptr), pages_.end());
  setBackgroundColor(Color::blackColor());
  for (const auto& page : pages_) addSubview(page);
  layoutPages();
}

IntroPager::~IntroPager() {
  // Cancelling here keeps a pending timer from staying queued after the pager is gone.
  if (showTimer_) base::MainLoop::main().cancel(*showTimer_);
  if (fadeTimer_) base::MainLoop::main().cancel(*fadeTimer_);
}

std::shared_ptr<IntroPager> IntroPager::create(const Rect& frame,
                                               std::vector<std::shared_ptr<View>> pages) {
  return std::make_shared<IntroPager>(frame, std::move(pages));
}

void IntroPager::layoutPages() {
  const double w = frame().width(), h = frame().height();
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    // Pages sit side by side; the current one fills the pager.
    pages_[i]->setFrame(Rect((double(i) - double(current_)) * w, 0, w, h));
    pages_[i]->setHidden(i != current_);
  }
}

void IntroPager::scrollToPage(std::size_t index) {
  if (pages_.empty()) return;
  // An index past the end lands on the last page: 9 with three pages gives 2.
  current_ = std::min(index, pages_.size() - 1);
  layoutPages();
}

void IntroPager::nextPage() {
  // While the pager fades out, paging is ignored, so it stays on its last page.
  if (fadeTimer_) return;
  if (current_ + 1 < pages_.size()) {
    scrollToPage(current_ + 1);
    return;
  }
  if (!shown_) return;
  // Past the last page: the pager fades away, then leaves (a skip ends it at once).
  std::weak_ptr<IntroPager> weak = sharedAs<IntroPager>();
  fadeTimer_ = base::MainLoop::main().after(base::Seconds(kFadeOutSeconds), [weak] {
    if (auto pager = weak.lock()) {
      pager->fadeTimer_.reset();
      pager->finish();
    }
  });
}

void IntroPager::previousPage() {
  if (fadeTimer_ || current_ == 0) return;
  scrollToPage(current_ - 1);
}

void IntroPager::showInView(const std::shared_ptr<View>& view, double duration) {
  if (!view) return;
  removeFromSuperview();
  view->addSubview(shared_from_this());
  shown_ = true;
  finishedCalled_ = false;
  if (showTimer_) base::MainLoop::main().cancel(*showTimer_);
  if (duration <= 0) {
    showTimer_.reset();
    setAlpha(1);
    return;
  }
  setAlpha(0);
  std::weak_ptr<IntroPager> weak = sharedAs<IntroPager>();
  showTimer_ = base::MainLoop::main().after(base::Seconds(duration), [weak] {
    if (auto pager = weak.lock()) {
      pager->showTimer_.reset();
      pager->setAlpha(1);
    }
  });
}

void IntroPager::finish() {
  if (showTimer_) {
    base::MainLoop::main().cancel(*showTimer_);
    showTimer_.reset();
  }
  if (fadeTimer_) {
    base::MainLoop::main().cancel(*fadeTimer_);
    fadeTimer_.reset();
  }
  if (!shown_) return;
  shown_ = false;
  // The strong reference keeps the pager alive while removal drops the superview's reference and
  // the finished block runs.
  auto keep = shared_from_this();
  removeFromSuperview();
  if (!finishedCalled_) {
    finishedCalled_ = true;
    if (finished_) finished_();
  }
}

std::string IntroPager::describe() const {
  std::string out = "pages=" + std::to_string(pages_.size());
  if (!pages_.empty()) out += " page=" + std::to_string(current_ + 1);
  if (shown_ && showTimer_) out += " fading-in";
  if (fadeTimer_) out += " fading-out";
  return out;
}

}  // namespace ui
