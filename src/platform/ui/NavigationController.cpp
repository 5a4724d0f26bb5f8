/*
 * Keeps a stack of child controllers and shows only the top one's view, below or behind the
 * navigation bar. Push, pop, pop-to and replace all change the stack first, then call transition,
 * and only then release the controllers that left. transition sends the delegate and appearance
 * callbacks around laying out the new top page. canAdopt guards what may enter the stack. The bar
 * reports hiding and translucency changes back so the page is laid out again.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"

namespace ui {

NavigationController::NavigationController() : bar_(std::make_shared<NavigationBar>()) {}

// A root that fails canAdopt leaves the stack empty rather than failing construction.
NavigationController::NavigationController(std::shared_ptr<ViewController> root) : NavigationController() {
  if (root && canAdopt(root, "push")) {
    stack_.push_back(root);
    adopt(root);
  }
}

// Clears the parent only of children that still point here; a child moved to another container
// keeps its new parent.
NavigationController::~NavigationController() {
  for (auto& vc : stack_)
    if (vc->parentPtr() == this) vc->setParent(nullptr);
}

std::string NavigationController::describe() const {
  std::string s = "stack=" + std::to_string(stack_.size());
  if (bar_->isHidden()) s += " bar-hidden";
  return s;
}

// Refuses a null controller, a duplicate, a controller owned by another container, or this
// controller itself. Each refusal logs the operation name passed in.
bool NavigationController::canAdopt(const std::shared_ptr<ViewController>& vc, const char* operation) const {
  if (!vc) {
    base::log::warn("navigation {} refused: no controller", operation);
    return false;
  }
  if (std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) {
    base::log::warn("navigation {} refused: {} is already on the stack", operation, vc->kind());
    return false;
  }
  if (vc->parentPtr() && vc->parentPtr() != this) {
    base::log::warn("navigation {} refused: {} belongs to another container", operation, vc->kind());
    return false;
  }
  if (vc.get() == this) {
    base::log::warn("navigation {} refused: a navigation controller cannot push itself", operation);
    return false;
  }
  return true;
}

void NavigationController::adopt(const std::shared_ptr<ViewController>& vc) { vc->setParent(this); }

// Drops the parent link, and takes the view out of this controller's view if it still sits there
// directly.
void NavigationController::release(const std::shared_ptr<ViewController>& vc) {
  if (vc->parentPtr() == this) vc->setParent(nullptr);
  if (vc->isViewLoaded() && vc->view()->superviewPtr() == (isViewLoaded() ? view().get() : nullptr))
    vc->view()->removeFromSuperview();
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
  return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  auto top = topViewController();
  if (top && top->presentedViewController()) return top->presentedViewController();
  return top;
}

// Only the top controller gets appearance calls forwarded.
std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
  if (auto top = topViewController()) return {top};
  return {};
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
  bar_->setHidden(hidden);
  layoutContent();
}

// Starts at index 1, so a root that asks to hide the bottom bar has no effect; any controller
// above the root does.
bool NavigationController::hidesBottomBar() const {
  for (std::size_t i = 1; i < stack_.size(); ++i)
    if (stack_[i]->hidesBottomBarWhenPushed()) return true;
  return false;
}

// With a 320x480 view and an opaque, shown bar, the top is 20 + 44 = 64 and the frame is (0, 64,
// 320, 416). The height is clamped at 0 for views shorter than 64.
Rect NavigationController::contentFrame() const {
  Rect b = isViewLoaded() ? const_cast<NavigationController*>(this)->view()->bounds() : Screen::main().bounds();
  // An opaque, shown bar pushes the pages below it (status bar and bar).
  if (!bar_->isHidden() && !bar_->isTranslucent()) {
    double top = NavigationBar::kStatusBarHeight + NavigationBar::kHeight;
    return Rect(0, top, b.width(), std::max(0.0, b.height() - top));
  }
  return Rect(0, 0, b.width(), b.height());
}

void NavigationController::loadView() {
  setView(std::make_shared<View>(Screen::main().bounds()));
  // The pages stand under an opaque bar and behind a translucent or hidden one: any change of
  // the bar lays them out again.
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The bar, owned by this controller, holds this callback. It therefore captures a weak reference
  // to avoid a cycle, and does nothing once the controller is gone.
  bar_->setPlacementChanged([weak] {
    if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->layoutContent();
  });
  layoutContent();
}

// The page is inserted at index 0 and the bar is added or brought to the front, so the bar always
// covers a page that extends under it.
void NavigationController::layoutContent() {
  if (!isViewLoaded()) return;
  auto root = view();
  Rect b = root->bounds();
  bar_->setFrame(Rect(0, NavigationBar::kStatusBarHeight, b.width(), NavigationBar::kHeight));
  auto top = topViewController();
  if (top) {
    auto page = top->view();
    page->setFrame(contentFrame());
    if (page->superviewPtr() != root.get()) root->insertSubview(page, 0);
    // What the page holds follows its new bounds now, not at some later layout pass.
    if (page->needsLayout()) page->layoutIfNeeded();
  }
  if (bar_->superviewPtr() != root.get()) root->addSubview(bar_);
  else root->bringSubviewToFront(bar_);
}

void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, bool animated) {
  // Holds a strong reference for the whole call, since delegate or appearance callbacks may drop
  // the last other owner.
  auto keep = weak_from_this().lock();
  if (auto d = delegate()) {
    if (to) d->willShowViewController(*this, to, animated);
  }
  bool visible = isVisible();
  // The incoming page is loaded before anything starts to move, as on the platform.
  if (visible && to) to->view();
  // No appearance callbacks are sent when the top controller did not change, as when a replaced
  // stack keeps the same top.
  if (visible && from != to) {
    if (from) from->beginAppearanceTransition(false, animated);
    if (to) to->beginAppearanceTransition(true, animated);
  }
  if (isViewLoaded()) {
    // The outgoing view is removed before layoutContent inserts the incoming one.
    if (from && from != to && from->isViewLoaded() && from->view()->superviewPtr() == view().get())
      from->view()->removeFromSuperview();
    layoutContent();
  }
  // An enclosing tab-bar controller relays out too, since the new stack may change hidesBottomBar.
  if (auto tabs = tabBarController()) tabs->layoutContent();
  if (visible && from != to) {
    if (from) from->endAppearanceTransition();
    if (to) to->endAppearanceTransition();
  }
  if (auto d = delegate()) {
    if (to) d->didShowViewController(*this, to, animated);
  }
}

bool NavigationController::pushViewController(const std::shared_ptr<ViewController>& vc, bool animated) {
  if (!canAdopt(vc, "push")) return false;
  auto from = topViewController();
  stack_.push_back(vc);
  adopt(vc);
  transition(from, vc, animated);
  return true;
}

// The root is never popped: with one controller or none this returns null.
std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  if (stack_.size() <= 1) return nullptr;
  auto gone = stack_.back();
  stack_.pop_back();
  // transition runs before release, so the popped controller still has this parent during its
  // disappearance callbacks.
  transition(gone, topViewController(), animated);
  release(gone);
  return gone;
}

NavigationController::Stack NavigationController::popToViewController(const std::shared_ptr<ViewController>& vc,
                                                                      bool animated) {
  auto it = std::find(stack_.begin(), stack_.end(), vc);
  if (!vc || it == stack_.end()) {
    base::log::warn("navigation pop-to refused: {} is not on the stack", vc ? vc->kind() : std::string("nothing"));
    return {};
  }
  // Everything above vc is popped. When vc is already the top, nothing happens and an empty list
  // is returned without a log line.
  Stack gone(it + 1, stack_.end());
  if (gone.empty()) return {};
  auto from = stack_.back();
  stack_.erase(it + 1, stack_.end());
  transition(from, vc, animated);
  for (auto& g : gone) release(g);
  return gone;
}

NavigationController::Stack NavigationController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.empty()) return {};
  return popToViewController(stack_.front(), animated);
}

void NavigationController::setViewControllers(Stack stack, bool animated) {
  // Entries are checked in order, so the first copy of a duplicate is kept and later copies are
  // dropped.
  Stack clean;
  for (auto& vc : stack) {
    if (!vc || std::find(clean.begin(), clean.end(), vc) != clean.end() || vc.get() == this ||
        (vc->parentPtr() && vc->parentPtr() != this)) {
      base::log::warn("navigation set refused a controller: {}", vc ? vc->kind() : std::string("nothing"));
      continue;
    }
    clean.push_back(vc);
  }
  auto from = topViewController();
  // The old stack is held until after the transition, so outgoing controllers stay alive through
  // their callbacks.
  Stack old = std::move(stack_);
  stack_ = std::move(clean);
  for (auto& vc : stack_) adopt(vc);
  transition(from, topViewController(), animated);
  // Controllers that remain in the new stack are not released, even though they were adopted again
  // above.
  for (auto& o : old)
    if (std::find(stack_.begin(), stack_.end(), o) == stack_.end()) release(o);
}

}  // namespace ui
