/*
 * Keeps a list of child controllers, one per tab, and shows the selected one's view under a bar at
 * the bottom. setViewControllers and select follow the same order: load the incoming view, begin
 * appearance transitions, change selected_, remove the outgoing view, refresh the bar's items, lay
 * out, then end the transitions. tapTab wraps select with the delegate's question and notice,
 * while setSelectedIndex and setSelectedViewController skip the delegate. selected_ is -1 while
 * there are no tabs and otherwise indexes one.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace ui {

TabBarController::TabBarController() : tabBar_(std::make_shared<TabBar>()) {}

TabBarController::~TabBarController() {
  // Only children still parented here are detached, so a controller that has since moved to
  // another container keeps its new parent.
  for (auto& vc : controllers_)
    if (vc->parentPtr() == this) vc->setParent(nullptr);
}

std::string TabBarController::describe() const {
  std::string s = "selected=" + std::to_string(selected_);
  if (!isTabBarShown()) s += " bar-hidden";
  return s;
}

void TabBarController::setViewControllers(Controllers controllers, bool animated) {
  Controllers clean;
  for (auto& vc : controllers) {
    // Rejects nulls, this controller itself, repeats within the list, and controllers parented to
    // another container; ones already parented here are accepted again.
    if (!vc || vc.get() == this || std::find(clean.begin(), clean.end(), vc) != clean.end() ||
        (vc->parentPtr() && vc->parentPtr() != this)) {
      base::log::warn("tab bar refused a controller: {}", vc ? vc->kind() : std::string("nothing"));
      continue;
    }
    clean.push_back(vc);
  }
  // Read before controllers_ is replaced, so this is the old selection.
  auto previous = selectedViewController();
  bool visible = isVisible();
  Controllers old = std::move(controllers_);
  controllers_ = std::move(clean);
  for (auto& vc : controllers_) vc->setParent(this);

  int index = -1;
  if (!controllers_.empty()) {
    // Keeps the old selected controller if it is still a tab, at its new position; otherwise
    // clamps the old index, e.g. selected_ 4 with 3 new tabs becomes 2, and -1 becomes 0.
    auto it = std::find(controllers_.begin(), controllers_.end(), previous);
    index = it != controllers_.end() ? static_cast<int>(it - controllers_.begin())
                                     : std::clamp(selected_, 0, static_cast<int>(controllers_.size()) - 1);
  }
  auto next = index >= 0 ? controllers_[static_cast<std::size_t>(index)] : nullptr;
  // Loads the incoming view before its appearance transition begins.
  if (visible && next) next->view();
  if (visible && previous != next) {
    if (previous) previous->beginAppearanceTransition(false, animated);
    if (next) next->beginAppearanceTransition(true, animated);
  }
  selected_ = index;
  // Dropped controllers lose their parent and their view is detached; controllers still in the new
  // list are skipped.
  for (auto& o : old) {
    if (std::find(controllers_.begin(), controllers_.end(), o) != controllers_.end()) continue;
    if (o->parentPtr() == this) o->setParent(nullptr);
    if (o->isViewLoaded()) o->view()->removeFromSuperview();
  }
  refreshItems();
  layoutContent();
  // Transitions end only after layout has put the new view in place.
  if (visible && previous != next) {
    if (previous) previous->endAppearanceTransition();
    if (next) next->endAppearanceTransition();
  }
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  if (selected_ < 0 || selected_ >= static_cast<int>(controllers_.size())) return nullptr;
  return controllers_[static_cast<std::size_t>(selected_)];
}

void TabBarController::setSelectedIndex(int index) {
  if (index < 0 || index >= static_cast<int>(controllers_.size())) {
    base::log::warn("tab selection ignored: index {} of {} tabs", index, controllers_.size());
    return;
  }
  select(index, false);
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& vc) {
  auto it = std::find(controllers_.begin(), controllers_.end(), vc);
  if (it == controllers_.end()) {
    base::log::warn("tab selection ignored: the controller is not a tab");
    return;
  }
  select(static_cast<int>(it - controllers_.begin()), false);
}

void TabBarController::select(int index, bool animated) {
  // Selecting the current tab does nothing; the index must already be in range, as every caller
  // here checks.
  if (index == selected_) return;
  // Holds this controller through the appearance callbacks when it is shared-owned; when it is
  // not, weak_from_this yields null and nothing is held.
  auto keep = weak_from_this().lock();
  auto from = selectedViewController();
  auto to = controllers_[static_cast<std::size_t>(index)];
  bool visible = isVisible();
  if (visible) to->view();
  if (visible) {
    if (from) from->beginAppearanceTransition(false, animated);
    to->beginAppearanceTransition(true, animated);
  }
  selected_ = index;
  // The outgoing view is removed only when it sits directly under this controller's root, so a
  // view moved elsewhere is left where it is.
  if (from && from->isViewLoaded() && isViewLoaded() && from->view()->superviewPtr() == view().get())
    from->view()->removeFromSuperview();
  refreshItems();
  layoutContent();
  if (visible) {
    if (from) from->endAppearanceTransition();
    to->endAppearanceTransition();
  }
}

bool TabBarController::tapTab(int index) {
  if (index < 0 || index >= static_cast<int>(controllers_.size())) {
    base::log::warn("tab tap ignored: index {} of {} tabs", index, controllers_.size());
    return false;
  }
  auto keep = weak_from_this().lock();
  auto vc = controllers_[static_cast<std::size_t>(index)];
  if (auto d = delegate()) {
    if (!d->shouldSelectViewController(*this, vc)) return false;
  }
  // A repeat tap does not call select: a navigation tab pops to its root, other tabs stay as they
  // are, and the delegate still gets didSelect.
  if (index == selected_) {
    // A second tap on the shown tab takes its stack back to the root.
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) nav->popToRootViewControllerAnimated(true);
  } else {
    select(index, false);
  }
  if (auto d = delegate()) d->didSelectViewController(*this, vc);
  return true;
}

std::vector<std::shared_ptr<ViewController>> TabBarController::appearanceChildren() const {
  if (auto vc = selectedViewController()) return {vc};
  return {};
}

bool TabBarController::isTabBarShown() const {
  if (tabBar_->isHidden()) return false;
  if (auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController()))
    return !nav->hidesBottomBar();
  return true;
}

Rect TabBarController::contentFrame() const {
  // Before the view loads, the screen bounds are used. Example: 320x480 with an opaque, shown bar
  // gives (0, 0, 320, 431); a translucent or hidden bar leaves the full 480.
  Rect b = isViewLoaded() ? const_cast<TabBarController*>(this)->view()->bounds() : Screen::main().bounds();
  if (isTabBarShown() && !tabBar_->isTranslucent())
    return Rect(0, 0, b.width(), std::max(0.0, b.height() - TabBar::kHeight));
  return Rect(0, 0, b.width(), b.height());
}

void TabBarController::loadView() {
  setView(std::make_shared<View>(Screen::main().bounds()));
  layoutContent();
}

void TabBarController::layoutContent() {
  if (!isViewLoaded()) return;
  auto root = view();
  Rect b = root->bounds();
  // The bar gets its bottom frame whether or not it is shown; isTabBarShown changes only the
  // content frame.
  tabBar_->setFrame(Rect(0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight));
  if (auto vc = selectedViewController()) {
    auto page = vc->view();
    page->setFrame(contentFrame());
    // Index 0 puts the page behind everything, and the bar is then added or raised to the front so
    // it stays on top.
    if (page->superviewPtr() != root.get()) root->insertSubview(page, 0);
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) nav->layoutContent();
    else if (page->needsLayout()) page->layoutIfNeeded();
  }
  if (tabBar_->superviewPtr() != root.get()) root->addSubview(tabBar_);
  else root->bringSubviewToFront(tabBar_);
}

const std::shared_ptr<TabBar>& TabBarController::tabBar() const {
  // Items are refreshed on each read so the bar reflects tabBarItem changes made since the last
  // selection.
  refreshItems();
  return tabBar_;
}

// Can be const because it changes only the bar object, not this controller's members.
void TabBarController::refreshItems() const {
  std::vector<std::shared_ptr<TabBarItem>> items;
  for (auto& vc : controllers_) items.push_back(vc->tabBarItem());
  tabBar_->setItems(items);
  auto vc = selectedViewController();
  tabBar_->setSelectedItem(vc ? vc->tabBarItem() : nullptr);
}

}  // namespace ui
