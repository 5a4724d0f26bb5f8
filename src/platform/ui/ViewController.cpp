/*
 * Links controllers in two ways: containment, where a parent owns its children and each child
 * keeps a raw back pointer, and modal presentation, where the presenter owns the presented
 * controller and is pointed back to the same way. The view is loaded lazily on the first view()
 * call. Appearance moves through begin/end pairs, from Appearing to Appeared or from Disappearing
 * to Disappeared, and each call passes down to appearanceChildren. Presenting puts the page in the
 * window and runs the disappear/appear transitions; dismissing reverses this.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SceneRegistry.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"

namespace ui {

ViewController::ViewController() = default;

// Back pointers are cleared only while they still name this controller, so children and the
// presented controller never point at freed memory.
ViewController::~ViewController() {
  for (auto& child : children_)
    if (child->parent_ == this) child->parent_ = nullptr;
  if (presented_ && presented_->presenting_ == this) presented_->presenting_ = nullptr;
  if (view_ && view_->owningController() == this) view_->setOwningController(nullptr);
}

std::string ViewController::kind() const { return className(typeid(*this)); }

std::shared_ptr<View> ViewController::view() {
  // loading_ stops recursion: calling view() inside loadView returns the still-empty view. If
  // loadView sets none, a plain view the size of the main screen is used. viewDidLoad runs once,
  // after the flag clears.
  if (!view_ && !loading_) {
    loading_ = true;
    loadView();
    if (!view_) setView(std::make_shared<View>(Screen::main().bounds()));
    loading_ = false;
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  // The old view's owner link is cleared only if it still names this controller.
  if (view_ && view_->owningController() == this) view_->setOwningController(nullptr);
  view_ = std::move(view);
  if (view_) view_->setOwningController(this);
}

void ViewController::loadView() { setView(std::make_shared<View>(Screen::main().bounds())); }

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  // Keeps this controller alive through callbacks that may drop its last owner. A repeated call in
  // the same direction is ignored.
  auto keep = weak_from_this().lock();
  if (appearing) {
    if (state_ == State::Appearing || state_ == State::Appeared) return;
    view();
    state_ = State::Appearing;
    viewWillAppear(animated);
  } else {
    if (state_ == State::Disappearing || state_ == State::Disappeared) return;
    state_ = State::Disappearing;
    viewWillDisappear(animated);
  }
  for (auto& child : appearanceChildren())
    if (child) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
  auto keep = weak_from_this().lock();
  if (state_ == State::Appearing) {
    state_ = State::Appeared;
    // Both did-callbacks get false for animated. An end without a pending begin does nothing and
    // is not passed to the children.
    viewDidAppear(false);
  } else if (state_ == State::Disappearing) {
    state_ = State::Disappeared;
    viewDidDisappear(false);
  } else {
    return;
  }
  for (auto& child : appearanceChildren())
    if (child) child->endAppearanceTransition();
}

void ViewController::setTitle(const std::string& title) {
  title_ = title;
  // The navigation title always follows the controller's title. A tab title follows only while it
  // is empty.
  if (navigationItem_) navigationItem_->setTitle(title);
  if (tabBarItem_ && tabBarItem_->title().empty()) tabBarItem_->setTitle(title);
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
  // Created on first use with the current title.
  if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
  return navigationItem_;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
  if (!tabBarItem_) {
    tabBarItem_ = std::make_shared<TabBarItem>();
    tabBarItem_->setTitle(title_);
  }
  return tabBarItem_;
}

std::shared_ptr<ViewController> ViewController::parentViewController() const {
  return parent_ ? parent_->weak_from_this().lock() : nullptr;
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  for (const ViewController* p = parent_; p; p = p->parent_) {
    if (auto* nav = dynamic_cast<const NavigationController*>(p))
      return std::const_pointer_cast<NavigationController>(
          std::static_pointer_cast<const NavigationController>(nav->weak_from_this().lock()));
  }
  // A controller presented modally belongs to its presenter's navigation controller only
  // when it is itself inside one, as on the platform.
  return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
  for (const ViewController* p = parent_; p; p = p->parent_) {
    if (auto* tabs = dynamic_cast<const TabBarController*>(p))
      return std::const_pointer_cast<TabBarController>(
          std::static_pointer_cast<const TabBarController>(tabs->weak_from_this().lock()));
  }
  return nullptr;
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  // Refuses null, self, duplicates and any ancestor, since an ancestor would make an ownership
  // cycle. The child leaves its old parent first.
  if (!child || child.get() == this) return;
  if (std::find(children_.begin(), children_.end(), child) != children_.end()) return;
  for (const ViewController* p = this; p; p = p->parent_) {
    if (p == child.get()) {
      base::log::warn("addChildViewController refused: {} is an ancestor of {}", child->kind(), kind());
      return;
    }
  }
  child->removeFromParentViewController();
  children_.push_back(child);
  child->parent_ = this;
}

void ViewController::removeFromParentViewController() {
  if (!parent_) return;
  // The parent's list may hold the last reference to this controller.
  auto keep = weak_from_this().lock();
  auto& siblings = parent_->children_;
  std::erase_if(siblings, [&](const std::shared_ptr<ViewController>& c) { return c.get() == this; });
  parent_ = nullptr;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
  return presenting_ ? presenting_->weak_from_this().lock() : nullptr;
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
  // Refuses when this controller already presents one, or when the target is presented elsewhere
  // or is a child.
  if (!controller || controller.get() == this) return;
  if (presented_) {
    base::log::warn("present refused: {} already presents {}", kind(), presented_->kind());
    return;
  }
  if (controller->presenting_ || controller->parent_) {
    base::log::warn("present refused: {} is already shown elsewhere", controller->kind());
    return;
  }
  presented_ = controller;
  controller->presenting_ = this;
  auto page = controller->view();
  // The presented page covers the presenter's window, in front of everything there.
  if (isViewLoaded()) {
    if (auto* window = view()->window()) {
      page->setFrame(window->bounds());
      window->addSubview(page);
    }
  }
  // Transitions run only when this controller is visible: the presenter begins to disappear, then
  // the page begins to appear, then both end. The completion runs at once, whatever the value of
  // animated.
  if (isVisible()) {
    beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    endAppearanceTransition();
    controller->endAppearanceTransition();
  }
  if (completion) completion();
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  if (!presented_) {
    // With nothing presented, the call goes to the presenter, so a presented controller can
    // dismiss itself.
    if (presenting_) return presenting_->dismissViewController(animated, std::move(completion));
    if (completion) completion();
    return;
  }
  auto keep = weak_from_this().lock();
  auto gone = presented_;
  // A controller that presents another gives that one up too.
  if (gone->presented_) gone->dismissViewController(false);
  bool wasShowing = gone->isVisible();
  if (wasShowing) {
    gone->beginAppearanceTransition(false, animated);
    beginAppearanceTransition(true, animated);
  }
  presented_.reset();
  gone->presenting_ = nullptr;
  // The page is taken out only when a Window holds it directly, as presentViewController places
  // it.
  if (gone->isViewLoaded() && dynamic_cast<Window*>(gone->view()->superviewPtr()))
    gone->view()->removeFromSuperview();
  if (wasShowing) {
    gone->endAppearanceTransition();
    endAppearanceTransition();
  }
  if (completion) completion();
}

std::shared_ptr<ViewController> ViewController::performSegueWithIdentifier(const std::string& identifier) {
  // The shared scene registry decides what the identifier leads to and returns that controller.
  return SceneRegistry::shared().performSegue(identifier, *this);
}

}  // namespace ui
